/*
 * Checks the text normalization that makes words comparable without accents: lower case, no marks,
 * no surrounding spaces. A table of Vietnamese letters is run twice, once precomposed and once
 * decomposed, and must give the same plain letters both times. Further rows cover other scripts
 * and characters that change length on the way.
 */
#include "support/test_registry.h"

#include "base/text/text_util.h"

class TestTextUtil : public QObject {
    Q_OBJECT

private slots:
    void normalizeText_data();
    void normalizeText();
};

void TestTextUtil::normalizeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const struct {
        const char* base;
        QString letters;
    } vowels[] = {
        {"a", "aàáảãạăằắẳẵặâầấẩẫậ"},
        {"A", "AÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ"},
        {"e", "eèéẻẽẹêềếểễệ"},
        {"E", "EÈÉẺẼẸÊỀẾỂỄỆ"},
        {"i", "iìíỉĩị"},
        {"I", "IÌÍỈĨỊ"},
        {"o", "oòóỏõọôồốổỗộơờớởỡợ"},
        {"O", "OÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ"},
        {"u", "uùúủũụưừứửữự"},
        {"U", "UÙÚỦŨỤƯỪỨỬỮỰ"},
        {"y", "yỳýỷỹỵ"},
        {"Y", "YỲÝỶỸỴ"},
        {"d", "dđ"},
        {"D", "DĐ"},
    };
    for (const auto& vowel : vowels) {
        // Capitals are expected in lower case too, so "A" and "a" share one result.
        const QString base = QString::fromLatin1(vowel.base).toLower();
        QTest::addRow("%s precomposed", vowel.base) << vowel.letters << base.repeated(vowel.letters.size());
        // đ has no canonical decomposition, so its rows show that removing marks is not enough and
        // the letter needs its own mapping. The expected length still comes from the precomposed
        // string, where each letter is one unit: "dđ" gives "dd".
        const QString decomposed = vowel.letters.normalized(QString::NormalizationForm_D);
        QTest::addRow("%s decomposed", vowel.base) << decomposed << base.repeated(vowel.letters.size());
    }
    QTest::newRow("capitals, tones, spaces") << "  PHỞ BÒ TÁI  "
                                             << "pho bo tai";
    // Canonical order puts the horn before the hook; here they are reversed, and both must still
    // go.
    QTest::newRow("marks typed out of order") << "o\u0309\u031B"
                                              << "o";
    QTest::newRow("dish name") << "Tôm Càng Xanh Nướng Muối Ớt"
                               << "tom cang xanh nuong muoi ot";
    QTest::newRow("marks outside Vietnamese go too") << "Ñandú Façade Über Ångström"
                                                     << "nandu facade uber angstrom";
    QTest::newRow("a dessert of the menu") << "Crème Brûlée"
                                           << "creme brulee";
    QTest::newRow("non-Latin text") << " 牛肉フォー "
                                    << "牛肉フォー";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a mark alone at either end") << " \u0301pho\u0309 "
                                                << "pho";
    // The lower case of İ is i followed by a combining dot, which must be removed as well to leave
    // a single i.
    QTest::newRow("a capital whose lower case is two letters") << "İstanbul Phở"
                                                               << "istanbul pho";
    QTest::newRow("a letter beyond the first plane") << "Phở 🍜 Bò"
                                                     << "pho 🍜 bo";
    // Hangul letters are not marks, so they stay, and the result is not composed again. Text
    // compared with it must be normalized the same way.
    QTest::newRow("a syllable decomposed into several letters") << "Bánh 한"
                                                                << "banh \u1112\u1161\u11AB";
}

void TestTextUtil::normalizeText() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextUtil::normalizeText(text), expected);
}

ZANTHOR_TEST(TestTextUtil)
#include "tst_text_util.moc"
