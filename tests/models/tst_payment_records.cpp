/*
 * Feeds JSON texts through the payment and invoice records and pins down what comes back: which
 * fields have defaults, which take a loose type and which refuse one. The rows of
 * readAndWrite_data name a record type, and paymentRecords() supplies the round trip for that
 * name, both meeting in checkReadAndWrite. The remaining slots check behaviour that written JSON
 * does not show, namely the name chosen for a language, emptiness, and equality with its hash.
 * Apart from the fixed table and constants, the slots share no state.
 */
#include "base/config/app_config.h"
#include "models/api_bank_param.h"
#include "models/order_invoice_model.h"
#include "models/payment_method_model.h"
#include "models/responses/bank_payment_response.h"
#include "models/responses/info_by_tax_code_response.h"
#include "models/responses/order_invoice_info_response.h"
#include "models/responses/payment_method_response.h"
#include "models/user_bank_model.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

// Ties the type name in a row's first column to the round trip for that C++ type, since a row
// carries the type only as text. Names here and in readAndWrite_data must be spelled alike. The
// table is built on the first call and stays alive afterwards.
const RecordTable& paymentRecords() {
    static const RecordTable table{
        {"PaymentMethod", roundTrip<PaymentMethod>()},
        {"UserBankModel", roundTrip<UserBankModel>()},
        {"PaymentMethodResponse", roundTrip<PaymentMethodResponse>()},
        {"BankPaymentResponse", roundTrip<BankPaymentResponse>()},
        {"OrderInvoice", roundTrip<OrderInvoice>()},
        {"MInvoiceInfo", roundTrip<MInvoiceInfo>()},
        {"OrderInvoiceInfoResponse", roundTrip<OrderInvoiceInfoResponse>()},
        {"InfoByTaxCodeResponse", roundTrip<InfoByTaxCodeResponse>()},
    };
    return table;
}

// What a UserBankModel read from an empty object writes: code and use_invoice are null, not empty
// text or false, and qr_type is 1. Rows with a single changed field spell the object out again, so
// a new default has to be added there too.
const char* const kEmptyBank = R"({"code":null,"title":"","bank_name":"","full_name":"","bank_number":"",)"
                               R"("bank_bin":"","use_invoice":null,"qr_code":"","list_payment_id":[],"qr_type":1})";

// Validation is on unless the input says false, so a missing or null is_validate is written as
// true. Two rows expect this object alone and two expect it inside a reply's data.
const char* const kEmptyInvoice = R"({"is_validate":true,"name":"","tax_code":"","company_name":"","address":"",)"
                                  R"("email":"","bank":"","account_number":"","phone":"","ma_dvqhns":"","cccdan":""})";

} // namespace

class PaymentRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot first and then readAndWrite once per row. The columns are record
    // type, input and expected JSON; an empty last column means that no written JSON is expected.
    void readAndWrite_data() {
        addReadAndWriteColumns();

        QTest::newRow("method from nothing")
            << "PaymentMethod"
            << "{}"
            << R"({"key":-1,"name":"Phương thức thanh toán","name_en":"Payment method","is_vat":null,)"
               R"("is_bank":false,"is_gateway":false})";
        QTest::newRow("method, vat null") << "PaymentMethod"
                                          << R"({"key": 2, "is_vat": null, "is_bank": true})"
                                          << R"({"key":2,"name":"Phương thức thanh toán","name_en":"Payment method",)"
                                             R"("is_vat":null,"is_bank":true,"is_gateway":false})";
        // Null and false are separate answers for is_vat. False must come back as false and not
        // fall back to the null default seen in the row above.
        QTest::newRow("method, vat false kept") << "PaymentMethod"
                                                << R"({"key": 2, "is_vat": false})"
                                                << R"({"key":2,"name":"Phương thức thanh toán","name_en":)"
                                                   R"("Payment method","is_vat":false,"is_bank":false,)"
                                                   R"("is_gateway":false})";
        // Neither 0 for a truth value nor "2" for a number, in the next row, is converted to the
        // field's type.
        QTest::newRow("method, vat 0") << "PaymentMethod"
                                       << R"({"is_vat": 0})"
                                       << "";
        QTest::newRow("method, key a text") << "PaymentMethod"
                                            << R"({"key": "2"})"
                                            << "";

        QTest::newRow("account from nothing") << "UserBankModel"
                                              << "{}" << kEmptyBank;
        // bank_number keeps the text of a number or truth value: 190345678 becomes "190345678" and
        // true becomes "true". The invoice's phone is stricter and does not take a number.
        QTest::newRow("account number a number")
            << "UserBankModel"
            << R"({"bank_number": 190345678})"
            << R"({"code":null,"title":"","bank_name":"","full_name":"","bank_number":"190345678",)"
               R"("bank_bin":"","use_invoice":null,"qr_code":"","list_payment_id":[],"qr_type":1})";
        QTest::newRow("account number true")
            << "UserBankModel"
            << R"({"bank_number": true})"
            << R"({"code":null,"title":"","bank_name":"","full_name":"","bank_number":"true",)"
               R"("bank_bin":"","use_invoice":null,"qr_code":"","list_payment_id":[],"qr_type":1})";
        QTest::newRow("account number null") << "UserBankModel"
                                             << R"({"bank_number": null})" << kEmptyBank;
        QTest::newRow("full account")
            << "UserBankModel"
            << R"({"code": "VCB", "title": "Chuyển khoản", "bank_name": "Vietcombank", "full_name": "NGUYEN VAN A",)"
               R"( "bank_number": "0011", "bank_bin": "970436", "use_invoice": true, "qr_code": "000201",)"
               R"( "list_payment_id": [2, 3], "qr_type": 3})"
            << R"({"code":"VCB","title":"Chuyển khoản","bank_name":"Vietcombank","full_name":"NGUYEN VAN A",)"
               R"("bank_number":"0011","bank_bin":"970436","use_invoice":true,"qr_code":"000201",)"
               R"("list_payment_id":[2,3],"qr_type":3})";
        // One wrong element spoils the whole list; the result is not cut down to [2].
        QTest::newRow("account, method key a text") << "UserBankModel"
                                                    << R"({"list_payment_id": [2, "3"]})"
                                                    << "";
        // 1.0 has the same value as the default 1 but is a JSON real, which this integer field
        // does not take even when whole.
        QTest::newRow("account, qr type real") << "UserBankModel"
                                               << R"({"qr_type": 1.0})"
                                               << "";

        QTest::newRow("method reply") << "PaymentMethodResponse"
                                      << R"({"data": [{"key": 1, "name": "Tiền mặt"}]})"
                                      << R"({"data":[{"key":1,"name":"Tiền mặt","name_en":"Payment method",)"
                                         R"("is_vat":null,"is_bank":false,"is_gateway":false}]})";
        // A payment method reply needs its data: missing and null are both refused.
        // BankPaymentResponse differs, as its missing data becomes an empty list and its missing
        // status -1.
        QTest::newRow("method reply from nothing") << "PaymentMethodResponse"
                                                   << "{}"
                                                   << "";
        QTest::newRow("method reply, data null") << "PaymentMethodResponse"
                                                 << R"({"data": null})"
                                                 << "";
        QTest::newRow("method reply, element a number") << "PaymentMethodResponse"
                                                        << R"({"data": [1]})"
                                                        << "";
        QTest::newRow("bank reply from nothing") << "BankPaymentResponse"
                                                 << "{}"
                                                 << R"({"status":-1,"data":[]})";
        // The sum starts with a QString because two char pointers cannot be added, and + binds
        // tighter than <<, so the joined text enters as one column.
        QTest::newRow("bank reply with an account")
            << "BankPaymentResponse"
            << R"({"status": 200, "data": [{}]})" << QString(R"({"status":200,"data":[)") + kEmptyBank + "]}";

        QTest::newRow("invoice from nothing") << "OrderInvoice"
                                              << "{}" << kEmptyInvoice;
        QTest::newRow("invoice, validation null") << "OrderInvoice"
                                                  << R"({"is_validate": null})" << kEmptyInvoice;
        QTest::newRow("invoice, validation off")
            << "OrderInvoice"
            << R"({"is_validate": false, "phone": "0901"})"
            << R"({"is_validate":false,"name":"","tax_code":"","company_name":"","address":"",)"
               R"("email":"","bank":"","account_number":"","phone":"0901","ma_dvqhns":"","cccdan":""})";
        QTest::newRow("invoice, phone a number") << "OrderInvoice"
                                                 << R"({"phone": 901})"
                                                 << "";
        // A reply without data still holds a complete default invoice, not null.
        QTest::newRow("invoice reply, status only")
            << "OrderInvoiceInfoResponse"
            << R"({"status": 200})" << QString(R"({"status":200,"data":)") + kEmptyInvoice + "}";
        QTest::newRow("invoice reply from nothing") << "OrderInvoiceInfoResponse"
                                                    << "{}" << QString(R"({"status":-1,"data":)") + kEmptyInvoice + "}";
        // Three fields have other keys than in OrderInvoice: ma_so_thue for tax_code, ten_cty for
        // company_name and dia_chi for address. ma_dvqhns and cccdan are not written, so
        // kEmptyInvoice does not fit here.
        QTest::newRow("tax info, Vietnamese keys")
            << "MInvoiceInfo"
            << R"({"ma_so_thue": "0101", "ten_cty": "Công ty A", "dia_chi": "Hà Nội"})"
            << R"({"is_validate":true,"name":"","ma_so_thue":"0101","ten_cty":"Công ty A","dia_chi":"Hà Nội",)"
               R"("email":"","bank":"","account_number":"","phone":""})";
        QTest::newRow("tax reply, data null")
            << "InfoByTaxCodeResponse"
            << R"({"status": 1, "data": null})"
            << R"({"status":1,"data":{"is_validate":true,"name":"","ma_so_thue":"","ten_cty":"","dia_chi":"",)"
               R"("email":"","bank":"","account_number":"","phone":""}})";
    }
    void readAndWrite() { checkReadAndWrite(paymentRecords(), isTypeMismatch); }

    void methodNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("shown");
        QTest::newRow("vi never English") << "vi"
                                          << "Cash"
                                          << "Tiền mặt";
        QTest::newRow("en") << "en"
                            << "Cash"
                            << "Cash";
        // Three spaces count as no English name, so the Vietnamese name set in methodNames is
        // shown. A name that is not blank keeps its outer spaces, as the next row shows.
        QTest::newRow("en, blank English") << "en"
                                           << "   "
                                           << "Tiền mặt";
        QTest::newRow("zh, English untrimmed") << "zh"
                                               << " Cash "
                                               << " Cash ";
    }
    void methodNames() {
        QFETCH(QString, language);
        QFETCH(QString, english);
        QFETCH(QString, shown);
        // The scope needs a name so that it lives until the comparison; an unnamed temporary would
        // be gone before getNameView runs.
        const LanguageScope scope(language);
        PaymentMethod method;
        method.name = QStringLiteral("Tiền mặt");
        method.nameEn = english;
        QCOMPARE(method.getNameView(), shown);
    }

    void invoiceEmptiness_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << "{}" << true;
        // Tax code, name and bank together still leave the invoice empty, while any one of phone,
        // company_name, address or email fills it.
        QTest::newRow("tax code and name only") << R"({"tax_code": "0101", "name": "A", "bank": "B"})" << true;
        QTest::newRow("phone") << R"({"phone": "0901"})" << false;
        QTest::newRow("company") << R"({"company_name": "A"})" << false;
        QTest::newRow("address") << R"({"address": "Hà Nội"})" << false;
        QTest::newRow("email") << R"({"email": "a@b.vn"})" << false;
    }
    void invoiceEmptiness() {
        QFETCH(QString, input);
        QFETCH(bool, empty);
        QCOMPARE(recordFromJson<OrderInvoice>(Json::parse(input.toStdString())).isEmpty(), empty);
    }

    void taxInfoEmptiness() {
        QVERIFY(read<MInvoiceInfo>(R"({"ma_so_thue": "", "ten_cty": "Công ty A"})").isEmpty());
        // tax_code is OrderInvoice's key and not the one read here, so the record stays empty
        // although a code was given.
        QVERIFY(read<MInvoiceInfo>(R"({"tax_code": "0101"})").isEmpty());
        QVERIFY(!read<MInvoiceInfo>(R"({"ma_so_thue": "0101"})").isEmpty());
    }

    void bankParamEquality() {
        const auto make = [](qint64 id, double total) {
            ApiBankParam param;
            param.order.id = id;
            param.order.tableName = QStringLiteral("Bàn 1");
            param.totalBill = total;
            return param;
        };
        QCOMPARE(make(5, 120000), make(5, 120000));
        // Equal values must hash alike, or a QHash would miss an entry it holds. Hashes of unequal
        // values are not compared, since collisions are allowed.
        QCOMPARE(qHash(make(5, 120000)), qHash(make(5, 120000)));
        QVERIFY(!(make(5, 120000) == make(6, 120000)));
        QVERIFY(!(make(5, 120000) == make(5, 120000.5)));
    }
};

ZANTHOR_TEST(PaymentRecordsTest)
#include "tst_payment_records.moc"
