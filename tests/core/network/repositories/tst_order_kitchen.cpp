/*
 * Runs the order repository's kitchen sends, cancellations, printer lookups and ticket prints
 * against the fixture's fake back end. A test scripts replies or failed pings on the fixture,
 * passes the repository call to settle, then compares the returned value or failure, the request
 * that went out and the error report. Scripting has to come before the call, since the call is
 * what consumes it. The fixture and the repository built on it are shared by the test functions,
 * with init and cleanup running around each data row.
 */
#include "support/record_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "base/config/enums.h"
#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"

using zanthor::test::appExceptionText;
using zanthor::test::FakeReply;
using zanthor::test::LanguageScope;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

// Lets the optional model be a test-data column, which Qt Test stores by meta-type. The macro
// specialises a Qt template, so it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<IpOrderModel>)

namespace {

// Expected for status 423 on both sending and cancelling. It replaces the server's own message,
// which in those rows is "locked".
const QString kLocked = QStringLiteral("Đơn bàn đã bị khoá thao tác do đang mở phiếu thanh toán!");
// Expected from the printer lookup when the reply has no ip_order key or an empty ip_order list.
const QString kNoPrinter = QStringLiteral(
    "Không nhận diện được thông tin máy in đơn bàn\nKIỂM TRA CÁC NGUYÊN NHÂN:\n- Đơn bàn đã được thanh toán\n"
    "- Đơn bàn đã bị thay đổi (Chuyển bàn, cập nhật đơn bàn)\nVui lòng kiểm tra và chọn lại đơn bàn thao tác!");

// The id comes back as type_order=15 in the printer query. misc is JSON kept as text, and the
// print request carries that whole text as the order code, not just HK-0015.
OrderModel kitchenOrder() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    order.misc = QStringLiteral(R"({"order_code":"HK-0015"})");
    return order;
}

// Two bowls at 65000 make the 130000.0 that the sending tests pass as the amount. The values also
// appear literally in the line item printBill expects, so a change here has to be repeated there.
ProductModel pho() {
    ProductModel product;
    product.id = 101;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = 2;
    product.unit = QStringLiteral("bát");
    product.printerType = 2;
    product.tax = Json(8);
    product.noteForProcessOrder = QStringLiteral("Ít hành");
    return product;
}

// One of the two cups is cancelled, so the amount passed in the cancel body test is 1 x 25000 =
// 25000.0.
ProductCheckoutModel coffeeLine() {
    ProductCheckoutModel line;
    line.id = 301;
    line.quantity = 2;
    line.quantityCancel = 1;
    line.unitPrice = QStringLiteral("25000");
    line.name = QStringLiteral("Cà phê sữa đá");
    line.unit = QStringLiteral("cốc");
    line.tax = 10;
    line.printerType = 4;
    return line;
}

} // namespace

// Kitchen sends, cancellations, printers and ticket prints of the order repository.
class TestOrderKitchen : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Members are initialised in declaration order, so fx has to stay above the repository that
    // takes its client, stored data and ping.
    OrderRepositoryImpl repository{fx.client(), fx.storedData(), fx.ping()};

private slots:
    // Qt Test calls init before and cleanup after each data row, so the fixture is set up anew for
    // every row and not once per test function.
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    // The body column names a golden file holding the exact request text. The empty send has its
    // own file because the request still goes out when there are no products.
    void kitchenBodies_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("body");

        QTest::newRow("send") << false << false << QStringLiteral("golden/process_order.txt");
        QTest::newRow("send nothing") << false << true << QStringLiteral("golden/process_order_empty.txt");
        QTest::newRow("cancel") << true << false << QStringLiteral("golden/cancel_dish.txt");
    }

    // Sending and cancelling post to the same path, so one body check serves both. The comparison
    // is on text, which makes key order and number format count; only white space around the
    // golden text is trimmed.
    void kitchenBodies() {
        QFETCH(bool, cancel);
        QFETCH(bool, empty);
        QFETCH(QString, body);

        const auto done =
            cancel
                ? settle(repository.cancelDishInOrder(QStringLiteral("Khách đổi món"), kitchenOrder(), {coffeeLine()},
                                                      25000.0))
                : settle(repository.processOrder(kitchenOrder(), QStringLiteral("Gọi nhanh"),
                                                 empty ? QList<ProductModel>{} : QList{pho()}, empty ? 0.0 : 130000.0));

        // QVERIFY leaves the test function when it fails, so the dereference below is reached only
        // with a value.
        QVERIFY(done.value);
        QCOMPARE(done.value->timesOrder, 2);
        QCOMPARE(fx.lastBody("/v1/confirm-orders"), QString::fromUtf8(zanthor::test::fixture(body).trimmed()));
    }

    // Covers both kinds of failure text: the fixed lock message for 423, and the server's own
    // message for the 500.
    void kitchenFailures_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");

        const FakeReply locked{.status = 423, .body = R"({"message":"locked"})"};
        QTest::newRow("send locked") << false << locked << kLocked;
        QTest::newRow("cancel locked") << true << locked << kLocked;
        QTest::newRow("send 500") << false << FakeReply{.status = 500, .body = R"({"message":"Bếp đóng"})"}
                                  << QStringLiteral("Bếp đóng");
    }

    // The text shown to staff and the Error line of the report have to be the same, and the report
    // has to open with the action that failed: cancelDish or processOrder.
    void kitchenFailures() {
        QFETCH(bool, cancel);
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        fx.backend().route("POST", "/v1/confirm-orders", reply);

        const auto done =
            cancel ? settle(repository.cancelDishInOrder(QStringLiteral("x"), kitchenOrder(), {coffeeLine()}, 0.0))
                   : settle(repository.processOrder(kitchenOrder(), QString(), {pho()}, 130000.0));

        QCOMPARE(appExceptionText(done.failure), text);
        // value(0) yields an empty string when no report came, so the checks below fail cleanly
        // instead of indexing an empty list.
        const QString report = fx.waitForReports(1).value(0);
        const AppLogAction action = cancel ? AppLogAction::cancelDish : AppLogAction::processOrder;
        QVERIFY(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(action)));
        QCOMPARE(RepositoryFixture::reportLine(report, QStringLiteral("*- Error: * ")), text);
    }

    // The reply column holds either a fixture path or literal JSON; both go to routeJson
    // unchanged. A missing and an empty ip_order have to end alike, with no printers.
    void ipPrinterOrder_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("printers");

        QTest::newRow("sample") << QByteArray("restaurant/list_table_using.json") << 3;
        QTest::newRow("no ip_order") << QByteArray(R"({"status":200,"data":{"not_use":[],"using":[],"user_using":[]}})")
                                     << 0;
        QTest::newRow("empty ip_order")
            << QByteArray(R"({"status":200,"data":{"not_use":[],"using":[],"user_using":[],"ip_order":[]}})") << 0;
    }

    void ipPrinterOrder() {
        QFETCH(QByteArray, reply);
        QFETCH(int, printers);
        fx.backend().routeJson("GET", "/v2/list-table-using", reply);

        const auto done = settle(repository.getIpPrinterOrder(kitchenOrder(), {2, 4}));

        QVERIFY(done.value);
        const auto sent = fx.backend().lastRequest("/v2/list-table-using");
        QCOMPARE(sent->query.queryItemValue("type_order"), QStringLiteral("15"));
        // The printer types travel as list text with a space after the comma. Full decoding makes
        // the comparison independent of percent-encoded brackets and spaces.
        QCOMPARE(sent->query.queryItemValue("printer_type", QUrl::FullyDecoded), QStringLiteral("[2, 4]"));
        QCOMPARE(done.value->printers.size(), printers);
        // The error and the printers exclude each other: three printers come with no error, none
        // with kNoPrinter.
        QCOMPARE(done.value->error, printers ? std::nullopt : std::optional(kNoPrinter));
        if (printers)
            QCOMPARE(done.value->printers.constFirst().name, QStringLiteral("Bếp nóng"));
    }

    // Each row lists the printer types wanted, the addresses that do not answer, the addresses
    // that should be pinged in order, and the printer reported as down.
    void printerBill_data() {
        QTest::addColumn<QList<qint64>>("wanted");
        QTest::addColumn<QStringList>("unreachable");
        QTest::addColumn<QStringList>("pinged");
        QTest::addColumn<std::optional<IpOrderModel>>("down");

        const IpOrderModel kitchen{.ip = "192.168.1.50", .port = 9100, .type = 2, .name = "Bếp nóng"};
        const IpOrderModel bar{.ip = "192.168.1.51", .port = 9100, .type = 4, .name = "Quầy pha chế"};
        QTest::newRow("all answer") << QList<qint64>{2} << QStringList{} << QStringList{"192.168.1.50"}
                                    << std::optional<IpOrderModel>();
        QTest::newRow("kitchen down") << QList<qint64>{2} << QStringList{"192.168.1.50"} << QStringList{"192.168.1.50"}
                                      << std::optional(kitchen);
        // Both printers fail here, but the result has room for one, and the later one wins: the
        // bar at .51, not the kitchen at .50.
        QTest::newRow("the last one down is named")
            << QList<qint64>{2, 4} << QStringList{"192.168.1.50", "192.168.1.51"}
            << QStringList{"192.168.1.50", "192.168.1.51"} << std::optional(bar);
    }

    void printerBill() {
        QFETCH(QList<qint64>, wanted);
        QFETCH(QStringList, unreachable);
        QFETCH(QStringList, pinged);
        QFETCH(std::optional<IpOrderModel>, down);
        // Set before the call, because the pings happen while getPrinterBill runs.
        fx.unreachable = QSet<QString>(unreachable.begin(), unreachable.end());

        const auto done = settle(repository.getPrinterBill(kitchenOrder(), wanted));

        QVERIFY(done.value);
        QCOMPARE(fx.pinged, pinged);
        QCOMPARE(done.value->printers.size(), 3);
        QCOMPARE(done.value->unreachable, down);
        QCOMPARE(done.value->error, std::nullopt);
        // The query asks for types 2 and 4 even in the rows that want only {2}. The wanted list
        // narrows the pings, not the request.
        QCOMPARE(
            fx.backend().lastRequest("/v2/list-table-using")->query.queryItemValue("printer_type", QUrl::FullyDecoded),
            QStringLiteral("[2, 4]"));
    }

    // Checks that getPrinterBill puts its problems into the returned value: first a printer that
    // does not answer, then a refused printer request.
    void printerBillNeverThrows() {
        fx.backend().routeJson("GET", "/v2/list-table-using",
                               R"({"status":200,"data":{"not_use":[],"using":[],"user_using":[],)"
                               R"("ip_order":[{"ip":"10.0.0.9","port":9100,"type":2}]}})");
        fx.unreachable = {QStringLiteral("10.0.0.9")};
        auto done = settle(repository.getPrinterBill(kitchenOrder(), {2}));
        // The reply gives this printer no name, so the expected model leaves name at its default
        // as well.
        QCOMPARE(done.value->unreachable, std::optional(IpOrderModel{.ip = "10.0.0.9", .port = 9100, .type = 2}));

        fx.backend().routeJson("GET", "/v2/list-table-using", R"({"message":"Hết phiên"})", 401);
        done = settle(repository.getPrinterBill(kitchenOrder(), {2}));
        QVERIFY(done.value);
        // The server's message is wrapped in the localised text of the current language, so the
        // expectation is built through S::current() instead of being written out.
        QCOMPARE(done.value->error, std::optional(S::current().printer_check_failed(QStringLiteral("Hết phiên"))));
        {
            // In Vietnamese it reads as staff know it.
            const LanguageScope vietnamese(QStringLiteral("vi"));
            // The braces end the scope object's life right after this comparison, so the
            // Vietnamese setting is confined to it.
            QCOMPARE(S::current().printer_check_failed(QStringLiteral("Hết phiên")),
                     QStringLiteral("Có lỗi khi lấy thông tin máy in\nVui lòng thử lại!\nSự cố: Hết phiên"));
        }
        QVERIFY(done.value->printers.isEmpty());
        // Two calls were made but one report is expected: the refused request is reported, the
        // silent printer is not.
        QCOMPARE(fx.waitForReports(1).size(), 1);
    }

    // A print counts as done only when the reply body is 1 once outer white space is removed. So "
    // 1\n" passes, while "1 ok" and "2" fail with the same fixed text even though no error status
    // is set.
    void printBill_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error");

        const QString notOne = QStringLiteral("in bill order lỗi");
        QTest::newRow("1") << FakeReply{.body = "1"} << true << QString();
        QTest::newRow("1 with white space") << FakeReply{.body = " 1\n"} << true << QString();
        QTest::newRow("2") << FakeReply{.body = "2"} << false << notOne;
        QTest::newRow("a word") << FakeReply{.body = "ok"} << false << notOne;
        QTest::newRow("1 and more") << FakeReply{.body = "1 ok"} << false << notOne;
        QTest::newRow("500") << FakeReply{.status = 500, .body = R"({"message":"Máy in lỗi"})"} << false
                             << QStringLiteral("Máy in lỗi");
    }

    // Failed prints also come back as a value, with result false and an error text, so done.value
    // is checked in every row. The request is the same whatever the reply, which is why its checks
    // do not depend on the row.
    void printBill() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, result);
        QFETCH(QString, error);
        fx.backend().route("POST", "/v2/print-in-bill-order", reply);
        const IpOrderModel kitchen{.ip = "192.168.1.50", .port = 9100, .type = 2, .name = "Bếp nóng"};

        const auto done = settle(repository.processOrderPrintBill(
            {kitchen}, kitchenOrder(), TicketKind::kitchen, 2,
            PrintBillContent{.products = QList{pho()}, .orderNote = QStringLiteral("Gấp")}));

        QVERIFY(done.value);
        QCOMPARE(done.value->result, result);
        // Turns a missing error into an empty string, which is how the successful rows describe
        // it.
        QCOMPARE(done.value->error.value_or(QString()), error);
        const Json sent = parseJson(fx.backend().lastRequest("/v2/print-in-bill-order")->body);
        QCOMPARE(toQString(sent["order"]["code"].get<std::string>()), kitchenOrder().misc);
        QCOMPARE(sent["order"]["order_time"].get<qint64>(), 2);
        QCOMPARE(toQString(sent["order"]["table_name"].get<std::string>()), QStringLiteral("Bàn 1"));
        // Compares serialised text, so the key order of the printer and line objects is part of
        // the check.
        QCOMPARE(toQString(sent["infoPrint"].dump()),
                 QStringLiteral(R"([{"ip":"192.168.1.50","port":9100,"type":2,"name":"Bếp nóng"}])"));
        // The price stays the text "65000" while count and tax are numbers; count comes from
        // numberSelecting and note from noteForProcessOrder.
        QCOMPARE(toQString(sent["orderLineItems"].dump()),
                 QStringLiteral(R"([{"id":101,"name":"Phở bò tái","price":"65000","dollarSign":"vnđ","count":2,)"
                                R"("unit":"bát","printer_type":2,"tax":8,"note":"Ít hành"}])"));
        QCOMPARE(sent["restaurant"]["id"].get<qint64>(), 12);
        // The payment server's password goes to the back end, never into a report.
        QCOMPARE(sent["restaurant"]["redis_production"]["password"], Json("redis-secret"));
        if (!result) {
            const QString report = fx.waitForReports(1).value(0);
            QVERIFY(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(AppLogAction::processOrderBill)));
            QVERIFY(!report.contains(QStringLiteral("redis-secret")));
        }
    }

    // Parts that were not given have to be sent as null, not as an empty list, an empty string or
    // zero. The second half checks a failed ping, which gives a value with result false.
    void cancelTicketWithoutLinesAndUnreachableServer() {
        auto done = settle(repository.processOrderPrintBill({}, kitchenOrder(), TicketKind::cancellation, std::nullopt,
                                                            PrintBillContent{.contentCancelOrder = "Hết món"}));
        QVERIFY(done.value->result);
        const Json sent = parseJson(fx.backend().lastRequest("/v2/print-in-bill-order")->body);
        QVERIFY(sent["orderLineItems"].is_null());
        QVERIFY(sent["description"].is_null());
        QCOMPARE(sent["content_cancel_order"].get<std::string>(), std::string("Hết món"));
        QVERIFY(sent["order"]["order_time"].is_null());

        // Makes the ping fail. The error text then comes from the ping check, as there is no
        // server message to show.
        fx.serverAnswers = false;
        done = settle(
            repository.processOrderPrintBill({}, kitchenOrder(), TicketKind::cancellation, 1, PrintBillContent{}));
        QVERIFY(done.value);
        QVERIFY(!done.value->result);
        QCOMPARE(done.value->error, QStringLiteral("SocketException: UNABLE_TO_PING_THE_SERVER"));
        // The ticket kind picks the reported action: a cancellation is logged as cancelDishBill,
        // while the kitchen ticket in printBill is logged as processOrderBill.
        QVERIFY(fx.waitForReports(1).value(0).startsWith(QStringLiteral("*🐛 ") +
                                                         appLogActionDisplayName(AppLogAction::cancelDishBill)));
    }

    // The single argument fills both id fields, and confirm is sent as false. The second call
    // checks that the server's message on a 400 becomes the failure text.
    void recallCancelSendsBothIds() {
        QVERIFY(settle(repository.confirmRecallCancel(88)).value);
        QCOMPARE(fx.lastBody("/v1/confirm-cancel-line-item"),
                 QStringLiteral(R"({"line_item_id":88,"cancel_line_item_id":88,"confirm":false})"));

        fx.backend().routeJson("POST", "/v1/confirm-cancel-line-item", R"({"message":"Đã huỷ xong"})", 400);
        QCOMPARE(appExceptionText(settle(repository.confirmRecallCancel(88)).failure), QStringLiteral("Đã huỷ xong"));
    }
};

// The moc include that follows has to stay, because a Q_OBJECT class defined in a source file
// needs its generated code compiled in the same unit.
ZANTHOR_TEST(TestOrderKitchen)
#include "tst_order_kitchen.moc"
