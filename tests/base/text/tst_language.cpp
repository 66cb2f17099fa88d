/*
 * Checks how a text is picked from JSON maps keyed by language. Complex maps hold a name and a
 * unit per language, normal maps hold the text directly. Each test switches the app language,
 * parses the row's JSON and compares the chosen text, including the fallback to Vietnamese. The
 * language is state outside the test object, so it is set back after every row.
 */
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

#include "base/text/language.h"

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, so a row for another language cannot affect what
    // runs next.
    void cleanup() { zanthor::test::useLanguage(QStringLiteral("vi")); }
    void languageKey_data();
    void languageKey();
    void complexMaps_data();
    void complexMaps();
    void normalMaps_data();
    void normalMaps();
};

void TestLanguage::languageKey_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::newRow("vi") << "vi"
                        << "vi";
    QTest::newRow("en") << "en"
                        << "en";
    QTest::newRow("zh") << "zh"
                        << "zh";
    // The language code and the key in the maps differ for Japanese, so a lookup by the code
    // itself would miss the entry.
    QTest::newRow("ja uses jp") << "ja"
                                << "jp";
}

void TestLanguage::languageKey() {
    QFETCH(QString, language);
    QFETCH(QString, key);
    zanthor::test::useLanguage(language);
    QCOMPARE(AppLanguageUtils::languageKey(), key);
}

void TestLanguage::complexMaps_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    // There is no zh entry here; the zh row relies on that to reach the fallback.
    const QByteArray full = R"({"vi": {"name": "Phở bò", "unit": "tô"}, "en": {"name": "Beef pho", "unit": "bowl"},
                               "jp": {"name": "牛肉のフォー", "unit": "杯"}})";
    QTest::newRow("vi") << "vi" << full << "Phở bò"
                        << "tô";
    QTest::newRow("en") << "en" << full << "Beef pho"
                        << "bowl";
    QTest::newRow("ja reads jp") << "ja" << full << "牛肉のフォー"
                                 << "杯";
    // A "ja" key is never consulted, so the name falls back to vi, and the unit is empty because
    // vi has none.
    QTest::newRow("ja ignores a ja entry")
        << "ja" << QByteArray(R"({"vi": {"name": "Phở"}, "ja": {"name": "フォー"}})") << "Phở"
        << "";
    QTest::newRow("zh missing") << "zh" << full << "Phở bò"
                                << "tô";
    // The word "null" stored as text counts as missing, whatever its case, and so falls back to vi
    // just like a JSON null.
    QTest::newRow("text null in any case")
        << "en" << QByteArray(R"({"vi": {"name": "Cơm", "unit": "dĩa"}, "en": {"name": "NULL", "unit": "Null"}})")
        << "Cơm"
        << "dĩa";
    QTest::newRow("json null") << "en" << QByteArray(R"({"vi": {"name": "Cơm"}, "en": {"name": null}})") << "Cơm"
                               << "";
    // With nothing to fall back to, the result is empty and not the word "null".
    QTest::newRow("no vi either") << "en" << QByteArray(R"({"en": {"name": "null"}})") << ""
                                  << "";
    QTest::newRow("numbers as digits") << "en" << QByteArray(R"({"vi": {"name": 7}, "en": {"name": 42}})") << "42"
                                       << "";
    // An empty string is a present value, so it is returned and "Cơm" is not used.
    QTest::newRow("empty text is a value") << "en" << QByteArray(R"({"vi": {"name": "Cơm"}, "en": {"name": ""}})") << ""
                                           << "";
    // Plain strings where maps are expected give empty results for name and unit, not an
    // exception.
    QTest::newRow("entry not a map") << "en" << QByteArray(R"({"vi": "Cơm", "en": "Rice"})") << ""
                                     << "";
    QTest::newRow("absent map") << "en" << QByteArray("null") << ""
                                << "";
}

void TestLanguage::complexMaps() {
    QFETCH(QString, language);
    QFETCH(QByteArray, map);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    zanthor::test::useLanguage(language);
    const JsonValue value(Json::parse(map.toStdString()));
    QCOMPARE(AppLanguageUtils::getNameComplex(value), name);
    QCOMPARE(AppLanguageUtils::getUnitComplex(value), unit);
}

void TestLanguage::normalMaps_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QString>("name");
    const QByteArray full = R"({"vi": "Món chính", "en": "Main dishes", "zh": "主菜", "jp": "メイン"})";
    QTest::newRow("vi") << "vi" << full << "Món chính";
    QTest::newRow("zh") << "zh" << full << "主菜";
    QTest::newRow("ja") << "ja" << full << "メイン";
    QTest::newRow("Null text") << "en" << QByteArray(R"({"vi": "Món chính", "en": "Null"})") << "Món chính";
    // The fallback goes to vi alone; the zh text is not taken as a substitute.
    QTest::newRow("missing, no vi") << "en" << QByteArray(R"({"zh": "主菜"})") << "";
    QTest::newRow("number") << "vi" << QByteArray(R"({"vi": 12})") << "12";
}

void TestLanguage::normalMaps() {
    QFETCH(QString, language);
    QFETCH(QByteArray, map);
    QFETCH(QString, name);
    zanthor::test::useLanguage(language);
    QCOMPARE(AppLanguageUtils::getNameNormal(JsonValue(Json::parse(map.toStdString()))), name);
}

ZANTHOR_TEST(TestLanguage)
#include "tst_language.moc"
