/*
 * Drives the online-orders notifier through its public calls and checks the state it publishes,
 * together with the requests that reached the fake back end. A test usually sets the replies,
 * loads the two sample orders, acts, and then compares events, message, ticks and recorded
 * requests. Replies have to be routed before the call that needs them, and recorded requests are
 * cleared just before a step whose traffic is counted. Time-dependent steps move the fixture's
 * manual clock, so no test waits for real delays.
 */
#include "order_to_online_fixture.h"
#include "support/fake_printer.h"
#include "support/test_registry.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"

using namespace zanthor::test;

Q_DECLARE_METATYPE(OrderToOnlineEvent)

namespace {

// Stands for "no order" in the data rows and equals what selectedId() gives when nothing is
// selected.
constexpr qint64 kNone = -1;

QList<qint64> itemIds(const QList<RequestOrderItemModel>& items) {
    QList<qint64> ids;
    for (const RequestOrderItemModel& item : items)
        ids << item.id.json().get<qint64>();
    return ids;
}

// Two requests of order 15: r1 with dishes 1 (cashier note "ít cay") and 2, r2 with dishes 3 and 4; and r9
// of order 16.
Json twoRequestOrders() {
    return Json::array(
        {onlineOrder(15, kWaiter,
                     Json::array({request(QStringLiteral("r1"), 0, Json::array({dish(1, "A", "ít cay"), dish(2, "B")})),
                                  request(QStringLiteral("r2"), 0, Json::array({dish(3, "C"), dish(4, "D")}))})),
         onlineOrder(16, kWaiter, Json::array({request(QStringLiteral("r9"), 0, Json::array({dish(9, "Z")}))}))});
}

NotificationModel notice(qint64 orderId, const QString& title, std::optional<DateTime> at) {
    return NotificationModel{
        .title = title, .body = title + QStringLiteral(" body"), .datetime = at, .orderId = orderId};
}

} // namespace

// The online-orders notifier against the fake back end: the order list and its selection, ticking dishes,
// decisions with the lock check, order changes, notices, chat, printers and the QR slip.
class OrderToOnlineNotifierTest : public QObject {
    Q_OBJECT
private:
    // One fixture object serves the whole class, but init() and cleanup() run around every data
    // row, so each row gets a new notifier, clock and notification box.
    OrderToOnlineFixture m_fixture;
    OrderToOnlinePageNotifier& notifier() { return *m_fixture.notifier; }
    // This is the live state. To plant a value, a test copies it, changes the copy and hands that
    // to setState().
    const OrderToOnlineState& state() { return m_fixture.notifier->state(); }

    // The reference points into the notifier's current state, so look the request up again after a
    // step that may replace that state. An unknown id ends the whole run through qFatal, as there
    // is nothing to return.
    const RequestOrderModel& requestNamed(const QString& id) {
        for (const O2OOrderModel& online : state().datas)
            for (const RequestOrderModel& request : online.items)
                if (request.id.json() == Json(id.toStdString()))
                    return request;
        qFatal("no request %s", qPrintable(id));
    }
    // Loads the two orders and waits for the chat that the load starts.
    void loadTwoRequestOrders(qint64 select = 15) {
        // Both routes are set before the load, because the load itself goes on to ask for the chat
        // of the selected order.
        m_fixture.serveOnline(twoRequestOrders());
        m_fixture.serveChat(select);
        QVERIFY(settle(notifier().getOrderToOnline(select)).done);
        QCOMPARE(m_fixture.selectedId(), select);
        // The chat may arrive after the load has ended. Waiting for its two messages keeps that
        // request from turning up later, in the counts of a test that has cleared the recorded
        // requests.
        QTRY_COMPARE(state().chatMessages.size(), 2);
    }

private Q_SLOTS:
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void theOrderListAndTheSelection_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<QList<qint64>>("orders");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<qint64>("selected");

        // Orders 15, 16 and 17 hold 1, 3 and 1 waiting requests. Sorted by that count 16 comes
        // first, and the tie between 15 and 17 keeps the order of the reply.
        const QByteArray three =
            onlineReply(Json::array({onlineOrder(15, kWaiter, waiting(1)), onlineOrder(16, kWaiter, waiting(3)),
                                     onlineOrder(17, kWaiter, waiting(1))}));
        QTest::newRow("most pending first, ties in reply order, first selected")
            << three << kNone << kNone << QList<qint64>{16, 15, 17} << QList<qint64>{3, 1, 1} << qint64(16);
        QTest::newRow("the asked order") << three << qint64(17) << kNone << QList<qint64>{16, 15, 17}
                                         << QList<qint64>{3, 1, 1} << qint64(17);
        QTest::newRow("an unlisted asked order keeps the previous one")
            << three << qint64(99) << qint64(15) << QList<qint64>{16, 15, 17} << QList<qint64>{3, 1, 1} << qint64(15);
        QTest::newRow("a previous order that left gives the first")
            << three << qint64(99) << qint64(18) << QList<qint64>{16, 15, 17} << QList<qint64>{3, 1, 1} << qint64(16);
        // Order 15 appears once for this waiter with 1 request and once for waiter 40 with 2,
        // which gives 3. Order 16 belongs to waiter 40 alone, so it is not listed, in spite of its
        // 4 requests.
        QTest::newRow("another waiter's order is left out but its requests count")
            << onlineReply(Json::array({onlineOrder(15, kWaiter, waiting(1)), onlineOrder(16, 40, waiting(4)),
                                        onlineOrder(15, 40, waiting(2))}))
            << kNone << kNone << QList<qint64>{15} << QList<qint64>{3} << qint64(15);
        QTest::newRow("the same order twice is listed once with both counts")
            << onlineReply(Json::array({onlineOrder(15, kWaiter, waiting(1)), onlineOrder(16, kWaiter, waiting(1)),
                                        onlineOrder(15, kWaiter, waiting(1))}))
            << kNone << kNone << QList<qint64>{15, 16} << QList<qint64>{2, 1} << qint64(15);
        // Request a has status 1, c has status 2 and e has no dishes, so none of them counts. Only
        // f is left: its status 5 is neither accepted nor cancelled, which makes the count 1.
        QTest::newRow("accepted, cancelled and empty requests do not count; other codes wait")
            << onlineReply(Json::array(
                   {onlineOrder(15, kWaiter,
                                Json::array({request(QStringLiteral("a"), 1, Json::array({dish(1, "A")})),
                                             request(QStringLiteral("c"), 2, Json::array({dish(2, "B")})),
                                             request(QStringLiteral("e"), 0, Json::array()),
                                             request(QStringLiteral("f"), 5, Json::array({dish(3, "C")}))}))}))
            << kNone << kNone << QList<qint64>{15} << QList<qint64>{1} << qint64(15);
        // Order 15 is both asked for and selected before, yet the selection is cleared, because no
        // order of this waiter is left to fall back on.
        QTest::newRow("no order of this waiter")
            << onlineReply(Json::array({onlineOrder(15, 40, waiting(1))})) << qint64(15) << qint64(15)
            << QList<qint64>{} << QList<qint64>{} << kNone;
    }
    void theOrderListAndTheSelection() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, asked);
        QFETCH(qint64, previous);
        QFETCH(QList<qint64>, orders);
        QFETCH(QList<qint64>, counts);
        QFETCH(qint64, selected);
        // The earlier selection is planted straight into the state, so it can also be an order
        // that the reply does not hold, such as 18.
        if (previous != kNone) {
            auto next = state();
            OrderModel order;
            order.id = previous;
            order.name = QString::number(previous);
            next.selectedOrder = order;
            notifier().setState(next);
        }
        m_fixture.backend().routeJson("GET", kOnlinePath, reply);

        QVERIFY(settle(notifier().getOrderToOnline(asked == kNone ? std::nullopt : std::optional<qint64>(asked))).done);

        QCOMPARE(m_fixture.orderIds(), orders);
        QList<qint64> shownCounts;
        for (const auto& entry : state().orders.entries())
            shownCounts << entry.second;
        QCOMPARE(shownCounts, counts);
        QCOMPARE(m_fixture.selectedId(), selected);
        // The raw list keeps each entry of the reply, including repeated orders and those of other
        // waiters. In the row with waiter 40's orders it has 3 entries while a single order is
        // listed.
        QCOMPARE(state().datas.size(), qsizetype(parseJson(QString::fromUtf8(reply))["data"].size()));
        QVERIFY(!state().showErrorRefreshO2O);
        // The planted selection has only an id and a name. Finding the code and the QR link here
        // shows that a kept selection is filled again from the reply.
        if (selected != kNone) {
            const OrderModel& order = *state().selectedOrder;
            QCOMPARE(order.name, QString::number(selected));
            QCOMPARE(order.orderCode, QStringLiteral("HK-00%1").arg(selected));
            QCOMPARE(order.qrO2O, QList<QString>{QStringLiteral("https://order.example/qr/%1").arg(selected)});
        }
    }

    void aFailedReloadKeepsTheListAndRaisesTheBanner() {
        loadTwoRequestOrders();
        const auto before = state().orders;
        m_fixture.backend().routeJson("GET", kOnlinePath, QByteArray("{\"message\":\"Máy chủ bận\"}"), 500);
        const auto reload = settle(notifier().getOrderToOnline());
        QVERIFY(reload.done);
        // A direct reload hands the failure to its caller and raises the banner, while init()
        // below turns the same failure into an error event with the server's message.
        QVERIFY(reload.failure);
        QVERIFY(state().showErrorRefreshO2O);
        QCOMPARE(state().orders, before);

        // Listening starts after the direct reload, so the list holds the events of init() alone.
        QList<OrderToOnlineEvent> events;
        const Subscription following =
            notifier().listen(&OrderToOnlineState::event, [&](OrderToOnlineEvent event) { events << event; });
        QVERIFY(settle(notifier().init()).done);
        QCOMPARE(events, (QList<OrderToOnlineEvent>{OrderToOnlineEvent::loading, OrderToOnlineEvent::error}));
        QCOMPARE(state().message, QStringLiteral("Máy chủ bận"));

        // The same notifier has to recover: one good load takes the banner down again.
        m_fixture.serveOnline(twoRequestOrders());
        QVERIFY(settle(notifier().init()).done);
        QCOMPARE(state().event, OrderToOnlineEvent::success);
        QVERIFY(!state().showErrorRefreshO2O);
    }

    void tickingDishes_data() {
        // A step is "tick <request> <dish id>", which toggles one dish, or "all <request> <flag>",
        // which calls selectAll() with that flag. An empty request column means that no request is
        // chosen at the end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QList<qint64>>("ticked");
        QTest::addColumn<QStringList>("cashierNotes");
        QTest::newRow("a first dish is ticked as it is")
            << QStringList{"tick r1 1"} << "r1" << QList<qint64>{1} << QStringList{"ít cay"};
        // Dish 1 carries the note "ít cay", which survives only when the dish is the first one
        // ticked. Ticked second, it ends with an empty note, and the list keeps the order of
        // ticking: 2, then 1.
        QTest::newRow("a further dish loses its cashier note")
            << QStringList{"tick r1 2", "tick r1 1"} << "r1" << QList<qint64>{2, 1} << QStringList{"", ""};
        QTest::newRow("unticking the last dish clears the request")
            << QStringList{"tick r1 1", "tick r1 1"} << "" << QList<qint64>{} << QStringList{};
        QTest::newRow("a dish of another request replaces the ticks")
            << QStringList{"tick r1 1", "tick r1 2", "tick r2 3"} << "r2" << QList<qint64>{3} << QStringList{""};
        // The ticks belong to r1 when r2 is selected with the flag false. There is nothing of r2
        // to untick, so its dishes 3 and 4 are both ticked.
        QTest::newRow("select all of another request ticks all, whatever the flag")
            << QStringList{"tick r1 2", "all r2 false"} << "r2" << QList<qint64>{3, 4} << QStringList{"", ""};
        QTest::newRow("select all adds only the dishes not yet ticked")
            << QStringList{"tick r1 2", "all r1 true"} << "r1" << QList<qint64>{2, 1} << QStringList{"", ""};
        QTest::newRow("unselect all clears the request")
            << QStringList{"all r1 true", "all r1 false"} << "" << QList<qint64>{} << QStringList{};
    }
    void tickingDishes() {
        QFETCH(QStringList, steps);
        QFETCH(QString, request);
        QFETCH(QList<qint64>, ticked);
        QFETCH(QStringList, cashierNotes);
        loadTwoRequestOrders();
        for (const QString& step : steps) {
            const QStringList parts = step.split(QLatin1Char(' '));
            // Looked up again on each step, since the step before may have replaced the state that
            // the reference points into.
            const RequestOrderModel& chosen = requestNamed(parts[1]);
            if (parts[0] == QLatin1String("tick")) {
                // Dish ids are numbers in the JSON, so the text from the step is converted first;
                // the string "1" would not equal the number 1.
                const auto item = std::find_if(chosen.listItem.begin(), chosen.listItem.end(), [&](const auto& dish) {
                    return dish.id.json() == Json(parts[2].toLongLong());
                });
                notifier().onSelectRequestOrderItem(chosen, *item);
            } else {
                notifier().selectAll(chosen, parts[2] == QLatin1String("true"));
            }
        }
        QCOMPARE(state().requestOrderId.has_value(), !request.isEmpty());
        if (!request.isEmpty())
            QCOMPARE(*state().requestOrderId, JsonValue(Json(request.toStdString())));
        QCOMPARE(itemIds(state().orderItems), ticked);
        QStringList notes;
        for (const RequestOrderItemModel& item : state().orderItems)
            notes << item.noteRestaurant;
        QCOMPARE(notes, cashierNotes);
    }

    void switchingOrdersKeepsTheTicks() {
        loadTwoRequestOrders();
        notifier().onSelectRequestOrderItem(requestNamed("r1"), requestNamed("r1").listItem.first());
        // A copy, so the order passed to changeOrder() does not depend on the state which that
        // call changes.
        const OrderModel other = state().orders.find(16).value();
        QVERIFY(settle(notifier().changeOrder(other)).done);
        QCOMPARE(m_fixture.selectedId(), 16);
        // The ticks still belong to r1 of order 15 while order 16 is selected. A decision taken in
        // that position is refused, as aDecisionNeedsTicksOfTheSelectedOrder checks.
        QCOMPARE(itemIds(state().orderItems), QList<qint64>{1});
        QCOMPARE(state().requestOrderId, std::optional<JsonValue>(JsonValue(Json("r1"))));
    }

    void decisions_data() {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<int>("lockStatus");
        QTest::addColumn<int>("decisionStatus");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("ticksKept");
        // The expected text is put together from the current language's strings, so the row holds
        // in whichever language the test runs.
        const S& s = S::current();
        const QString lockText = s.temporarily_locked_order() + "\n" + s.msg_check_other_devices_using_the_same_order();
        QTest::newRow("accepted") << "accept" << 200 << 200 << "" << true << false << false;
        QTest::newRow("cancelled") << "cancel" << 200 << 200 << "" << true << false << false;
        // Both 423 and 500 on the lock check stop the decision before it is sent, but only 423
        // marks the order as locked. In the last row the lock check passes and the decision itself
        // fails, so one request is recorded although the ticks stay.
        QTest::newRow("locked order") << "accept" << 423 << 200 << lockText << false << true << true;
        QTest::newRow("lock check fails") << "cancel" << 500 << 200 << "Lỗi khoá" << false << false << true;
        QTest::newRow("decision refused") << "accept" << 200 << 400 << "Lỗi duyệt" << true << false << true;
    }
    void decisions() {
        QFETCH(QString, decision);
        QFETCH(int, lockStatus);
        QFETCH(int, decisionStatus);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        QFETCH(bool, locked);
        QFETCH(bool, ticksKept);
        loadTwoRequestOrders();
        // Both replies carry a message whatever their status. The rows with 200 thus also show
        // that the message of a good reply is not displayed, and the 423 row that the app's own
        // lock text replaces the server's.
        m_fixture.backend().routeJson("GET", kLockPath, QByteArray("{\"message\":\"Lỗi khoá\"}"), lockStatus);
        m_fixture.backend().routeJson("POST", kDecisionPath, QByteArray("{\"message\":\"Lỗi duyệt\"}"), decisionStatus);
        notifier().selectAll(requestNamed("r2"), true);
        // Listening starts after the ticking, so that only the events of the decision are
        // collected. Exactly two are expected: loading, then the outcome.
        QList<OrderToOnlineEvent> events;
        const Subscription following =
            notifier().listen(&OrderToOnlineState::event, [&](OrderToOnlineEvent event) { events << event; });

        const bool accept = decision == QLatin1String("accept");
        QVERIFY(settle(accept ? notifier().acceptRequest(QString()) : notifier().cancelRequest("Hết món")).done);

        const bool failed = !message.isEmpty();
        QCOMPARE(events, (QList<OrderToOnlineEvent>{OrderToOnlineEvent::loading,
                                                    failed ? OrderToOnlineEvent::error : OrderToOnlineEvent::success}));
        QCOMPARE(state().message, message);
        QCOMPARE(state().beingLocked, locked);
        QCOMPARE(itemIds(state().orderItems), ticksKept ? (QList<qint64>{3, 4}) : QList<qint64>());
        // The request id stays even when success has emptied the ticks. This differs from
        // unticking the last dish by hand, which clears the id too.
        QCOMPARE(state().requestOrderId, std::optional<JsonValue>(JsonValue(Json("r2"))));
        const auto decisions = m_fixture.backend().requestsTo(kDecisionPath);
        QCOMPARE(decisions.size(), sent ? 1 : 0);
        // With nothing sent there is no recorded body to read, and first() must not be called on
        // an empty list.
        if (!sent)
            return;
        const Json body = parseJson(QString::fromUtf8(decisions.first().body));
        QCOMPARE(body["item_order_id"], Json("r2"));
        // Accepting sends status 1 and cancelling sends 2; the text given to the call travels as
        // the notes.
        QCOMPARE(body["status"], Json(accept ? 1 : 2));
        QCOMPARE(body["order_id"], Json(15));
        QCOMPARE(body["restaurant_id"], Json(12));
        QCOMPARE(body["notes"], Json(accept ? "" : "Hết món"));
        // The items travel as a JSON text inside the JSON body, so they are parsed a second time.
        // Comparing parsed values leaves spacing and key order out of the check, while an extra
        // field such as the quantity would fail it.
        QCOMPARE(parseJson(QString::fromStdString(body["items"].get<std::string>())),
                 Json::parse("[{\"code_product\":\"C\",\"note_restaurant\":\"\"},"
                             "{\"code_product\":\"D\",\"note_restaurant\":\"\"}]"));
    }

    void aDecisionNeedsTicksOfTheSelectedOrder_data() {
        QTest::addColumn<QString>("ticks");
        QTest::newRow("nothing ticked") << "";
        QTest::newRow("a request of another order") << "r9";
    }
    void aDecisionNeedsTicksOfTheSelectedOrder() {
        QFETCH(QString, ticks);
        // Starts on order 16 so that r9 is ticked while its own order is selected. The switch to
        // 15 afterwards leaves the ticks on a request which the selected order does not have.
        loadTwoRequestOrders(16);
        if (!ticks.isEmpty())
            notifier().selectAll(requestNamed(ticks), true);
        QVERIFY(settle(notifier().changeOrder(state().orders.find(15).value())).done);
        // Cleared after the switch, so that the zero counts below speak of the decision alone.
        m_fixture.backend().clearRequests();

        QVERIFY(settle(notifier().acceptRequest(QStringLiteral("ok"))).done);

        const S& s = S::current();
        QCOMPARE(state().event, OrderToOnlineEvent::error);
        QCOMPARE(state().message, s.an_error_has_occurred() + " " + s.please_try_again());
        // The refusal comes before the lock check, so neither of the two paths is asked.
        QCOMPARE(m_fixture.backend().requestsTo(kLockPath).size(), 0);
        QCOMPARE(m_fixture.backend().requestsTo(kDecisionPath).size(), 0);
        QCOMPARE(itemIds(state().orderItems), ticks.isEmpty() ? QList<qint64>() : QList<qint64>({9}));
    }

    void theLockRecheck() {
        // Nothing is loaded yet, so no order is selected: the check ends without a request and
        // leaves the event at normal.
        QVERIFY(settle(notifier().checkStatusLockOrder()).done);
        QCOMPARE(state().event, OrderToOnlineEvent::normal);
        QCOMPARE(m_fixture.backend().requestsTo(kLockPath).size(), 0);

        loadTwoRequestOrders();
        m_fixture.backend().routeJson("GET", kLockPath, QByteArray("{}"), 423);
        QVERIFY(settle(notifier().checkStatusLockOrder()).done);
        // Success means here that the check got its answer, not that the order is free; the lock
        // is told by beingLocked.
        QCOMPARE(state().event, OrderToOnlineEvent::success);
        QVERIFY(state().beingLocked);
    }

    void orderChanges() {
        // The steps below build on each other: each starts from the selection and the payment
        // marks left by the one before, so their order matters.
        loadTwoRequestOrders();
        QVERIFY(settle(notifier().changeStatusOrder({.orderId = 15, .status = 16})).done);
        QVERIFY(state().beingPaid);
        const auto paid = state();
        // The same report again must not add a second mark for the order.
        QVERIFY(settle(notifier().changeStatusOrder({.orderId = 15, .status = 16})).done);
        QCOMPARE(state().beingPaidOrders, paid.beingPaidOrders);
        QCOMPARE(state().beingPaidOrders.size(), 1);

        // An unlisted order changes nothing.
        QVERIFY(settle(notifier().changeStatusOrder({.orderId = 99, .status = 20})).done);
        QCOMPARE(state().orders, paid.orders);
        QCOMPARE(state().beingPaidOrders, paid.beingPaidOrders);

        // 17 counts as processing: the payment is over.
        QVERIFY(settle(notifier().changeStatusOrder({.orderId = 15, .status = 17})).done);
        QVERIFY(!state().beingPaid);
        QVERIFY(state().beingPaidOrders.isEmpty());

        // Processing of an order that is not being paid reloads after 500 ms.
        m_fixture.backend().clearRequests();
        auto change = notifier().changeStatusOrder({.orderId = 16, .status = 21});
        // Lets the change run up to its delay before the clock moves; a delay started later would
        // be counted from the advanced time.
        QCoreApplication::processEvents();
        // The clock advances in microseconds: 499'000 is 499 ms, and the further 1000 below make
        // it the full 500 ms. The check between them proves that the reload does not come early.
        m_fixture.clock->advance(499'000);
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture.backend().requestsTo(kOnlinePath).size(), 0);
        m_fixture.clock->advance(1000);
        QVERIFY(settle(std::move(change)).done);
        QCOMPARE(m_fixture.backend().requestsTo(kOnlinePath).size(), 1);

        // Completion of the selected order selects the first remaining one; of the last, none.
        QVERIFY(settle(notifier().changeStatusOrder({.orderId = 16, .status = 16})).done);
        QVERIFY(settle(notifier().changeStatusOrder({.orderId = 15, .status = 20})).done);
        QCOMPARE(m_fixture.orderIds(), QList<qint64>{16});
        QCOMPARE(m_fixture.selectedId(), 16);
        QVERIFY(state().beingPaid);
        QVERIFY(settle(notifier().changeStatusOrder({.orderId = 16, .status = 20})).done);
        QCOMPARE(m_fixture.orderIds(), QList<qint64>{});
        QCOMPARE(m_fixture.selectedId(), kNone);
        QVERIFY(!state().beingPaid);
        QVERIFY(state().beingPaidOrders.isEmpty());
    }

    void noticesOfTheSelectedOrder() {
        m_fixture.box().open();
        // The notices are dated relative to the manual clock, which does not move in this test, so
        // their ages stay exact.
        const DateTime now = m_fixture.clock->now();
        m_fixture.box().add(notice(15, QStringLiteral("old"), now.addSeconds(-600)));
        m_fixture.box().add(notice(16, QStringLiteral("other order"), now.addSeconds(-60)));
        m_fixture.box().add(notice(99, QStringLiteral("unlisted"), now.addSeconds(-60)));
        m_fixture.box().add(notice(15, QStringLiteral("  "), now.addSeconds(-60)));
        m_fixture.box().add(notice(15, QStringLiteral("untimed"), std::nullopt));
        m_fixture.box().add(notice(15, QStringLiteral("recent"), now.addSeconds(-30)));
        loadTwoRequestOrders();
        QStringList titles;
        for (const NotificationModel& shown : state().notifications)
            titles << shown.title;
        // The untimed notice comes first, then the timed ones from newest to oldest: 30 seconds
        // before 600. Those of orders 16 and 99 are left out, and so is the one with a blank
        // title, although its body has text.
        QCOMPARE(titles, (QStringList{"untimed", "recent", "old"}));
    }

    void chatWithoutARestaurantAsksNothing() {
        loadTwoRequestOrders();
        // Storing no login takes the restaurant away after the chat was loaded. The two messages
        // must then go, and the call still ends as a success with the no-data text, without asking
        // the back end.
        m_fixture.storeLogin(std::nullopt);
        m_fixture.backend().clearRequests();
        QVERIFY(settle(notifier().getChatMessages()).done);
        QCOMPARE(state().chatMessages.size(), 0);
        QCOMPARE(state().messageErrorChatMessage, S::current().no_data());
        QCOMPARE(state().getChatMessageState, PageCommonState::sucess);
        QCOMPARE(m_fixture.backend().requestCount(), 0);
    }

    void printers() {
        loadTwoRequestOrders();
        Json reply = parseJson(QString::fromUtf8(fixture(QStringLiteral("restaurant/list_table_using.json"))));
        // Three entries at two addresses: "Bar" has the address and port of "Quầy" and differs in
        // type and name. Only "Quầy" and "Sảnh" are listed afterwards, and the first of them is
        // chosen by default.
        reply["data"]["ip_order"] = Json::array({{{"ip", "10.0.0.5"}, {"port", 9100}, {"type", 1}, {"name", "Quầy"}},
                                                 {{"ip", "10.0.0.5"}, {"port", 9100}, {"type", 3}, {"name", "Bar"}},
                                                 {{"ip", "10.0.0.6"}, {"port", 9100}, {"type", 0}, {"name", "Sảnh"}}});
        m_fixture.backend().routeJson("GET", kOrdersPath, QByteArray::fromStdString(reply.dump()));
        QCOMPARE(settle(notifier().getPrinters()).value, std::optional<bool>(true));
        QCOMPARE(m_fixture.backend().lastRequest(kOrdersPath)->query.queryItemValue("printer_type", QUrl::FullyDecoded),
                 QStringLiteral("[0, 1, 3]"));
        QStringList names;
        for (const IpOrderModel& printer : state().printers)
            names << printer.name;
        QCOMPARE(names, (QStringList{"Quầy", "Sảnh"}));
        QCOMPARE(state().printerSelect->name, QStringLiteral("Quầy"));

        notifier().changePrinterSelect(state().printers[1]);
        QCOMPARE(state().printerSelect->name, QStringLiteral("Sảnh"));
        // Differs from a listed printer in its port alone. That is enough to make it unknown, and
        // choosing it clears the choice instead of keeping "Sảnh".
        IpOrderModel unknown = state().printers[1];
        unknown.port = 9101;
        notifier().changePrinterSelect(unknown);
        QVERIFY(!state().printerSelect);
        m_fixture.backend().clearRequests();
        QVERIFY(settle(notifier().printQRCode()).done);
        QCOMPARE(state().event, OrderToOnlineEvent::success);

        // No printer for the order: the repository's text; the list and the choice stay.
        notifier().changePrinterSelect(state().printers[0]);
        reply["data"]["ip_order"] = Json::array();
        m_fixture.backend().routeJson("GET", kOrdersPath, QByteArray::fromStdString(reply.dump()));
        QCOMPARE(settle(notifier().getPrinters()).value, std::optional<bool>(false));
        QCOMPARE(state().event, OrderToOnlineEvent::error);
        QVERIFY(state().message.startsWith(QStringLiteral("Không nhận diện được thông tin máy in")));
        QCOMPARE(state().printers.size(), 2);
        QCOMPARE(state().printerSelect->name, QStringLiteral("Quầy"));
    }

    void theQrSlipReachesThePrinter() {
        FakePrinter printer;
        loadTwoRequestOrders();
        // The fake printer is planted in the state directly, which spares this test a printer list
        // from the back end.
        auto next = state();
        next.printers = {printer.printer(QStringLiteral("Quầy bar"))};
        next.printerSelect = next.printers.first();
        notifier().setState(next);
        QList<OrderToOnlineEvent> events;
        const Subscription following =
            notifier().listen(&OrderToOnlineState::event, [&](OrderToOnlineEvent event) { events << event; });

        QVERIFY(settle(notifier().printQRCode()).done);

        const S& s = S::current();
        QCOMPARE(events, (QList<OrderToOnlineEvent>{OrderToOnlineEvent::loading, OrderToOnlineEvent::error}));
        QCOMPARE(state().message, s.print_QR_code_o2o_success() + "\n" + s.at_the_printer() + ": Quầy bar");
        // The slip is read only after the printer has seen the connection close, as earlier its
        // bytes might be incomplete; that can happen after the print call has ended.
        QTRY_COMPARE(printer.closedReceipts().size(), 1);
        const QByteArray slip = printer.closedReceipts().first();
        // The length is given because the sequence ends in a zero byte, at which a plain C string
        // would stop.
        QVERIFY(slip.startsWith(QByteArray("\x1B\x61\x31\x1C\x2E\x1B\x33\x00", 8)));
        QVERIFY(slip.contains(QByteArray("https://order.example/qr/15")));
        QVERIFY(!slip.contains(QByteArray("https://order.example/qr/16")));

        // Copied anew, as printing has changed the event and the message since the first copy.
        next = state();
        IpOrderModel gone = printer.printer(QStringLiteral("Bếp"));
        gone.port = closedPort();
        next.printers = {gone};
        next.printerSelect = gone;
        notifier().setState(next);
        QVERIFY(settle(notifier().printQRCode()).done);
        QCOMPARE(state().event, OrderToOnlineEvent::error);
        // The state names the whole printer that could not be reached, including the replaced
        // port, and not just an error text.
        QCOMPARE(state().unreachablePrinter, std::optional(gone));
    }

    void theTextForm() {
        // Compared literally on a default state, including the spelling "sucess". Renaming or
        // reordering a field, or changing its default, breaks the test where the three pieces
        // cover it; the fields between them are not pinned.
        const QString text = OrderToOnlineState{}.toString();
        QVERIFY(text.startsWith(QStringLiteral("OrderToOnlineState(message: , event: OrderToOnlineEvent.normal, "
                                               "selectedTab: OrderToOnlineTab.requestService, datas: [], "
                                               "selectedOrder: null, orders: {}, ")));
        QVERIFY(text.contains(QStringLiteral("filterStatus: RequestProcessingStatus.waiting, sortByOrderTime: true")));
        QVERIFY(text.endsWith(QStringLiteral("getChatMessageState: PageCommonState.sucess, showChat: true, "
                                             "showErrorRefreshO2O: false)")));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it.
ZANTHOR_GUI_TEST(OrderToOnlineNotifierTest)
#include "tst_order_to_online_notifier.moc"
