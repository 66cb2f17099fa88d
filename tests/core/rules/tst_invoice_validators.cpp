/*
 * Checks the messages of the single e-invoice form fields, the validity of the whole form and the
 * invoice built from it, and then the money and tax texts of the bill preview. The field tests
 * name a validator in the data row and pick it at run time, with an unset result meaning that the
 * field is accepted. The form tests start from one complete form and change only the fields they
 * are about.
 */
#include "base/l10n/l10n.h"
#include "core/rules/invoice_validators.h"
#include "core/rules/pqc_bill_format.h"
#include "support/test_registry.h"

namespace {

// A marker and not a real message, so the rows need not repeat the text of the current language.
const QString kNotEmpty = QStringLiteral("*empty*");
const QString kSevenDigits = QStringLiteral("Mã không hợp lệ. Mã phải có 7 chữ số");
const QString kCccd = QStringLiteral("Không hợp lệ. Mã phải là 9 hoặc 12 số");

// The expected message; kNotEmpty stands for the catalogue's "Not be empty".
std::optional<QString> expected(const QString& text) {
    // An empty text in a row means no message. The validators must return an unset value for it,
    // since an optional holding an empty string would not compare equal.
    if (text.isEmpty())
        return std::nullopt;
    // The catalogue is asked when the comparison runs, so the text follows the language in use at
    // that moment.
    return text == kNotEmpty ? S::current().not_be_empty() : text;
}

InvoiceFormFields completeForm() {
    // The fields are given by position and have to follow the order of InvoiceFormFields. The
    // blanks around the name are there for the trimming test, and the empty fields are optional
    // ones that a valid form may leave out.
    return {QStringLiteral(" Nguyễn An "),
            QStringLiteral("0101234567"),
            QString(),
            QString(),
            QStringLiteral("Công ty Phở"),
            QStringLiteral("12 Hàng Bạc"),
            QStringLiteral("ketoan@pho.vn"),
            QString(),
            QString(),
            QStringLiteral("0243826123")};
}

} // namespace

// The checks of the e-invoice form and the money and tax texts of the bill preview.
class InvoiceValidatorsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldChecks_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // For the tax code the flag says whether it is required, and for email and phone whether
        // the buyer is validated. The other checks ignore it.
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("unit code empty") << "maDvqhns"
                                         << "" << false << "";
        QTest::newRow("unit code 7 digits") << "maDvqhns"
                                            << "1234567" << false << "";
        // One digit short, while the next row has the right length with a letter in it, so both
        // length and content are covered.
        QTest::newRow("unit code 6 digits") << "maDvqhns"
                                            << "123456" << false << kSevenDigits;
        QTest::newRow("unit code with a letter") << "maDvqhns"
                                                 << "123456a" << false << kSevenDigits;
        QTest::newRow("cccd empty") << "cccd"
                                    << "" << false << "";
        QTest::newRow("cccd 9") << "cccd"
                                << "123456789" << false << "";
        QTest::newRow("cccd 12") << "cccd"
                                 << "001234567890" << false << "";
        // Lengths 10 and 11 lie between the two accepted ones, 9 and 12, so a check for a range
        // would let them through.
        QTest::newRow("cccd 10") << "cccd"
                                 << "0012345678" << false << kCccd;
        QTest::newRow("cccd 11") << "cccd"
                                 << "00123456789" << false << kCccd;
        QTest::newRow("tax code required, empty") << "taxCode"
                                                  << "" << true << kNotEmpty;
        // A field of blanks counts as empty, as it does for the company name in the last row.
        QTest::newRow("tax code required, blank") << "taxCode"
                                                  << "   " << true << kNotEmpty;
        QTest::newRow("tax code optional, empty") << "taxCode"
                                                  << "" << false << "";
        // Dots, a digit and an underscore before the at sign, and a hyphen and several dots in the
        // domain, are all accepted.
        QTest::newRow("email validated, fine") << "email"
                                               << "ke.toan_1@pho-ha.noi.vn" << true << "";
        QTest::newRow("email validated, empty") << "email"
                                                << "" << true << kNotEmpty;
        QTest::newRow("email validated, no domain") << "email"
                                                    << "ketoan@pho" << true << S::current().email_invalid();
        // The email is checked as typed, without trimming, so a single trailing blank makes it
        // invalid.
        QTest::newRow("email validated, trailing blank") << "email"
                                                         << "a@pho.vn " << true << S::current().email_invalid();
        QTest::newRow("email not validated, empty") << "email"
                                                    << "" << false << "";
        // When the buyer is not validated, even a text that is no address passes.
        QTest::newRow("email not validated, malformed") << "email"
                                                        << "not an address" << false << "";
        QTest::newRow("phone validated, empty") << "phone"
                                                << "" << true << kNotEmpty;
        QTest::newRow("phone not validated, empty") << "phone"
                                                    << "" << false << "";
        QTest::newRow("company blank") << "required"
                                       << "  " << false << kNotEmpty;
    }
    void fieldChecks() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, flag);
        QFETCH(QString, message);
        using namespace invoice_validators;
        std::optional<QString> got;
        if (field == QLatin1String("maDvqhns"))
            got = maDvqhns(text);
        else if (field == QLatin1String("cccd"))
            got = cccd(text);
        else if (field == QLatin1String("taxCode"))
            got = taxCode(text, flag);
        else if (field == QLatin1String("email"))
            got = email(text, flag);
        else if (field == QLatin1String("phone"))
            got = phone(text, flag);
        else
            got = required(text);
        QCOMPARE(got, expected(message));
    }

    void aUnitCodeMakesTheTaxCodeOptional() {
        QVERIFY(invoice_validators::taxCodeRequired(QString()));
        // A unit code of blanks counts as none, so the tax code is still required.
        QVERIFY(invoice_validators::taxCodeRequired(QStringLiteral("  ")));
        QVERIFY(!invoice_validators::taxCodeRequired(QStringLiteral("1234567")));
        InvoiceFormFields fields = completeForm();
        fields.taxCode.clear();
        // The same form is checked twice with an empty tax code. Adding the unit code is the only
        // change in between, so it alone makes the form valid.
        QVERIFY(!invoiceFormValid(fields, true));
        fields.maDvqhns = QStringLiteral("1234567");
        QVERIFY(invoiceFormValid(fields, true));
    }

    void unvalidatedBuyersNeedNoEmailOrPhone() {
        InvoiceFormFields fields = completeForm();
        // Both fields break the rules for a validated buyer, one malformed and one empty, and both
        // are ignored once validation is off.
        fields.email = QStringLiteral("sai");
        fields.phone.clear();
        QVERIFY(!invoiceFormValid(fields, true));
        QVERIFY(invoiceFormValid(fields, false));
    }

    void theInvoiceIsTrimmed() {
        InvoiceFormFields fields = completeForm();
        fields.cccd = QStringLiteral("001234567890");
        // The name loses its outer blanks, a field left empty stays empty, and the second argument
        // is carried over as isValidate.
        const OrderInvoice invoice = invoiceFromForm(fields, false);
        QCOMPARE(invoice.name, QStringLiteral("Nguyễn An"));
        QCOMPARE(invoice.cccdan, QStringLiteral("001234567890"));
        QCOMPARE(invoice.accountNumber, QString());
        QVERIFY(!invoice.isValidate);
    }

    void billTotals_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        // Amount and currency sign are joined by a no-break space, so a comparison with an
        // ordinary blank would fail even though both look the same.
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("whole") << QByteArray("195400") << QStringLiteral("195.400") + nbsp + "đ";
        // Amounts are rounded to whole units, 1999.6 to 2000, and a dot separates the thousands.
        QTest::newRow("fraction rounds") << QByteArray("1999.6") << QStringLiteral("2.000") + nbsp + "đ";
        QTest::newRow("zero") << QByteArray("0") << QStringLiteral("0") + nbsp + "đ";
        // The value is a JSON string, quotes included. One that holds a number is read as that
        // number, and one that does not counts as 0, like null.
        QTest::newRow("text with a number") << QByteArray("\"18000\"") << QStringLiteral("18.000") + nbsp + "đ";
        QTest::newRow("text without one") << QByteArray("\"abc\"") << QStringLiteral("0") + nbsp + "đ";
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("0") + nbsp + "đ";
        QTest::newRow("millions") << QByteArray("12500000") << QStringLiteral("12.500.000") + nbsp + "đ";
    }
    void billTotals() {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        // Going through parseJson keeps the difference between a number, a string and null that
        // the rows rely on.
        QCOMPARE(formatBillTotal(parseJson(value)), text);
    }

    void taxPercents_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("8") << 8.0 << "8%";
        QTest::newRow("10") << 10.0 << "10%";
        QTest::newRow("8.5 cut") << 8.5 << "8%";
        // The fraction is cut and not rounded, since rounding would give 10%.
        QTest::newRow("9.99 cut") << 9.99 << "9%";
        // The rate is already a percentage, so 1.0 is one percent and is not taken as the fraction
        // for 100%.
        QTest::newRow("1 stays") << 1.0 << "1%";
        QTest::newRow("0") << 0.0 << "0%";
        // Cutting goes toward zero, so -2.5 gives -2; rounding down would give -3.
        QTest::newRow("negative toward zero") << -2.5 << "-2%";
    }
    void taxPercents() {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(formatTaxPercent(rate), text);
    }
};

ZANTHOR_TEST(InvoiceValidatorsTest)
#include "tst_invoice_validators.moc"
