#include "base/text/text_util.h"

#include <QHash>

namespace {

// Every Vietnamese vowel with its marks, precomposed, in both cases, mapped to its base letter; and đ, Đ.
QHash<char16_t, char16_t> buildBaseLetters() {
    struct Vowel {
        QChar base;
        QStringList shapes; // none, or the mark that makes a new letter: breve, circumflex, horn
    };
    const Vowel vowels[] = {
        {u'a', {"", "\u0306", "\u0302"}}, {u'e', {"", "\u0302"}}, {u'i', {""}},
        {u'o', {"", "\u0302", "\u031B"}}, {u'u', {"", "\u031B"}}, {u'y', {""}},
    };
    // None, grave, acute, hook above, tilde, dot below.
    const QStringList tones{"", "\u0300", "\u0301", "\u0309", "\u0303", "\u0323"};

    QHash<char16_t, char16_t> baseLetters;
    for (const Vowel& vowel : vowels) {
        for (const QChar base : {vowel.base, vowel.base.toUpper()}) {
            for (const QString& shape : vowel.shapes) {
                for (const QString& tone : tones) {
                    const QString letter = (base + shape + tone).normalized(QString::NormalizationForm_C);
                    if (letter.size() == 1 && letter.at(0) != base)
                        baseLetters.insert(letter.at(0).unicode(), base.unicode());
                }
            }
        }
    }
    baseLetters.insert(u'đ', u'd');
    baseLetters.insert(u'Đ', u'D');
    return baseLetters;
}

} // namespace

QString TextUtil::normalizeText(const QString& text) {
    static const QHash<char16_t, char16_t> baseLetters = buildBaseLetters();
    QString result = text.normalized(QString::NormalizationForm_C);
    for (QChar& c : result) {
        const auto found = baseLetters.constFind(c.unicode());
        if (found != baseLetters.cend())
            c = QChar(*found);
    }
    return result.toLower().trimmed();
}
