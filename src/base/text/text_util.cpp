#include "base/text/text_util.h"

#include <QtGlobal>

#include <array>
#include <atomic>

namespace {

// The key of a text before trimming: every letter decomposed, its marks dropped and lowered; đ and Đ have no
// decomposition of their own.
QString foldText(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        if (c == u'đ')
            result += u'd';
        else if (c == u'Đ')
            result += u'D';
        else
            result += c;
    }
    return result.toLower();
}

// What each UTF-16 unit folds to, worked out on its first use: 0 not yet known, the unit plus one, nothing
// (a mark), or several units (a text holding one takes the whole path). Decomposition and lowering act on each
// letter alone, and only marks are reordered, so a text folds unit by unit to the same key.
constexpr quint32 kUnknown = 0;
constexpr quint32 kDropped = 0x10001;
constexpr quint32 kSeveral = 0x10002;
std::array<std::atomic<quint32>, 0x10000> unitFolds{};

quint32 foldOf(char16_t unit) {
    std::atomic<quint32>& slot = unitFolds[unit];
    quint32 fold = slot.load(std::memory_order_relaxed);
    if (fold != kUnknown)
        return fold;
    const QString folded = foldText(QString(QChar(unit)));
    fold = folded.isEmpty() ? kDropped : folded.size() == 1 ? quint32(folded.front().unicode()) + 1 : kSeveral;
    slot.store(fold, std::memory_order_relaxed);
    return fold;
}

} // namespace

QString TextUtil::normalizeText(const QString& text) {
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    qsizetype length = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // ASCII has no marks: it folds to itself, capitals lowered.
        if (unit < 0x80) {
            out[length++] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
            continue;
        }
        const quint32 fold = QChar::isSurrogate(unit) ? kSeveral : foldOf(unit);
        if (fold == kSeveral)
            return foldText(text).trimmed();
        if (fold != kDropped)
            out[length++] = char16_t(fold - 1);
    }
    result.truncate(length);
    return std::move(result).trimmed();
}
