/*
 * Feeds bad JSON to the record readers in two ways: directly, by reading mutations of sample
 * replies, and through OrderRepositoryImpl, by serving bad bodies from a fake backend.
 * replyReaders() ties each sample file to a function that parses the text, picks out the record or
 * list and passes it to exercise(), which walks the result. A reader therefore ends in one of
 * three ways: it returns, it throws, or it marks the running test as failed. The fixture fx is a
 * member used by the repository test and is set up and torn down around each run.
 */
#include "support/json_mutations.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "core/network/repositories/order_repository_impl.h"
#include "core/network/repositories/restaurant_repository.h"
#include "models/chat_message_model.h"
#include "models/o2o_order_model.h"
#include "models/reservation_model.h"
#include "models/responses/bank_payment_response.h"
#include "models/responses/category_response.h"
#include "models/responses/customer_response.h"
#include "models/responses/data_bill_response.h"
#include "models/responses/info_by_tax_code_response.h"
#include "models/responses/login_response.h"
#include "models/responses/order_invoice_info_response.h"
#include "models/responses/orders_response.h"
#include "models/responses/payment_method_response.h"
#include "models/responses/product_checkout_response.h"
#include "models/responses/product_response.h"

#include <functional>

using zanthor::test::kUnexpected;

using zanthor::test::appExceptionText;
using zanthor::test::deepJson;
using zanthor::test::DeepShape;
using zanthor::test::FakeReply;
using zanthor::test::fixture;
using zanthor::test::jsonMutations;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

namespace {

// Start of the user's text for a value of the wrong type. The test compares the beginning alone,
// so whatever follows the line break is free.
const QString kMalformed = QStringLiteral("😭 Lỗi định dạng dữ liệu\n");

// Uses every deep walk of a record: text form, hash, equality, copy and writing.
template <class T>
void exercise(const T& record) {
    // The check macros return from this function alone, so a failure here does not stop the
    // caller; damagedReplies asks for it after each read.
    const T copy = record;
    QVERIFY(copy == record);
    QCOMPARE(recordHash(copy), recordHash(record));
    QVERIFY(!recordToString(record).isEmpty());
    QVERIFY(!dumpJson(recordToJson(record)).isEmpty());
}

// The more specialised overload, so it wins for a QList. An empty list passes without any check.
template <class T>
void exercise(const QList<T>& records) {
    for (const T& record : records)
        exercise(record);
}

// The member of an object, null when there is none: where a repository finds a list inside its reply.
Json member(const Json& json, const char* key) {
    // Null instead of an exception lets a chain of lookups run on after a missing step, and the
    // reader at the end decides what null means. The result is a copy, which lets listAt overwrite
    // a value with its own member.
    return json.is_object() && json.contains(key) ? json[key] : Json();
}

using Reader = std::function<void(const QByteArray&)>;

template <class T>
Reader record() {
    return [](const QByteArray& text) {
        exercise(recordFromJson<T>(parseJson(text)));
    };
}

template <class T>
Reader listAt(std::initializer_list<const char*> path) {
    // The array behind an initializer_list ends with the call, while the returned function runs
    // later, so the keys are copied into a vector that the lambda owns.
    const std::vector<const char*> keys(path);
    return [keys](const QByteArray& text) {
        Json json = parseJson(text);
        // With the path "data", "data" the walk goes from the root to root.data to root.data.data;
        // with an empty path the root itself is read as the list.
        for (const char* key : keys)
            json = member(json, key);
        exercise(recordListFromJson<T>(json));
    };
}

// Each reply of the sample restaurant with the reader that its repository applies to it.
const QHash<QString, Reader>& replyReaders() {
    static const QHash<QString, Reader> readers{
        {"banks.json", record<BankPaymentResponse>()},
        {"categories.json", record<CategoryResponse>()},
        {"chat_messages.json", listAt<ChatMessageModel>({})},
        {"customer_info.json", listAt<O2oCustomerInfoModel>({"data"})},
        {"data_bill.json", record<DataBillResponse>()},
        {"find_customer.json", record<CustomerResponse>()},
        {"invoice.json", record<OrderInvoiceInfoResponse>()},
        {"list_table_using.json", record<OrdersResponse>()},
        {"login.json", record<LoginResponse>()},
        {"online_orders.json", listAt<O2OOrderModel>({"data"})},
        {"orders_for_table.json", record<ProductCheckoutResponse>()},
        {"payment_gateway.json", record<PaymentGatewayResponse>()},
        {"payment_methods.json", record<PaymentMethodResponse>()},
        {"products.json", record<ProductResponse>()},
        {"reservation_detail.json",
         [](const QByteArray& text) {
             // A single record two levels down: record() would read the root and listAt() would
             // expect a list, so this reply has its own lambda.
             exercise(recordFromJson<ReservationModel>(member(member(parseJson(text), "data"), "data")));
         }},
        {"reservations.json", listAt<ReservationModel>({"data", "data"})},
        {"tax_info.json", record<InfoByTaxCodeResponse>()},
    };
    return readers;
}

// The sample order list with one value replaced by a marker, as text.
QByteArray orderListWith(const Json::json_pointer& at, const QByteArray& value) {
    // The value is put in as text because Json could not carry it: 1e400 does not fit a double. A
    // marker string holds the place, and after dumping its quoted form is swapped for the raw
    // bytes, so "status":"@@value@@" becomes "status":1e400.
    Json list = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
    list[at] = "@@value@@";
    return QByteArray::fromStdString(list.dump()).replace("\"@@value@@\"", value);
}

} // namespace

// Damaged, huge and deeply nested replies and texts: every reader ends in a record or in the app's own
// failure, and the process lives on.
class TestReaderFuzz : public QObject {
    Q_OBJECT

    RepositoryFixture fx;

private slots:
    // QtTest runs this pair around each data row, not just once around each test function.
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    void damagedReplies_data() {
        QTest::addColumn<QString>("file");
        QStringList files = replyReaders().keys();
        // The key order of a QHash can change from run to run; sorting keeps the rows in a fixed
        // order.
        files.sort();
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void damagedReplies() {
        QFETCH(QString, file);
        // The row names come from the keys of the same table, so the lookup finds a reader. An
        // empty function would throw when called.
        const Reader& read = replyReaders()[file];
        const QByteArray original = fixture(QStringLiteral("restaurant/") + file);
        // Read outside the try block, because an undamaged sample has no excuse to throw.
        read(original);

        int records = 0;
        int failures = 0;
        for (const auto& mutation : jsonMutations(original, 64)) {
            try {
                read(mutation.text);
                ++records;
            } catch (const RecordError&) {
                // A RecordError is an accepted end. Any other standard exception, such as one from
                // the JSON library itself, fails the row under the name of the mutation.
                ++failures;
            } catch (const std::exception& error) {
                QFAIL(qPrintable(mutation.name + QStringLiteral(": ") + QString::fromUtf8(error.what())));
            }
            // Catches the checks that failed inside exercise(), which returned there without
            // throwing, and adds which mutation caused them.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(mutation.name));
        }
        // Both counts must move: if all mutations were read, or all refused, one of the two paths
        // would have gone untested.
        QVERIFY(records > 0);
        QVERIFY(failures > 0);
    }

    // Texts that the readers parse themselves: the order's "misc".
    void deepTextInsideARecord() {
        OrderModel order;
        order.misc = QString::fromLatin1(deepJson(DeepShape::memberThenKey));
        QCOMPARE(order.getOrderMisc(), std::nullopt);
        // The order code is fine here, but the number that overflows a double makes the whole text
        // unreadable, so the result is nullopt rather than "A1" or an exception.
        order.misc = QStringLiteral("{\"order_code\": \"A1\", \"n\": 1e400}");
        QCOMPARE(order.getOrderMisc(), std::nullopt);
        order.misc = QStringLiteral("{\"order_code\": \"A1\"}");
        QCOMPARE(order.getOrderMisc(), std::optional<QString>(QStringLiteral("A1")));
    }

    void hostileRepliesThroughTheRepository_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorLine");
        const auto ok = [](const QByteArray& body) {
            return FakeReply{.body = body};
        };
        QTest::newRow("a deep list") << ok(deepJson(DeepShape::array)) << kUnexpected << "FormatException";
        QTest::newRow("a deep map as an untyped field")
            << ok(orderListWith(Json::json_pointer("/data/ip_order"), deepJson(DeepShape::object))) << kUnexpected
            << "FormatException";
        QTest::newRow("a deep member followed by another key")
            << ok(orderListWith(Json::json_pointer("/data/not_use"), deepJson(DeepShape::memberThenKey))) << kUnexpected
            << "FormatException";
        QTest::newRow("a number beyond a double")
            << ok(orderListWith(Json::json_pointer("/status"), "1e400")) << kUnexpected << "FormatException";
        // One more than the largest signed 64-bit number, 9223372036854775807. The text still
        // parses, so the failure comes later from the typed field, with a different user text and
        // error line than the rows that end in a FormatException.
        QTest::newRow("a whole number beyond 64 bits")
            << ok(orderListWith(Json::json_pointer("/data/not_use/0/id"), "9223372036854775808")) << kMalformed
            << "type 'double' is not a subtype of type 'int'";
        // The status decides this outcome: text and report both name 500, and the deep body does
        // not turn the failure into a FormatException.
        QTest::newRow("a deep failing reply") << FakeReply{.status = 500, .body = deepJson(DeepShape::memberThenKey)}
                                              << QStringLiteral("Lỗi 500") << "Lỗi 500";
    }
    // The order list, whose recorded reply is also redacted: one report and the app's failure text.
    void hostileRepliesThroughTheRepository() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        QFETCH(QString, errorLine);
        fx.backend().route("GET", "/v2/list-table-using", reply);

        OrderRepositoryImpl orders{fx.client(), fx.storedData(), fx.ping()};
        const auto done = settle(orders.getOrders());

        // Checked first because the next line takes the failure apart, which needs one to be
        // there.
        QVERIFY(done.failure);
        QVERIFY2(appExceptionText(done.failure).startsWith(text), qPrintable(appExceptionText(done.failure)));
        const QStringList reports = fx.waitForReports(1);
        // The wait asks for one report and this line rejects extras. A mismatch returns from the
        // test, so reports[0] is not touched when the list is empty.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(RepositoryFixture::reportLine(reports[0], QStringLiteral("*- Error: * ")).contains(errorLine),
                 qPrintable(reports[0].left(400)));
    }
};

ZANTHOR_TEST(TestReaderFuzz)
#include "tst_reader_fuzz.moc"
