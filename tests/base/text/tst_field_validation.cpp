/*
 * Checks the form validators, which return no value when the input is accepted and the message to
 * show otherwise. The date check separates text that cannot be read as a date from numbers that
 * form no allowed date. The required check can take its own message, and the email check reports
 * missing input before it looks at the address. English texts are loaded first because the default
 * messages are compared in English.
 */
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/text/field_validation.h"

class TestFieldValidation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { S::load(Locale{QStringLiteral("en"), std::nullopt, std::nullopt}); }
    void inputDate_data();
    void inputDate();
    void required_data();
    void required();
    void requiredWithItsOwnText_data();
    void requiredWithItsOwnText();
    void email_data();
    void email();
};

void TestFieldValidation::inputDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // These two messages are expected in Vietnamese even though the English texts are loaded. The
    // first stands for fewer than three parts or a part that is no number, the second for three
    // numbers that give no accepted date.
    const QString format = QStringLiteral("Chưa đúng định dạng");
    const QString invalid = QStringLiteral("Ngày không hợp lệ");
    // A null QString in the error column means that the text is accepted.
    QTest::newRow("ordinary") << "12/05/1990" << QString();
    QTest::newRow("single digits") << "1/2/2000" << QString();
    QTest::newRow("leap day") << "29/02/2024" << QString();
    // The years 1912 and 2200 are both accepted; the rows for 1911 and 2201 show the first refused
    // year on each side.
    QTest::newRow("first year") << "01/01/1912" << QString();
    QTest::newRow("last day") << "31/12/2200" << QString();
    QTest::newRow("fourth part ignored") << "12/05/1990/x" << QString();
    QTest::newRow("31 February") << "31/02/2024" << invalid;
    QTest::newRow("29 February, no leap year") << "29/02/2023" << invalid;
    QTest::newRow("31 April") << "31/04/2024" << invalid;
    QTest::newRow("day and month 0") << "00/00/2000" << invalid;
    // A zero day must be refused, not rolled back to the last day of April.
    QTest::newRow("day 0") << "00/05/2000" << invalid;
    QTest::newRow("month 13") << "01/13/2000" << invalid;
    // "-1" reads as a number, so this is an invalid date and not a format error.
    QTest::newRow("negative day") << "-1/05/2000" << invalid;
    QTest::newRow("1911") << "01/01/1911" << invalid;
    QTest::newRow("2201") << "01/01/2201" << invalid;
    QTest::newRow("one slash") << "12/05" << format;
    QTest::newRow("no slash") << "12051990" << format;
    QTest::newRow("empty") << "" << format;
    QTest::newRow("letters") << "12/ab/1990" << format;
    QTest::newRow("empty part") << "12//1990" << format;
    // Splitting gives three parts, but the last is empty and therefore no number.
    QTest::newRow("partly typed year") << "12/05/" << format;
}

void TestFieldValidation::inputDate() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    // isNull() is used rather than isEmpty() because null is the table's mark for no error; it is
    // turned into the empty optional that the validator returns.
    QCOMPARE(checkInputDate(text), error.isNull() ? std::nullopt : std::optional(error));
}

void TestFieldValidation::required_data() {
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("absent") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>("") << false;
    QTest::newRow("blank") << std::optional<QString>(" \t\n") << false;
    // Spaces around real text do no harm; a value fails when it is absent or holds nothing but
    // white space.
    QTest::newRow("text") << std::optional<QString>(" x ") << true;
}

void TestFieldValidation::requiredWithItsOwnText_data() {
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<std::optional<QString>>("error");
    const QString own = QStringLiteral("Nhập tên khách hàng");
    QTest::newRow("absent") << std::optional<QString>() << std::optional(own);
    QTest::newRow("blank") << std::optional<QString>("  ") << std::optional(own);
    QTest::newRow("text") << std::optional<QString>("An") << std::optional<QString>();
}

void TestFieldValidation::requiredWithItsOwnText() {
    QFETCH(std::optional<QString>, value);
    QFETCH(std::optional<QString>, error);
    // The caller's message replaces the default one and must match the text in the table.
    QCOMPARE(FieldValidationUtils::checkRequired(value, QStringLiteral("Nhập tên khách hàng")), error);
}

void TestFieldValidation::required() {
    QFETCH(std::optional<QString>, value);
    QFETCH(bool, valid);
    QCOMPARE(FieldValidationUtils::checkRequired(value), valid ? std::nullopt : std::optional<QString>("Not be empty"));
}

void TestFieldValidation::email_data() {
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<QString>("error");
    const QString empty = QStringLiteral("Not be empty");
    const QString invalid = QStringLiteral("Email address is not valid");
    QTest::newRow("absent") << std::optional<QString>() << empty;
    // Blank input gets the message for missing input, not the one for a bad address, so the
    // required check comes first.
    QTest::newRow("blank") << std::optional<QString>("   ") << empty;
    QTest::newRow("plain") << std::optional<QString>("thu.ngan@nhahang.vn") << QString();
    QTest::newRow("hyphens and underscores") << std::optional<QString>("a-b_c@mail-1.co_m.x-y_z") << QString();
    // The part after the last dot must have 2 to 8 characters: "io" and "abcdefgh" pass, while "c"
    // and the nine of "abcdefghi" fail.
    QTest::newRow("last part 2") << std::optional<QString>("a@b.io") << QString();
    QTest::newRow("last part 8") << std::optional<QString>("a@b.abcdefgh") << QString();
    QTest::newRow("last part 1") << std::optional<QString>("a@b.c") << invalid;
    QTest::newRow("last part 9") << std::optional<QString>("a@b.abcdefghi") << invalid;
    // The address is not trimmed before the check, so surrounding white space makes it invalid.
    QTest::newRow("leading space") << std::optional<QString>(" a@b.com") << invalid;
    // In a regular expression a plain $ also matches just before a final line break, so a pattern
    // ending that way would let this one through.
    QTest::newRow("trailing line break") << std::optional<QString>("a@b.com\n") << invalid;
    QTest::newRow("no domain dot") << std::optional<QString>("a@localhost") << invalid;
    QTest::newRow("two at signs") << std::optional<QString>("a@b@c.com") << invalid;
    // Letters must be ASCII; a match by Unicode letter class would accept this address.
    QTest::newRow("non-ASCII letter") << std::optional<QString>("thư@b.com") << invalid;
    QTest::newRow("plus sign") << std::optional<QString>("a+b@c.com") << invalid;
}

void TestFieldValidation::email() {
    QFETCH(std::optional<QString>, value);
    QFETCH(QString, error);
    QCOMPARE(FieldValidationUtils::validateEmail(value), error.isNull() ? std::nullopt : std::optional(error));
}

ZANTHOR_TEST(TestFieldValidation)
#include "tst_field_validation.moc"
