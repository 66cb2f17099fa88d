/*
 * Checks the message catalogue from both ends: each generated accessor against the table row of
 * its key, and whole sentences, with arguments filled in, against their exact wording in the four
 * languages. Other tests look for missed translations and for language changes being signalled
 * once. The accessors on S read whichever language was loaded last in the process, so a test loads
 * its locale first and asks for texts afterwards. Rows that need a text therefore carry a function
 * to call later, not a finished string.
 */
#include "support/test_registry.h"

#include "base/l10n/intl/message_tables.h"
#include "base/l10n/l10n.h"

#include <QLocale>
#include <QSet>

#include <functional>

namespace zanthor::test {
namespace {
namespace {

// Pairs a key with the accessor that should read it, as a pointer to member, so one loop can
// compare them all.
struct FixedText {
    MessageKey key;
    QString (S::*read)() const;
};

// The list of messages is included with macros that turn each MSG entry into one row, for example
// {MessageKey::close, &S::close}. The variants with arguments expand to nothing, because their
// accessors take parameters and do not fit the pointer type. A new fixed text joins the check
// without any change here.
const FixedText kFixedTexts[] = {
#define MSG(key) {MessageKey::key, &S::key},
#define MSG1(key, a)
#define MSG2(key, a, b)
#define MSG3(key, a, b, c)
#include "base/l10n/messages.def"
};

// Reaches a table directly, without loading a language, so the result does not depend on what S
// currently shows. A name that is not matched gives English; accessorsReadTheTableOfTheLanguage
// checks localeName() to catch a row that ends up there by mistake.
const MessageLookup& tableFor(const QString& language) {
    if (language == u"vi")
        return messagesVi();
    if (language == u"ja")
        return messagesJa();
    if (language == u"zh")
        return messagesZh();
    return messagesEn();
}

// One character between U+3040 and U+9FFF is enough. The range takes in hiragana, katakana and the
// common ideographs, but starts above the ideographic comma and full stop, so punctuation alone
// does not count as translated.
bool hasCjk(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x9fff; });
}

using Text = std::function<QString()>;

} // namespace
} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

// Qt Test runs the slots in the order they are declared, and each one leaves its last language
// loaded. A test must therefore not assume a language it did not load itself.
class MessageCatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Declared first: runs before any load in this process.
    void textsBeforeFirstLoadAreEnglish() {
        // An empty name means that nothing has been loaded, yet current() must already be usable.
        QVERIFY(S::currentLocaleName().isEmpty());
        QCOMPARE(S::current().close(), "Close");
        // The first 16 characters reach just past the inserted "2", which shows that arguments are
        // filled in before a load as well.
        QCOMPARE(S::current().noti_has_reservation("2").left(16), "There is/are 2 r");
    }

    // Each accessor reads its own key; a language without a table reads every English text.
    void accessorsReadTheTableOfTheLanguage_data() {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("table");
        QTest::newRow("vi") << Locale{"vi"} << "vi";
        QTest::newRow("en") << Locale{"en"} << "en";
        QTest::newRow("ja") << Locale{"ja"} << "ja";
        QTest::newRow("zh") << Locale{"zh", std::nullopt, "CN"} << "zh";
        QTest::newRow("fr falls back to English") << Locale{"fr"} << "en";
    }
    void accessorsReadTheTableOfTheLanguage() {
        QFETCH(Locale, locale);
        QFETCH(QString, table);
        S::load(locale);
        const MessageLookup& messages = tableFor(table);
        QCOMPARE(messages.localeName(), table);
        for (const FixedText& text : kFixedTexts) {
            // Calls the accessor through its member pointer on the current texts, so the result
            // comes from the locale loaded above.
            const QString shown = (S::current().*text.read)();
            // The key name is given as the message because the loop covers many texts, and a bare
            // failure would not tell which one is wrong.
            QVERIFY2(shown == messages.message(text.key), messageKeyName(text.key).data());
            QVERIFY2(!shown.isEmpty(), messageKeyName(text.key).data());
        }
    }

    // A table that still holds English (or, for Japanese and Chinese, any text without their script) where
    // it should not has missed a translation. The exceptions are the brand rows and the language names.
    void tablesAreTranslated_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("untranslated");
        // These keys are excepted in all three tables. Each row then adds its own, such as
        // "email", which is the same word in Vietnamese and English.
        const QStringList sameEverywhere = {"ambrelo", "kelvaro", "trindal", "trindalSlogan", "tiengNhat"};
        QTest::newRow("vi") << "vi" << sameEverywhere + QStringList{"email"};
        QTest::newRow("ja") << "ja" << sameEverywhere + QStringList{"tiengViet", "tiengAnh", "tiengTrung", "varro",
                                                                    "pellimor",  "dunesv",   "fistrel"};
        QTest::newRow("zh") << "zh"
                            << sameEverywhere + QStringList{"tiengViet",      "tiengAnh",      "tiengTrung",
                                                            "pellimor",       "dunesv",        "fistrel",
                                                            "pellimorSlogan", "kelvaroSlogan", "dunesv_slogan",
                                                            "ambreloSlogan",  "fistrelSlogan", "restaurant_slogan"};
    }
    void tablesAreTranslated() {
        QFETCH(QString, table);
        QFETCH(QStringList, untranslated);
        const MessageLookup& messages = tableFor(table);
        // Walks the raw table by number, so texts with arguments are covered too, which
        // kFixedTexts leaves out. This needs the keys to run from 0 to kMessageCount - 1 without
        // gaps.
        for (std::size_t i = 0; i < kMessageCount; ++i) {
            const auto key = MessageKey(i);
            const QString name = QString::fromLatin1(messageKeyName(key));
            const QString text = messages.message(key);
            // Vietnamese uses Latin letters, so script tells nothing and the text is compared with
            // the English one. For Japanese and Chinese the script is the stronger test, as it
            // also catches Vietnamese text left in their tables.
            const bool translated = table == u"vi" ? text != messagesEn().message(key) : hasCjk(text);
            // The two sides must differ, so the check works in both directions. A missing
            // translation fails because the key is not listed; a listed key that has since been
            // translated fails too, which keeps the exception lists up to date.
            QVERIFY2(translated != untranslated.contains(name), qPrintable(name + QStringLiteral(": ") + text));
        }
    }

    // Rows are built before S::load runs for them, so calling an accessor here would use the wrong
    // language. The lambdas postpone the call to the test slot.
    void textsWithArguments_data() {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<Text>("text");
        QTest::addColumn<QString>("expected");
        // The argument is itself a catalogue text in the same language. In Japanese and Chinese
        // tiengAnh is still "Tiếng Anh", which is why those expected sentences contain Vietnamese
        // words.
        const Text chosenLanguage = [] {
            return S::current().confirm_change_language(S::current().tiengAnh());
        };
        const Text tryAgainPlace = [] {
            return S::current().error_change_customer_from_reservation(S::current().paymentNow(), S::current().endow());
        };
        const Text threeReservations = [] {
            return S::current().noti_has_reservation("3");
        };

        QTest::newRow("language, en") << Locale{"en"} << chosenLanguage
                                      << "Confirm to change language [English]?\nATTENTION: The software will restart "
                                         "after changing the language.";
        QTest::newRow("language, vi")
            << Locale{"vi"} << chosenLanguage
            << "Xác nhận đổi ngôn ngữ sang [Tiếng Anh]?\nCHÚ Ý:Phần mềm sẽ khởi động lại sau khi thay đổi ngôn ngữ.";
        QTest::newRow("language, ja")
            << Locale{"ja"} << chosenLanguage
            << "言語を [Tiếng Anh] に変更しますか？\n注意：言語変更後、アプリは再起動されます。";
        QTest::newRow("language, zh") << Locale{"zh"} << chosenLanguage
                                      << "确认将语言切换为[Tiếng Anh]？\n注意：更改语言后软件将重新启动。";

        QTest::newRow("try again at, en")
            << Locale{"en"} << tryAgainPlace
            << "Customer information cannot be changed right now. Please try again at “Payment now” → “Endow”";
        QTest::newRow("try again at, vi")
            << Locale{"vi"} << tryAgainPlace
            << "Hiện không thay đổi thông tin khách hàng. Vui lòng thử lại tại “Thanh toán ngay” → “Ưu đãi”";
        QTest::newRow("try again at, ja")
            << Locale{"ja"} << tryAgainPlace
            << "現在、顧客情報を変更できません。「今すぐ会計」→「特典」から再度お試しください。";
        QTest::newRow("try again at, zh")
            << Locale{"zh"} << tryAgainPlace << "当前无法更改客户信息。请前往 “立即付款” → “优惠”";

        QTest::newRow("reservations, en")
            << Locale{"en"} << threeReservations
            << "There is/are 3 reservation(s) that has already been received by the receptionist for the selected "
               "tables.\nIf the customer has made a reservation in advance, please select the reservation before "
               "confirming!";
        QTest::newRow("reservations, vi")
            << Locale{"vi"} << threeReservations
            << "Có 3 lịch đặt bàn đã được lễ tân tiếp nhận ứng với các bàn bạn đã chọn.\nNếu là khách đã đặt bàn "
               "trước, vui lòng chọn lịch đặt bàn trước khi bấm xác nhận!";
        QTest::newRow("reservations, ja") << Locale{"ja"} << threeReservations
                                          << "選択したテーブルに対応する予約が 3 "
                                             "件、受付担当によって承認されています。\n事前予約のお客様の場合は、確認前"
                                             "に予約を選択してください。";
        // The Chinese sentence has no place for the number, so 0, 3 and 12 must all give this same
        // text, with the argument left out and no stray mark behind.
        const QString chineseReservations = "您所选择的桌台中，有已被前台接收的预订。\n如果是提前预订的客人,"
                                            "请在点击确认前选择对应的预订!";
        // The lambda copies only the pointer, which stays valid after the loop because it points
        // to a string literal.
        for (const char* count : {"0", "3", "12"})
            QTest::addRow("reservations, zh, %s", count)
                << Locale{"zh"} << Text([count] { return S::current().noti_has_reservation(count); })
                << chineseReservations;

        // The arguments look like placeholders themselves. Filling the places one after another
        // would read an inserted "{1}" or "%1" as the next place, so the text has to be put
        // together in a single pass.
        QTest::newRow("arguments are not read again, en")
            << Locale{"en"} << Text([] { return S::current().error_change_customer_from_reservation("{1}", "%1 {0}"); })
            << "Customer information cannot be changed right now. Please try again at “{1}” → “%1 {0}”";
        QTest::newRow("arguments are not read again, ja")
            << Locale{"ja"} << Text([] { return S::current().confirm_change_language("%2 {0}"); })
            << "言語を [%2 {0}] に変更しますか？\n注意：言語変更後、アプリは再起動されます。";
        // An empty argument leaves nothing between the two spaces around its place, hence the
        // double space after "Có".
        QTest::newRow("empty argument, vi")
            << Locale{"vi"} << Text([] { return S::current().noti_has_reservation(""); })
            << "Có  lịch đặt bàn đã được lễ tân tiếp nhận ứng với các bàn bạn đã chọn.\nNếu là khách đã đặt bàn trước, "
               "vui lòng chọn lịch đặt bàn trước khi bấm xác nhận!";
        QTest::newRow("no table, fr") << Locale{"fr"} << chosenLanguage
                                      << "Confirm to change language [English]?\nATTENTION: The software will restart "
                                         "after changing the language.";
    }
    void textsWithArguments() {
        QFETCH(Locale, locale);
        QFETCH(Text, text);
        QFETCH(QString, expected);
        // The language must be loaded before text() is called, since the row's function reads
        // S::current() at that moment.
        S::load(locale);
        QCOMPARE(text(), expected);
    }

    // Follows the change signal through a series of loads. It is expected once when the language
    // changes and not at all when the locale name stays the same.
    void switchingLanguages() {
        QSignalSpy changed(&S::notifier(), &LanguageNotifier::languageChanged);
        S::load(Locale{"vi"});
        // The count is taken after this load, not assumed to be 1, because an earlier test may
        // have left Vietnamese loaded, and then no change is signalled.
        const int afterVietnamese = changed.count();
        QCOMPARE(S::current().cancelOrderSuccess(), "Huỷ đơn bàn thành công!");
        QCOMPARE(QLocale().language(), QLocale::Vietnamese);

        // Loading through the delegate must have the same effects as S::load: one signal, new
        // texts and a new default QLocale.
        AppLocalizationDelegate().load(Locale{"en"});
        QCOMPARE(changed.count(), afterVietnamese + 1);
        QCOMPARE(S::current().cancelOrderSuccess(), "Cancel order success!");
        QCOMPARE(QLocale().language(), QLocale::English);

        S::load(Locale{"vi"});
        QCOMPARE(changed.count(), afterVietnamese + 2);
        QCOMPARE(S::current().cancelOrderSuccess(), "Huỷ đơn bàn thành công!");

        // An empty country gives the name "vi" again, so there is nothing to announce and the
        // count stays at two above the start.
        S::load(Locale{"vi", std::nullopt, ""});
        QCOMPARE(changed.count(), afterVietnamese + 2);

        // The change is from "vi" to "en_US", with texts from the English table, as there is none
        // for the region.
        S::load(Locale{"en", std::nullopt, "US"});
        QCOMPARE(changed.count(), afterVietnamese + 3);
        QCOMPARE(S::current().cancelOrderSuccess(), "Cancel order success!");
    }

    // The language names are not translated everywhere. Japanese shows all four in Vietnamese,
    // Chinese shows its own name in English, and "Tiếng Nhật" is the same in each table. These are
    // the language-name exceptions that tablesAreTranslated_data lists.
    void languageChips_data() {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("vi") << Locale{"vi"} << QStringList{"Tiếng Việt", "Tiếng Anh", "Tiếng Trung", "Tiếng Nhật"};
        QTest::newRow("en") << Locale{"en"} << QStringList{"Vietnamese", "English", "Chinese", "Tiếng Nhật"};
        QTest::newRow("ja") << Locale{"ja"} << QStringList{"Tiếng Việt", "Tiếng Anh", "Tiếng Trung", "Tiếng Nhật"};
        QTest::newRow("zh") << Locale{"zh"} << QStringList{"Tiếng Việt", "Tiếng Anh", "Chinese", "Tiếng Nhật"};
    }
    void languageChips() {
        QFETCH(Locale, locale);
        QFETCH(QStringList, chips);
        const S& s = S::load(locale);
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE((QStringList{s.tiengViet(), s.tiengAnh(), s.tiengTrung(), s.tiengNhat()}), chips);
    }

    // Keys that share an English text keep their own words in the other languages.
    void keysWithTheSameEnglishTextStayApart_data() {
        QTest::addColumn<Text>("first");
        QTest::addColumn<Text>("second");
        QTest::newRow("accepted") << Text([] { return S::current().accepted(); })
                                  << Text([] { return S::current().accepted_reser(); });
        QTest::newRow("canceled") << Text([] { return S::current().canceled(); })
                                  << Text([] { return S::current().canceled_reser(); });
        QTest::newRow("adults") << Text([] { return S::current().adult_amount(); })
                                << Text([] { return S::current().number_of_adults(); });
        QTest::newRow("children") << Text([] { return S::current().children_amount(); })
                                  << Text([] { return S::current().number_of_children(); });
    }
    // Each function is called again after every load, so the same pair is compared in four
    // languages: equal in English, different in the other three. If two such keys were merged
    // because their English matches, the second part would fail.
    void keysWithTheSameEnglishTextStayApart() {
        QFETCH(Text, first);
        QFETCH(Text, second);
        S::load(Locale{"en"});
        QCOMPARE(first(), second());
        for (const char* language : {"vi", "ja", "zh"}) {
            S::load(Locale{language});
            QVERIFY2(first() != second(), language);
        }
    }

    // Other screens show these Vietnamese words as fixed texts; the catalogue must say the same.
    void vietnameseTextsSharedWithFixedTexts_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<QString>("expected");
        // Taking Text by value lets each row pass a plain lambda, which is converted at the call.
        // Expected words are decoded as UTF-8 because they contain accented letters.
        const auto row = [](const char* name, Text text, const char* expected) {
            QTest::newRow(name) << text << QString::fromUtf8(expected);
        };
        row(
            "an_error_occurred", [] { return S::current().an_error_occurred(); }, "Có lỗi xảy ra, vui lòng thử lại");
        row(
            "processOrder", [] { return S::current().processOrder(); }, "Gọi món");
        row(
            "cancelDish", [] { return S::current().cancelDish(); }, "Huỷ món");
        row(
            "no_data", [] { return S::current().no_data(); }, "Không có dữ liệu");
        row(
            "notification", [] { return S::current().notification(); }, "Thông báo");
        row(
            "not_be_empty", [] { return S::current().not_be_empty(); }, "Không được bỏ trống");
        row(
            "only_available_on_the_Order_Tab", [] { return S::current().only_available_on_the_Order_Tab(); },
            "Tính năng chỉ khả dụng trên Tab Order");
        row(
            "confirm", [] { return S::current().confirm(); }, "Xác nhận");
        row(
            "enter_quantity", [] { return S::current().enter_quantity(); }, "Nhập số lượng");
        row(
            "tryAgain", [] { return S::current().tryAgain(); }, "Thử lại");
        row(
            "close", [] { return S::current().close(); }, "Đóng");
        row(
            "chose", [] { return S::current().chose(); }, "Chọn");
        row(
            "customers", [] { return S::current().customers(); }, "Khách hàng");
        row(
            "payment_method", [] { return S::current().payment_method(); }, "Phương thức thanh toán");
        row(
            "updateData", [] { return S::current().updateData(); }, "Cập nhật dữ liệu");
        row(
            "yes", [] { return S::current().yes(); }, "Có");
        row(
            "no", [] { return S::current().no(); }, "Không");
        row(
            "email", [] { return S::current().email(); }, "Email");
    }
    void vietnameseTextsSharedWithFixedTexts() {
        QFETCH(Text, text);
        QFETCH(QString, expected);
        // The row's function reads the current language, so Vietnamese has to be loaded before it
        // is called.
        S::load(Locale{"vi"});
        QCOMPARE(text(), expected);
    }

    // The line is joined from a text before the item names and a text after them. Japanese puts
    // the verb last, so the opening part may only say "before creating the payment slip", and the
    // request to check the contents belongs at the end. A translation that followed the English
    // order in each half would read wrongly once joined.
    void japanesePaymentSlipLineReadsInJapaneseOrder() {
        const S& s = S::load(Locale{"ja"});
        const QString line = s.confirm_rating_to_payment_pre() + u' ' + s.selectedDish() + QStringLiteral(", ") +
                             s.customer_information() + QStringLiteral(", ") + s.discount() + u' ' +
                             s.confirm_rating_to_payment_post();
        QVERIFY(line.startsWith(u"会計伝票作成前に"));
        QVERIFY(line.endsWith(u"内容をご確認ください"));
    }
};

ZANTHOR_TEST(MessageCatalogueTest)
#include "tst_message_catalogue.moc"
