#include "base/text/text_util.h"

QString TextUtil::normalizeText(const QString& text) {
    // Every letter decomposed, its marks dropped; đ and Đ have no decomposition of their own.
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
    return result.toLower().trimmed();
}
