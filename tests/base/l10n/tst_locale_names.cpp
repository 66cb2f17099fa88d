/*
 * Checks how a locale name is normalised, how its language part is taken, and how both lead to a
 * message table. The same rules are then followed through S::load, which sets the current name,
 * the current texts and the default QLocale together. Rows cover odd separators, letter case,
 * scripts, empty countries and languages without a table. The loaded language is process-wide and
 * carries over from one row to the next.
 */
#include "support/test_registry.h"

#include "base/l10n/intl/locale.h"
#include "base/l10n/intl/messages_all.h"
#include "base/l10n/l10n.h"

#include <QLocale>

class LocaleNamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A separator is recognised behind a language of two or three letters and becomes an
    // underscore. A short tail is upper-cased, as in "haw-us" to "haw_US", but a longer one keeps
    // its case, as in "zh-hant" to "zh_hant". The language itself is not changed, and names such
    // as "en-u" or "abcd_ef" come back as they were.
    void canonicalName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("language only") << "vi"
                                       << "vi";
        QTest::newRow("four characters stay") << "en-u"
                                              << "en-u";
        QTest::newRow("region behind underscore") << "en_us"
                                                  << "en_US";
        QTest::newRow("region behind hyphen") << "en-us"
                                              << "en_US";
        QTest::newRow("three-letter language") << "haw-us"
                                               << "haw_US";
        QTest::newRow("script and region keep case") << "zh_Hant_TW"
                                                     << "zh_Hant_TW";
        QTest::newRow("script alone keeps case") << "zh-hant"
                                                 << "zh_hant";
        QTest::newRow("language keeps case") << "EN-us"
                                             << "EN_US";
        QTest::newRow("no separator") << "english"
                                      << "english";
        QTest::newRow("separator too late") << "abcd_ef"
                                            << "abcd_ef";
    }
    void canonicalName() {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalLocaleName(name), canonical);
    }

    // Unlike the canonical name, the language part is lower-cased: "EN_us" gives "en". That holds
    // for two or three letters, alone or before a separator; "E" and "Hant" fit neither length and
    // come back unchanged.
    void languagePart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::newRow("one character") << "E"
                                       << "E";
        QTest::newRow("two letters") << "EN"
                                     << "en";
        QTest::newRow("three letters") << "Haw"
                                       << "haw";
        QTest::newRow("four letters") << "Hant"
                                      << "Hant";
        QTest::newRow("with region") << "EN_us"
                                     << "en";
        QTest::newRow("three letters with region") << "HAW-US"
                                                   << "haw";
        QTest::newRow("script and region") << "zh_Hant_TW"
                                           << "zh";
    }
    void languagePart() {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QCOMPARE(localeLanguagePart(name), language);
    }

    // A region or script without a table of its own does not prevent a match, since the language
    // part is enough: "zh-hant-tw" finds Chinese. No English fallback happens at this level, so
    // "fr" is reported as not registered.
    void initializeMessagesFindsTables_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("registered");
        QTest::newRow("vi") << "vi" << true;
        QTest::newRow("vi_VN") << "vi_VN" << true;
        QTest::newRow("upper-case EN") << "EN" << true;
        QTest::newRow("zh-hant-tw") << "zh-hant-tw" << true;
        QTest::newRow("fr") << "fr" << false;
        QTest::newRow("fr_FR") << "fr_FR" << false;
        QTest::newRow("empty") << "" << false;
    }
    void initializeMessagesFindsTables() {
        QFETCH(QString, name);
        QFETCH(bool, registered);
        QCOMPARE(initializeMessages(name), registered);
        // The return value and the lookup must agree: a name that was refused must give a null
        // pointer, not some other table.
        QCOMPARE(registeredMessagesFor(name) != nullptr, registered);
    }

    // The canonical name a load sets, and the table that then answers ("Close" is the English text).
    void loadNamesTheLocale_data() {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("closeText");
        QTest::newRow("vi") << Locale{"vi"} << "vi"
                            << "Đóng";
        QTest::newRow("en_US") << Locale{"en", std::nullopt, "US"} << "en_US"
                               << "Close";
        QTest::newRow("vi, empty country") << Locale{"vi", std::nullopt, ""} << "vi"
                                           << "Đóng";
        // An empty country is not the same as no country: the name shrinks to the language and the
        // script "Latn" is lost as well.
        QTest::newRow("empty country drops the script") << Locale{"vi", "Latn", ""} << "vi"
                                                        << "Đóng";
        QTest::newRow("fr") << Locale{"fr"} << "fr"
                            << "Close";
        QTest::newRow("ja_JP") << Locale{"ja", std::nullopt, "JP"} << "ja_JP"
                               << "閉じる";
        // The row before loaded Japanese, so "Close" here shows that a language without a table
        // falls back to English and does not keep the previous texts.
        QTest::newRow("fr_FR after ja") << Locale{"fr", std::nullopt, "FR"} << "fr_FR"
                                        << "Close";
        QTest::newRow("zh_Hant_TW") << Locale{"zh", "Hant", "TW"} << "zh_Hant_TW"
                                    << "关闭";
        QTest::newRow("lower-case country") << Locale{"zh", std::nullopt, "cn"} << "zh_CN"
                                            << "关闭";
        // The name keeps the case it was given, yet the Vietnamese table is still found, because
        // that search uses the lower-cased language part.
        QTest::newRow("upper-case language") << Locale{"VI"} << "VI"
                                             << "Đóng";
        QTest::newRow("unsupported three-letter") << Locale{"haw", std::nullopt, "us"} << "haw_US"
                                                  << "Close";
    }
    void loadNamesTheLocale() {
        QFETCH(Locale, locale);
        QFETCH(QString, name);
        QFETCH(QString, closeText);
        // Compares addresses: load() returns the same object that current() gives, not a copy.
        QCOMPARE(&S::load(locale), &S::current());
        QCOMPARE(S::currentLocaleName(), name);
        QCOMPARE(S::current().close(), closeText);
        // Both sides go through QLocale because Qt completes a name with a default territory, so
        // "vi" reads back as "vi_VN" and would not equal the plain name.
        QCOMPARE(QLocale().name(), QLocale(name).name());
    }

    // Only the language code decides, so "GB" or "Hans" makes no difference. The check is
    // case-sensitive and "EN" is refused, although initializeMessages finds a table for it.
    void delegateSupportsFourLanguages_data() {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("vi") << Locale{"vi"} << true;
        QTest::newRow("en with country") << Locale{"en", std::nullopt, "GB"} << true;
        QTest::newRow("ja") << Locale{"ja"} << true;
        QTest::newRow("zh with script and country") << Locale{"zh", "Hans", "CN"} << true;
        QTest::newRow("fr") << Locale{"fr"} << false;
        QTest::newRow("upper-case EN") << Locale{"EN"} << false;
        QTest::newRow("empty") << Locale{} << false;
    }
    void delegateSupportsFourLanguages() {
        QFETCH(Locale, locale);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizationDelegate().isSupported(locale), supported);
    }
};

ZANTHOR_TEST(LocaleNamesTest)
#include "tst_locale_names.moc"
