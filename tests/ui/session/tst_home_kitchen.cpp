/*
 * Drives CartSelection::sendToKitchen against a fake back end and checks the requests, the printed
 * tickets, the stored selection and the session events it leaves. A send first looks up and pings
 * the printers when a ticket is due, then posts the order, then asks for the ticket, putting a
 * question to the waiter before another print attempt. Tests store the lines, shape the back end's
 * replies, run the send and compare what was recorded in m_prompts, m_reports and m_events. The
 * last tests hold a question open to see how a second send or a reselection overlaps with the
 * first.
 */
#include "home_fixture.h"
#include "support/gate.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"

#include <QCoro/QCoroSignal>

using namespace zanthor::test;

// QTest keeps column values through QMetaType; the data functions below use lists of ProductModel,
// and OperationFailure itself, as columns.
Q_DECLARE_METATYPE(ProductModel)
Q_DECLARE_METATYPE(OperationFailure)

namespace {

const QString kLocked = QStringLiteral("Đơn bàn đã bị khoá thao tác do đang mở phiếu thanh toán!");
const QString kNoPrinter = QStringLiteral(
    "Không nhận diện được thông tin máy in đơn bàn\nKIỂM TRA CÁC NGUYÊN NHÂN:\n- Đơn bàn đã được thanh toán\n"
    "- Đơn bàn đã bị thay đổi (Chuyển bàn, cập nhật đơn bàn)\nVui lòng kiểm tra và chọn lại đơn bàn thao tác!");
const QString kKitchenHost = QStringLiteral("192.168.1.50");
const QString kBarHost = QStringLiteral("192.168.1.51");
// A failed print is told by the body alone: "0" here against "1" for a printed ticket, with no
// status set on either reply.
const FakeReply kNotPrinted{.body = "0", .contentType = "text/plain"};

// Printer type 2 matches the kitchen printer in the failure rows below. The note holds quotes and
// a backslash, which a JSON body has to escape.
ProductModel pho() {
    ProductModel product;
    product.id = 101;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = 2;
    product.unit = QStringLiteral("bát");
    product.printerType = 2;
    product.tax = Json(8);
    product.noteForProcessOrder = QStringLiteral("Ít hành, \"không\" mì \\ ớt");
    return product;
}

// Printer type 4 matches the bar printer, so this is the one line of the three that counts as a
// bar line. Its discount price, 30000, is above its unit price, 25000.
ProductModel coffee() {
    ProductModel product;
    product.id = 205;
    product.name = QStringLiteral("Cà phê sữa đá");
    product.unitPrice = QStringLiteral("25000");
    product.discountPrice = QStringLiteral("30000");
    product.numberSelecting = 1;
    product.unit = QStringLiteral("cốc");
    product.printerType = 4;
    product.tax = Json(10);
    return product;
}

// No printer type and a price that is no number.
ProductModel water() {
    ProductModel product;
    product.id = 310;
    product.name = QStringLiteral("Nước lọc");
    product.unitPrice = QStringLiteral("miễn phí");
    product.numberSelecting = 3;
    product.unit = QStringLiteral("chai");
    product.tax = Json(0);
    return product;
}

OrderModel order15() {
    OrderModel order = orderNamed(15, QStringLiteral("Bàn 1"));
    order.misc = QStringLiteral("{\"order_code\":\"HK-0015\"}");
    return order;
}

// Trimming drops the newline at the end of a golden file. The request body it is compared with is
// not trimmed here.
QString golden(const QString& name) {
    return QString::fromUtf8(fixture(QStringLiteral("golden/") + name).trimmed());
}

// The ticket body without the restaurant record, which carries the fake back end's address.
QString ticketBody(const RecordedRequest& request) {
    // The body is parsed and dumped again, so the golden ticket has to follow the layout of
    // dumpJson rather than the bytes as they were sent.
    Json body = parseJson(request.body);
    body.erase("restaurant");
    return dumpJson(body);
}

// Gives the product ids in stored order. An order without an entry and an entry without products
// both give an empty list, so callers cannot tell the two apart.
QList<qint64> storedSelection(qint64 orderId) {
    QList<qint64> ids;
    for (const auto& entry : LocalStorage::getProductsSelecting()) {
        if (entry.orderId != orderId)
            continue;
        for (const ProductModel& product : entry.products)
            ids << product.id;
    }
    return ids;
}

} // namespace

// Holds a "try printing again" question open until the test lets the waiter answer it.
// Sending the selection of the selected order to the kitchen, with and without the kitchen display, and the
// tickets the back end prints for it.
class HomeKitchenTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    CartSelection& cart() { return *m_fixture.cart; }
    FakeBackend& backend() { return m_fixture.backend(); }
    QList<ErrorLogModel> m_reports;
    QList<PrintRetryPrompt> m_prompts;
    QList<HomeEvent> m_events;
    Subscription m_following;
    std::shared_ptr<RedisRealtimeNotifier> m_realtime;

    // Answers each question at once.
    PrintRetryAsk waiter() {
        // The co_return makes this lambda a coroutine. It ends without suspending, so the send can
        // go on to its next print attempt once the prompt is recorded.
        return [this](PrintRetryPrompt prompt) -> QCoro::Task<void> {
            m_prompts << prompt;
            co_return;
        };
    }

    // Leaves each question open until the gate opens.
    PrintRetryAsk slowWaiter(Gate& gate) {
        // The prompt is recorded before the wait, so a test can tell from m_prompts that the send
        // has stopped at the question. The gate is held by reference and must outlive the send.
        return [this, &gate](PrintRetryPrompt prompt) -> QCoro::Task<void> {
            m_prompts << prompt;
            auto opening = qCoro(&gate, &Gate::opened);
            co_await std::move(opening);
        };
    }

    // Stores the lines under order 15, the order init() selects, passing the note and quantity of
    // the product as the separate arguments the store takes.
    void storeSelection(const QList<ProductModel>& products) {
        for (const ProductModel& product : products)
            LocalStorage::updateProductsSelecting(15, product, product.noteForProcessOrder, product.numberSelecting);
    }

    // Takes the sample login and changes just the two settings that decide which lines get a
    // ticket. Call it before the send.
    void useKitchenDisplay(bool on, qint64 areaStatus) {
        LoginResponse login = sampleLogin(backend());
        login.restaurant->posStatus = on;
        login.restaurant->areaStatus = areaStatus;
        m_fixture.storeLogin(login);
    }

    // The print attempts fail `failures` times, then print.
    void failPrints(int failures) {
        // The handler runs after this function has returned, so the counter lives on the heap and
        // is shared with it. With failures = 1 the first request sees 0 < 1 and fails, the second
        // sees 1 < 1 and prints.
        auto count = std::make_shared<int>(0);
        backend().route("POST", kPrintPath, [count, failures](const RecordedRequest&) {
            return (*count)++ < failures ? kNotPrinted : FakeReply{.body = "1", .contentType = "text/plain"};
        });
    }

    // Waits for the send to end and falls back to the waiter who answers at once. The products are
    // only handed to the send, not stored; a test that checks the stored lines calls
    // storeSelection() first.
    Settled<std::optional<OperationFailure>> send(const QList<ProductModel>& products, PrintRetryAsk ask = {}) {
        return settle(failureOf(cart().sendToKitchen(ask ? ask : waiter(), QStringLiteral("Gọi nhanh"), products)));
    }

private Q_SLOTS:
    void init() {
        // Made before the fixture, whose override hands out this same instance; a test can then
        // emit eventReceived on the notifier the session listens to.
        m_realtime = std::make_shared<RedisRealtimeNotifier>([] { return RedisRealtimeNotifier::Endpoint{}; });
        m_fixture.init({override(orderRepositoryProvider,
                                 [this](Ref&) -> std::shared_ptr<OrderRepository> {
                                     // The repository implementation runs on the fixture's client,
                                     // so its requests reach the fake back end, where the tests
                                     // count and compare them.
                                     return std::make_shared<OrderRepositoryImpl>(
                                         m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
                                 }),
                        override(printRetryEngineProvider,
                                 [this](Ref& ref) {
                                     // Reports of the retry engine are collected in m_reports
                                     // instead of being sent on.
                                     return std::make_shared<PrintRetryEngine>(
                                         ref.read(orderRepositoryProvider),
                                         [this](ErrorLogModel record) { m_reports << record; });
                                 }),
                        override(redisRealtimeProvider, [this](Ref&) { return m_realtime; })});
        m_reports.clear();
        m_prompts.clear();
        m_events.clear();
        m_following = sessionEvents().listen(&SessionEventState::event, [this](HomeEvent event) { m_events << event; });
        selection().changeOrderSelect(order15());
        // Drops whatever events the selection of the order raised, so that the tests compare just
        // those that follow.
        m_events.clear();
    }
    void cleanup() {
        // The subscription comes from the fixture's session events and its callback writes to
        // m_events, so it ends before the fixture is taken down. The notifier goes last because
        // the override refers to it.
        m_following.cancel();
        m_fixture.cleanup();
        m_realtime.reset();
    }

    void bothRoadsSendEverythingAndPrintTheirLines_data() {
        QTest::addColumn<bool>("kitchenDisplay");
        QTest::addColumn<qint64>("areaStatus");
        QTest::addColumn<QList<ProductModel>>("products");
        QTest::addColumn<QStringList>("pinged");
        QTest::addColumn<QString>("sendGolden");
        QTest::addColumn<QString>("ticketGolden");

        const QList<ProductModel> all{pho(), coffee(), water()};
        const QStringList both{kKitchenHost, kBarHost};
        QTest::newRow("without display: every line, every printer type")
            << false << qint64(0) << all << both << "kitchen_send.txt"
            << "kitchen_ticket_all.txt";
        // Same expectations as the row above with a different area status: 2 would narrow the
        // ticket to the bar lines if the display were on.
        QTest::newRow("without display the area status is ignored")
            << false << qint64(2) << all << both << "kitchen_send.txt"
            << "kitchen_ticket_all.txt";
        QTest::newRow("display, area 0: no check, no ticket")
            << true << qint64(0) << all << QStringList{} << "kitchen_send.txt" << QString();
        QTest::newRow("display, area 3: every line, the types that occur")
            << true << qint64(3) << all << both << "kitchen_send.txt"
            << "kitchen_ticket_all.txt";
        // Of the three products only the coffee has printer type 4, so the bar printer alone is
        // pinged and the ticket is the bar's.
        QTest::newRow("display, area 2: the bar lines")
            << true << qint64(2) << all << QStringList{kBarHost} << "kitchen_send.txt"
            << "kitchen_ticket_bar.txt";
        QTest::newRow("display, another area: the kitchen lines")
            << true << qint64(1) << all << QStringList{kKitchenHost} << "kitchen_send.txt"
            << "kitchen_ticket_kitchen.txt";
        // Pho has type 2 and water has none, so nothing is left for a bar ticket. The order is
        // still sent, without a printer lookup.
        QTest::newRow("display, area 2 without a bar line: no check, no ticket")
            << true << qint64(2) << QList<ProductModel>{pho(), water()} << QStringList{} << "kitchen_send_no_bar.txt"
            << QString();
    }
    void bothRoadsSendEverythingAndPrintTheirLines() {
        QFETCH(bool, kitchenDisplay);
        QFETCH(qint64, areaStatus);
        QFETCH(QList<ProductModel>, products);
        QFETCH(QStringList, pinged);
        QFETCH(QString, sendGolden);
        QFETCH(QString, ticketGolden);
        useKitchenDisplay(kitchenDisplay, areaStatus);
        storeSelection(products);

        const auto done = send(products);

        // QVERIFY leaves the test when the send has not settled, which keeps the next line from
        // reading an unset value.
        QVERIFY(done.value);
        QCOMPARE(*done.value, std::optional<OperationFailure>());
        QCOMPARE(m_fixture.pinged, pinged);
        // The order's printers are read from this path, and just when a ticket is due: one lookup
        // with a ticket, none without.
        QCOMPARE(backend().requestsTo(kOrdersPath).size(), ticketGolden.isEmpty() ? 0 : 1);
        // The area status narrows the ticket, not the send: rows with the same products expect the
        // same body here, whichever printers they use.
        QCOMPARE(m_fixture.lastBody(kConfirmPath), golden(sendGolden));
        const auto tickets = backend().requestsTo(kPrintPath);
        QCOMPARE(tickets.size(), ticketGolden.isEmpty() ? 0 : 1);
        if (!ticketGolden.isEmpty())
            QCOMPARE(ticketBody(tickets.constFirst()), golden(ticketGolden));
        QCOMPARE(storedSelection(15), QList<qint64>{});
        QCOMPARE(m_events, (QList<HomeEvent>{HomeEvent::processOrder, HomeEvent::normal}));
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(m_reports.isEmpty());
    }

    void failuresBeforeTheSendKeepTheSelection_data() {
        QTest::addColumn<QStringList>("unreachable");
        QTest::addColumn<QByteArray>("printersReply");
        QTest::addColumn<FakeReply>("sendReply");
        QTest::addColumn<OperationFailure>("failure");
        QTest::addColumn<int>("sends");

        const QByteArray samplePrinters("restaurant/list_table_using.json");
        const FakeReply sent = FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})");
        const IpOrderModel kitchen{.ip = kKitchenHost, .port = 9100, .type = 2, .name = QStringLiteral("Bếp nóng")};
        const IpOrderModel bar{.ip = kBarHost, .port = 9100, .type = 4, .name = QStringLiteral("Quầy pha chế")};
        // An unreachable printer stops the operation before the order is posted, hence 0 sends.
        QTest::newRow("kitchen printer down") << QStringList{kKitchenHost} << samplePrinters << sent
                                              << OperationFailure{.unreachablePrinter = kitchen} << 0;
        // The check does not stop at the first printer that is down: with kitchen and bar both
        // unreachable, the bar is the one reported.
        QTest::newRow("both down: the later one is named") << QStringList{kKitchenHost, kBarHost} << samplePrinters
                                                           << sent << OperationFailure{.unreachablePrinter = bar} << 0;
        QTest::newRow("no printers for the order")
            << QStringList{} << QByteArray(R"({"status":200,"data":{"not_use":[],"using":[],"user_using":[]}})") << sent
            << OperationFailure{.text = kNoPrinter} << 0;
        // Status 423 is answered with a fixed text, and the server's "locked" is not shown. The
        // next row's status 500 passes the server's message on. Both count one send, because the
        // refusal is the reply to it.
        QTest::newRow("order locked by a payment slip")
            << QStringList{} << samplePrinters << FakeReply{.status = 423, .body = R"({"message":"locked"})"}
            << OperationFailure{.text = kLocked} << 1;
        QTest::newRow("send refused") << QStringList{} << samplePrinters
                                      << FakeReply{.status = 500, .body = R"({"message":"Bếp đóng cửa"})"}
                                      << OperationFailure{.text = QStringLiteral("Bếp đóng cửa")} << 1;
    }
    void failuresBeforeTheSendKeepTheSelection() {
        QFETCH(QStringList, unreachable);
        QFETCH(QByteArray, printersReply);
        QFETCH(FakeReply, sendReply);
        QFETCH(OperationFailure, failure);
        QFETCH(int, sends);
        m_fixture.unreachable = QSet<QString>(unreachable.begin(), unreachable.end());
        backend().routeJson("GET", kOrdersPath, printersReply);
        backend().route("POST", kConfirmPath, sendReply);
        storeSelection({pho(), coffee()});

        const auto done = send({pho(), coffee()});

        QVERIFY(done.value);
        QCOMPARE(*done.value, std::optional(failure));
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), sends);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), 0);
        // Both lines stay stored after a failure, so the waiter can send them again.
        QCOMPARE(storedSelection(15), (QList<qint64>{101, 205}));
        QCOMPARE(m_events, (QList<HomeEvent>{HomeEvent::processOrder, HomeEvent::normal}));
        // The running mark has to be cleared on failure too; left set, it would make the next send
        // be refused.
        QVERIFY(!cart().isSendingToKitchen());
    }

    void aTicketIsAskedForAgainAtMostThreeTimes_data() {
        QTest::addColumn<bool>("kitchenDisplay");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("printed");

        // The report counts the repeats, not the attempts: one failure makes two attempts and is
        // reported as repeat 1.
        QTest::newRow("second attempt prints") << false << 1 << 2 << QStringLiteral("Lần thứ 1 - true") << true;
        QTest::newRow("fourth attempt prints") << false << 3 << 4 << QStringLiteral("Lần thứ 3 - true") << true;
        // Nine failures outlast the limit: the first attempt plus three repeats makes four, and
        // the report ends with repeat 3 and false.
        QTest::newRow("never prints") << false << 9 << 4 << QStringLiteral("Lần thứ 3 - false") << false;
        QTest::newRow("never prints with the display")
            << true << 9 << 4 << QStringLiteral("Lần thứ 3 - false") << false;
    }
    void aTicketIsAskedForAgainAtMostThreeTimes() {
        QFETCH(bool, kitchenDisplay);
        QFETCH(int, failures);
        QFETCH(int, attempts);
        QFETCH(QString, report);
        QFETCH(bool, printed);
        // Area 3 prints the ticket for every line when the display is on; area 0 would print none
        // and leave nothing to retry. With the display off the value has no effect.
        useKitchenDisplay(kitchenDisplay, 3);
        failPrints(failures);
        storeSelection({pho()});

        const auto done = send({pho()});

        const S& s = S::current();
        QVERIFY(done.value);
        // A ticket that never prints is returned as a failure even though the order itself was
        // accepted.
        QCOMPARE(*done.value,
                 printed ? std::nullopt : std::optional(OperationFailure{.text = s.attention_processed_print()}));
        QCOMPARE(backend().requestsTo(kPrintPath).size(), attempts);
        // Repeats ask for the ticket again and do not post the order a second time.
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        // One question comes before each repeated attempt and none before the first, so four
        // attempts mean three prompts.
        QCOMPARE(m_prompts.size(), attempts - 1);
        for (const PrintRetryPrompt& prompt : std::as_const(m_prompts)) {
            QCOMPARE(prompt.title, std::optional(s.attention()));
            QCOMPARE(prompt.message, s.attention_processed_print() + "\n" + s.ex_problem() + ": in bill order lỗi");
            QCOMPARE(prompt.actionTitle, s.try_printing_again());
        }
        // The whole run of repeats gives one report, written with its final outcome, not one per
        // attempt.
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports.constFirst().action, AppLogAction::retryBillProcessOrder);
        QCOMPARE(m_reports.constFirst().errorMessage, std::optional(report));
        QCOMPARE(m_reports.constFirst().order->id, 15);
        // The lines are with the kitchen whatever the ticket did.
        QCOMPARE(storedSelection(15), QList<qint64>{});
        QCOMPARE(m_events, (QList<HomeEvent>{HomeEvent::processOrder, HomeEvent::normal}));
    }

    void withoutASelectedOrderNothingIsSent() {
        selection().changeOrderSelect(std::nullopt);
        // Clears the events raised by dropping the selection, so the check at the end sees just
        // those of the send.
        m_events.clear();
        const auto done = send({pho()});
        QCOMPARE(*done.value, std::optional(OperationFailure{.text = S::current().noOrderSelect()}));
        QCOMPARE(backend().requestCount(), 0);
        QVERIFY(m_events.isEmpty());
    }

    void aSecondSendWhileOneRunsIsRefused() {
        // One failed print is enough to make the first send stop at the waiter's question and stay
        // running.
        failPrints(1);
        storeSelection({pho()});
        Gate gate;
        auto first = failureOf(cart().sendToKitchen(slowWaiter(gate), QStringLiteral("Gọi nhanh"), {pho()}));
        // Once the prompt is there, the order has been posted and the first ticket has failed; the
        // gate must not open before this, as a signal nobody awaits yet is lost.
        QTRY_COMPARE(m_prompts.size(), 1);
        QVERIFY(cart().isSendingToKitchen());

        const auto second = send({pho()});
        QVERIFY(second.value);
        QVERIFY(second.value->has_value());
        // The wording of the refusal is left open; it just has to say something.
        QVERIFY(!second.value->value().text.isEmpty());
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        // The refused send must not end the progress of the one still running.
        QCOMPARE(sessionEvents().state().event, HomeEvent::processOrder);

        gate.open();
        const auto firstDone = settle(std::move(first));
        QCOMPARE(*firstDone.value, std::optional<OperationFailure>());
        QVERIFY(!cart().isSendingToKitchen());
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);

        // Once it has ended, the next send goes.
        storeSelection({coffee()});
        // The print route has used up its one failure, so this send prints at the first attempt
        // and needs no question.
        QCOMPARE(*send({coffee()}).value, std::optional<OperationFailure>());
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 2);
    }

    // A menu change while a ticket question is open reselects the order; each operation ends only the
    // progress it started, so the event ends normal and nothing is left showing.
    void aMenuChangeDuringTheSendEndsWithNothingShowing_data() {
        QTest::addColumn<bool>("reselectOutlastsTheSend");
        QTest::newRow("the reselection ends first") << false;
        QTest::newRow("the send ends first") << true;
    }
    void aMenuChangeDuringTheSendEndsWithNothingShowing() {
        QFETCH(bool, reselectOutlastsTheSend);
        failPrints(1);
        storeSelection({pho()});
        Gate gate;
        auto sending = failureOf(cart().sendToKitchen(slowWaiter(gate), QStringLiteral("Gọi nhanh"), {pho()}));
        QTRY_COMPARE(m_prompts.size(), 1);
        // The send has already read this path for its printers, so the reselection's load is
        // recognised as one request beyond this count.
        const qsizetype ordersLoads = backend().requestsTo(kOrdersPath).size();
        // The held reply keeps the reselection running until releaseHeldReplies(). The route has
        // to be in place before the menu event sets off the load.
        if (reselectOutlastsTheSend)
            backend().route(
                "GET", kOrdersPath,
                FakeReply{.body = fixture(QStringLiteral("restaurant/list_table_using.json")), .held = true});

        Q_EMIT m_realtime->eventReceived({QStringLiteral("misc-update-item-channel"), QStringLiteral("{}")});
        // Checked without waiting: the reselection's progress replaces the send's by the time the
        // emit returns.
        QCOMPARE(sessionEvents().state().event, HomeEvent::loadingChangeOrderCurrent);
        QTRY_COMPARE(backend().requestsTo(kOrdersPath).size(), ordersLoads + 1);

        if (!reselectOutlastsTheSend) {
            // The reselection ends here while the question is still open. The send that ends
            // afterwards adds no second normal, since the progress showing is no longer its own.
            QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
            gate.open();
            QCOMPARE(*settle(std::move(sending)).value, std::optional<OperationFailure>());
            QCOMPARE(m_events, (QList<HomeEvent>{HomeEvent::processOrder, HomeEvent::loadingChangeOrderCurrent,
                                                 HomeEvent::normal}));
        } else {
            gate.open();
            QCOMPARE(*settle(std::move(sending)).value, std::optional<OperationFailure>());
            // The reselection still runs: its progress stays until it ends.
            QCOMPARE(sessionEvents().state().event, HomeEvent::loadingChangeOrderCurrent);
            backend().releaseHeldReplies();
            QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
            // Three events in either order of ending: here the single normal comes from the
            // reselection, and the send that ended earlier raised none.
            QCOMPARE(m_events, (QList<HomeEvent>{HomeEvent::processOrder, HomeEvent::loadingChangeOrderCurrent,
                                                 HomeEvent::normal}));
        }
        // The reselection has to come back to the same order, not leave the waiter without one.
        QCOMPARE(selection().state().orderSelect->id, 15);
    }
};

ZANTHOR_TEST(HomeKitchenTest)
#include "tst_home_kitchen.moc"
