/*
 * Exercises the order repository from reading the checkout to paying, rating and invoicing, and
 * checks the requests it builds as closely as the results. The helpers at the top build one order
 * and one payment whose values are picked so that each rule of the payment body shows in the
 * output. Tests that set no route rely on replies the fixture's backend already serves; the others
 * replace the reply for one path. Offline snapshots are read from the fixture's stored data and
 * error reports are waited for, since neither is part of the call's own result.
 */
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/config/enums.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/storages/bill_photo_folder.h"

#include <QFile>


using zanthor::test::appExceptionText;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

namespace {

OrderModel checkoutOrder() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    // This is JSON held as text. The payment sends the whole string as the order's code, without
    // taking order_code out of it.
    order.misc = QStringLiteral(R"({"order_code":"HK-0015"})");
    return order;
}

CustomerRating rating(qint64 key, qint64 star, const QString& note) {
    CustomerRating answer;
    answer.key = key;
    answer.star = star;
    answer.note = note;
    return answer;
}

// Keeps the order of the list, so comparing the result also checks that the kept answers were not
// rearranged.
QList<qint64> ratingKeys(const Json& list) {
    QList<qint64> keys;
    for (const Json& answer : list)
        keys << answer["key"].get<qint64>();
    return keys;
}

// Builds a payment with one example for each rule checked in paymentBody; changing a value here
// changes the body expected there.
PaymentParam samplePayment() {
    PaymentParam param;
    param.order = checkoutOrder();
    param.adults = 2;
    param.children = 1;
    param.note = QStringLiteral("Khách quen");
    param.printers = {IpOrderModel{.ip = "192.168.1.52", .port = 9100, .type = 1, .name = "Thu ngân"}};
    LineItemDataBill pho{.id = 101, .name = "Phở bò tái", .price = Json(65000), .count = 2, .unit = "bát"};
    // The bill line says 2, but the ordered line with the same id 101 says 5, and the ordered line
    // wins: 5 is sent.
    pho.printerType = 2;
    // No ordered line has id 999, so this line keeps its own printer type 7. Its price is a JSON
    // string where the first line's is a number; both are sent as strings.
    LineItemDataBill extra{.id = 999, .name = "Khăn lạnh", .price = Json("2000"), .count = 3, .unit = "cái"};
    extra.printerType = 7;
    param.billLines = {pho, extra};
    ProductCheckoutModel ordered;
    ordered.id = 101;
    ordered.printerType = 5;
    param.orderedLines = {ordered};
    // Keys 1 and 3 survive: 1 has stars, and 3 has no stars but a note. Key -1 is dropped in spite
    // of its 4 stars, and key 2 is dropped because it has neither stars nor a note.
    param.ratings = {rating(1, 5, {}), rating(-1, 4, "x"), rating(2, 0, {}), rating(3, 0, QStringLiteral("Ngon"))};
    param.paymentMethodKey = 3;
    param.amountCompleted = JsonNumber(195400.0);
    return param;
}

} // namespace

// Checkout lines, bill, payment, rating and invoices of the order repository.
class TestOrderCheckout : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Built from the fixture's client, stored data and ping, so fx has to be declared first.
    OrderRepositoryImpl repository{fx.client(), fx.storedData(), fx.ping()};

private slots:
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    // Without an order the repository answers by itself: status 404, one adult and a single
    // placeholder entry with id -1 and no items, so a caller that reads the first entry still
    // finds one.
    void productCheckoutWithoutOrderSendsNothing() {
        const auto done = settle(repository.getProductCheckout(std::nullopt));
        QCOMPARE(done.value->status, 404);
        QCOMPARE(done.value->data.size(), 1);
        QCOMPARE(done.value->data.constFirst().id, -1);
        QVERIFY(done.value->data.constFirst().orderItem.isEmpty());
        QCOMPARE(done.value->numberOfAdults, 1);
        QVERIFY(fx.backend().requestsTo("/v1/orders-for-table").isEmpty());
    }

    void productCheckoutStoresTheOfflineSnapshot() {
        const auto done = settle(repository.getProductCheckout(checkoutOrder()));

        QCOMPARE(done.value->data.constFirst().orderItem.size(), 2);
        QCOMPARE(fx.backend().lastRequest("/v1/orders-for-table")->query.queryItemValue("order_id"),
                 QStringLiteral("15"));
        // The snapshot may be stored after the call has returned, so the check is repeated until
        // it holds or times out.
        QTRY_COMPARE(fx.storedData()->snapshots.size(), 1);
        const OrderOffline stored = fx.storedData()->snapshots.constFirst();
        QCOMPARE(stored.order.id, 15);
        // The snapshot must hold the same items the caller got, or the order would look different
        // offline.
        QCOMPARE(stored.orderItem, done.value->data.constFirst().orderItem);
        QCOMPARE(stored.orderHistory.size(), 1);
    }

    // An empty list is a valid answer, not a failure. dataCheckout() must then still give an entry
    // without items, and no snapshot is stored.
    void productCheckoutWithEmptyDataIsAnOrderWithoutEntry() {
        fx.backend().routeJson("GET", "/v1/orders-for-table", R"({"status":200,"data":[]})");
        const auto done = settle(repository.getProductCheckout(checkoutOrder()));
        QVERIFY2(done.value, qPrintable(appExceptionText(done.failure)));
        QVERIFY(done.value->data.isEmpty());
        QVERIFY(done.value->dataCheckout().orderItem.isEmpty());
        QVERIFY(fx.storedData()->snapshots.isEmpty());
    }

    void dataBillReadsAndReportsTheBareAddress() {
        auto done = settle(repository.getDataBill(15));
        QCOMPARE(done.value->data.order.tableName, QStringLiteral("Bàn 1"));
        QCOMPARE(done.value->data.orderLineItems.size(), 2);

        fx.backend().routeJson("GET", "/v1/get-data-bill-order", R"({"message":"Không có hoá đơn"})", 404);
        done = settle(repository.getDataBill(15));
        QCOMPARE(appExceptionText(done.failure), QStringLiteral("Không có hoá đơn"));
        // The query does go out with the request; only the report, checked below, leaves it off.
        QCOMPARE(fx.backend().lastRequest("/v1/get-data-bill-order")->rawQuery, QStringLiteral("order_id=15"));
        const QString report = fx.waitForReports(1).value(0);
        // The whole rest of the report line is compared, so an address with the order id behind it
        // would fail.
        QCOMPARE(RepositoryFixture::reportLine(report, QStringLiteral("*- API: * ")),
                 fx.backend().baseUrl() + QStringLiteral("/v1/get-data-bill-order"));
    }

    void paymentBody() {
        QVERIFY(settle(repository.payment(samplePayment())).value.value_or(false));

        const Json sent = parseJson(fx.backend().lastRequest("/v1/in-bill-tmp")->body);
        QStringList keys;
        // Collects the keys in the order they were sent. The expected list is not alphabetical, so
        // this also relies on Json keeping the order of insertion.
        for (const auto& [key, value] : sent.items())
            keys << toQString(key);
        QCOMPARE(keys, (QStringList{"restaurant",
                                    "order",
                                    "infoPrint",
                                    "orderLineItems",
                                    "vouchers",
                                    "createVouchers",
                                    "comment",
                                    "order_id",
                                    "numberOfPeople",
                                    "numberOfAdults",
                                    "numberOfChildren",
                                    "note",
                                    "flag_invoice",
                                    "customer_rating",
                                    "files",
                                    "file_contexts",
                                    "payment_method",
                                    "portrait",
                                    "status_payment_completed",
                                    "total_payment_completed",
                                    "provider_code"}));
        QCOMPARE(toQString(sent["order"]["code"].get<std::string>()), checkoutOrder().misc);
        QCOMPARE(toQString(sent["order"]["table_name"].get<std::string>()), QStringLiteral("Bàn 1"));
        // Just the code and the table name belong in this object; the order's id is sent at the
        // top level as order_id.
        QCOMPARE(sent["order"].size(), std::size_t(2));
        // The text shows the printer types after the lookup, 5 for the matched line and 7 for the
        // unmatched one, and both prices as strings.
        QCOMPARE(toQString(sent["orderLineItems"].dump()),
                 QStringLiteral(R"([{"id":101,"name":"Phở bò tái","price":"65000","dollarSign":"vnđ","count":2,)"
                                R"("unit":"bát","tax":"","printer_type":5},)"
                                R"({"id":999,"name":"Khăn lạnh","price":"2000","dollarSign":"vnđ","count":3,)"
                                R"("unit":"cái","tax":"","printer_type":7}])"));
        // Adults and children are added up, 2 + 1 = 3, and sent separately as well.
        QCOMPARE(sent["numberOfPeople"].get<qint64>(), 3);
        QCOMPARE(sent["numberOfAdults"].get<qint64>(), 2);
        QCOMPARE(sent["numberOfChildren"].get<qint64>(), 1);
        QCOMPARE(ratingKeys(sent["customer_rating"]), (QList<qint64>{1, 3}));
        QCOMPARE(toQString(sent["files"].dump()), QStringLiteral("[]"));
        QCOMPARE(toQString(sent["file_contexts"].dump()), QStringLiteral("[]"));
        // The sample payment leaves gatewayStatus unset, which gives 0; the photo test below sets
        // it to true and gets 1.
        QCOMPARE(sent["status_payment_completed"].get<int>(), 0);
        QCOMPARE(toQString(sent["total_payment_completed"].dump()), QStringLiteral("195400.0"));
        QVERIFY(sent["comment"].is_null());
        QVERIFY(sent["portrait"].is_null());
        QCOMPARE(sent["restaurant"]["redis_production"]["host"].get<std::string>(), std::string("127.0.0.1"));
    }

    void paymentSendsBillPhotosFromTheAppFolderOnly() {
        const QString inside = BillPhotoFolder::path() + QStringLiteral("/order-15-1.jpg");
        QFile photo(inside);
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("JPEG bytes");
        // Closing writes out the buffered bytes, which the repository then reads through the path.
        photo.close();
        PaymentParam param = samplePayment();
        param.gatewayStatus = true;
        param.billImages = {ImageNoteLocal{.note = "Hoá đơn giấy", .path = inside}};

        QVERIFY(settle(repository.payment(param)).value);
        const Json sent = parseJson(fx.backend().lastRequest("/v1/in-bill-tmp")->body);
        // The file's content is sent in Base64, here "JPEG bytes" encoded. The note goes to
        // file_contexts at the same position, so the two lists have to stay in step.
        QCOMPARE(toQString(sent["files"].dump()), QStringLiteral(R"(["SlBFRyBieXRlcw=="])"));
        QCOMPARE(toQString(sent["file_contexts"].dump()), QStringLiteral(R"(["Hoá đơn giấy"])"));
        QCOMPARE(sent["status_payment_completed"].get<int>(), 1);
        QFile::remove(inside);

        // Forgets the first payment's request; otherwise the check that nothing was sent would
        // find that one.
        fx.backend().clearRequests();
        // A path outside the photo folder fails the whole payment before any request, rather than
        // sending the bill without the photo.
        param.billImages = {ImageNoteLocal{.note = "x", .path = QStringLiteral("/etc/hostname")}};
        QVERIFY(settle(repository.payment(param)).failure);
        QVERIFY(fx.backend().requestsTo("/v1/in-bill-tmp").isEmpty());
    }

    void paymentNeedsTheBodyOne() {
        fx.backend().route("POST", "/v1/in-bill-tmp", zanthor::test::FakeReply{.body = ""});
        const auto done = settle(repository.payment(samplePayment()));
        // The reply has no error message of its own, so the failure carries the repository's text
        // for a failed payment.
        QCOMPARE(appExceptionText(done.failure), QStringLiteral("Thanh toán in bill lỗi"));
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(AppLogAction::payment)));
        // value(0) gives an empty string when there is no block, so this holds for a report
        // without a code block as well as for one whose first block is empty.
        QCOMPARE(RepositoryFixture::codeBlocks(report).value(0), QString());
    }

    // The same filter as in the payment: key -1 is dropped even with 5 stars, key 3 for having
    // neither stars nor a note, and only key 2 is sent.
    void ratingSendsOnlyAnswered() {
        QVERIFY(
            settle(repository.sendPaymentRating({rating(-1, 5, {}), rating(2, 4, {}), rating(3, 0, {})}, 15)).value);
        const Json sent = parseJson(fx.backend().lastRequest("/v1/customer-rating-store")->body);
        QCOMPARE(sent["order_id"].get<qint64>(), 15);
        QCOMPARE(ratingKeys(sent["customer_rating"]), QList<qint64>{2});
    }

    void invoiceReadAndSave() {
        const auto read = settle(repository.getOrderInvoice(15));
        QCOMPARE(read.value->taxCode, QStringLiteral("0101234567"));
        QCOMPARE(fx.backend().lastRequest("/v1/get-invoice-information")->rawQuery, QStringLiteral("order_id=15"));

        // Saves back exactly what was read, so the comparison below shows that the record goes out
        // unchanged beside the order id.
        QVERIFY(settle(repository.updateOrderInvoice(15, *read.value)).value);
        const Json sent = parseJson(fx.backend().lastRequest("/v1/save-invoice")->body);
        QCOMPARE(sent["order_id"].get<qint64>(), 15);
        QCOMPARE(sent["invoice"], recordToJson(*read.value));

        fx.backend().routeJson("POST", "/v1/save-invoice", R"({"message":"Mã số thuế sai"})", 422);
        QCOMPARE(appExceptionText(settle(repository.updateOrderInvoice(15, *read.value)).failure),
                 QStringLiteral("Mã số thuế sai"));
    }
};

ZANTHOR_TEST(TestOrderCheckout)
#include "tst_order_checkout.moc"
