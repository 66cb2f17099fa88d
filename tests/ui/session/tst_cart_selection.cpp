/*
 * Runs kitchen sends against a fake backend and checks what the session shows while they run and
 * after they end. Setup wires a real order repository to the fixture's client, records session
 * events, and selects order 15, so a test starts with a selected order and an empty event list. To
 * stop a send midway, a test makes one ticket print fail and holds back the answer to the retry
 * question with a gate. While the send waits there, the test starts a second send or a menu
 * change, then opens the gate and compares events, requests and stored selection.
 */
#include "home_fixture.h"
#include "support/gate.h"
#include "support/kitchen_send_data.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"

#include <QCoro/QCoroSignal>

using namespace zanthor::test;

Q_DECLARE_METATYPE(ProductModel)
Q_DECLARE_METATYPE(OperationFailure)

namespace {} // namespace

// Holds a "try printing again" question open until the test lets the waiter answer it.
// The kitchen send of the selected order under the session: its progress, its refusals, and a menu change while
// it runs.
class CartSelectionTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    CartSelection& cart() { return *m_fixture.cart; }
    FakeBackend& backend() { return m_fixture.backend(); }
    QList<ErrorLogModel> m_reports;
    PrintQuestions m_questions;
    QList<HomeEvent> m_events;
    Subscription m_following;
    std::shared_ptr<RedisRealtimeNotifier> m_realtime;

    // Waits for the send to end. The result is nested: the outer `value` is set once the send has
    // finished, and the inner optional holds the failure, empty when the send succeeded. Without
    // an `ask`, a retry question is answered at once, so the send cannot stall on it.
    Settled<std::optional<OperationFailure>> send(const QList<ProductModel>& products, PrintRetryAsk ask = {}) {
        return settle(failureOf(
            cart().sendToKitchen(ask ? ask : m_questions.answerAtOnce(), QStringLiteral("Gọi nhanh"), products)));
    }

private Q_SLOTS:
    void init() {
        // Created before the fixture, because the override below hands out this same instance.
        // Tests keep it to emit messages on it directly.
        m_realtime = std::make_shared<RedisRealtimeNotifier>([] { return RedisRealtimeNotifier::Endpoint{}; });
        m_fixture.init({override(orderRepositoryProvider,
                                 [this](Ref&) -> std::shared_ptr<OrderRepository> {
                                     return std::make_shared<OrderRepositoryImpl>(
                                         m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
                                 }),
                        override(printRetryEngineProvider,
                                 [this](Ref& ref) {
                                     // Error records land in `m_reports` through this callback.
                                     return std::make_shared<PrintRetryEngine>(
                                         ref.read(orderRepositoryProvider),
                                         [this](ErrorLogModel record) { m_reports << record; });
                                 }),
                        override(redisRealtimeProvider, [this](Ref&) { return m_realtime; })});
        // Qt Test runs all test functions on one object, so whatever the previous test recorded
        // must be dropped here.
        m_reports.clear();
        m_questions.asked.clear();
        m_events.clear();
        m_following = sessionEvents().listen(&SessionEventState::event, [this](HomeEvent event) { m_events << event; });
        selection().changeOrderSelect(kitchenOrder15());
        // Selecting the order may emit events of its own. Clearing them lets tests compare the
        // whole list, starting from the send's `processOrder`.
        m_events.clear();
    }
    void cleanup() {
        // The listener writes to `m_events` through `this`, so it is cancelled before the fixture
        // is torn down.
        m_following.cancel();
        m_fixture.cleanup();
        m_realtime.reset();
    }

    // The send holds the session's progress cover until it ends, whatever its end.
    void aSendCoversTheHomeUntilItEnds_data() {
        QTest::addColumn<FakeReply>("sendReply");
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent") << FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})") << true;
        QTest::newRow("refused") << FakeReply{.status = 400, .body = R"({"message":"Bếp đóng cửa"})"} << false;
    }
    void aSendCoversTheHomeUntilItEnds() {
        QFETCH(FakeReply, sendReply);
        QFETCH(bool, sent);
        backend().route("POST", kConfirmPath, sendReply);
        // The selection is stored first so its fate can be checked: a successful send empties it
        // for order 15, while a refused one leaves product 101 in place.
        storeKitchenSelection({kitchenPho()});

        const auto done = send({kitchenPho()});

        QVERIFY(done.value);
        QCOMPARE(!done.value->has_value(), sent);
        QCOMPARE(storedSelectionOf(15), sent ? QList<qint64>{} : QList<qint64>{101});
        // Both rows expect the same pair, since a refusal must end the progress just as a success
        // does.
        QCOMPARE(m_events, (QList<HomeEvent>{HomeEvent::processOrder, HomeEvent::normal}));
        QVERIFY(sessionEvents().progressCovers()->state().isEmpty());
    }

    void withoutASelectedOrderNothingIsSent() {
        selection().changeOrderSelect(std::nullopt);
        m_events.clear();
        const auto done = send({kitchenPho()});
        QCOMPARE(*done.value, std::optional(OperationFailure{.text = S::current().noOrderSelect()}));
        QCOMPARE(backend().requestCount(), 0);
        QVERIFY(m_events.isEmpty());
    }

    void aSecondSendWhileOneRunsIsRefused() {
        // One failed print makes the send open its retry question, and the closed gate keeps it
        // there, still running.
        failKitchenPrints(backend(), 1);
        storeKitchenSelection({kitchenPho()});
        Gate gate;
        auto first = failureOf(
            cart().sendToKitchen(m_questions.answerWhenOpened(gate), QStringLiteral("Gọi nhanh"), {kitchenPho()}));
        // The second send may start only once the question is open; before that, the first might
        // not have reached its waiting point.
        QTRY_COMPARE(m_questions.asked.size(), 1);
        QVERIFY(cart().isSendingToKitchen());

        const auto second = send({kitchenPho()});
        // The refusal arrives while the gate is still shut, so the second send does not queue
        // behind the first.
        QVERIFY(second.value);
        QVERIFY(second.value->has_value());
        QVERIFY(!second.value->value().text.isEmpty());
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        // Being refused must not end the progress that belongs to the first send.
        QCOMPARE(sessionEvents().state().event, HomeEvent::processOrder);

        gate.open();
        const auto firstDone = settle(std::move(first));
        QCOMPARE(*firstDone.value, std::optional<OperationFailure>());
        QVERIFY(!cart().isSendingToKitchen());
        // Still one confirm request: retrying the print does not confirm the order again.
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);

        // Once it has ended, the next send goes.
        storeKitchenSelection({kitchenCoffee()});
        QCOMPARE(*send({kitchenCoffee()}).value, std::optional<OperationFailure>());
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
        failKitchenPrints(backend(), 1);
        storeKitchenSelection({kitchenPho()});
        Gate gate;
        auto sending = failureOf(
            cart().sendToKitchen(m_questions.answerWhenOpened(gate), QStringLiteral("Gọi nhanh"), {kitchenPho()}));
        QTRY_COMPARE(m_questions.asked.size(), 1);
        // Baseline taken before the menu change, so that earlier loads of the order list don't
        // count towards the one expected below.
        const qsizetype ordersLoads = backend().requestsTo(kOrdersPath).size();
        // The held reply must be routed before the message is emitted; otherwise the reselection
        // could finish before the send.
        if (reselectOutlastsTheSend)
            backend().route(
                "GET", kOrdersPath,
                FakeReply{.body = fixture(QStringLiteral("restaurant/list_table_using.json")), .held = true});

        // Emitting the notifier's signal by hand stands in for a message arriving on the menu
        // channel.
        Q_EMIT m_realtime->eventReceived({QStringLiteral("misc-update-item-channel"), QStringLiteral("{}")});
        // The reselection runs unseen: the send's progress stays the one shown.
        QCOMPARE(sessionEvents().state().event, HomeEvent::processOrder);
        QTRY_COMPARE(backend().requestsTo(kOrdersPath).size(), ordersLoads + 1);

        if (!reselectOutlastsTheSend) {
            // The reloaded order differs in content from the sample selected in `init`, which is
            // how the test sees that the reselection is done. Its id stays 15, as checked at the
            // end.
            QTRY_VERIFY(selection().state().orderSelect != kitchenOrder15());
            QCOMPARE(sessionEvents().state().event, HomeEvent::processOrder);
            gate.open();
            QCOMPARE(*settle(std::move(sending)).value, std::optional<OperationFailure>());
        } else {
            gate.open();
            QCOMPARE(*settle(std::move(sending)).value, std::optional<OperationFailure>());
            // The send has ended while the order list is still held, so the event is already
            // normal with the reselection pending.
            QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
            backend().releaseHeldReplies();
            QTRY_VERIFY(selection().state().orderSelect != kitchenOrder15());
        }
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
        QVERIFY(sessionEvents().progressCovers()->state().isEmpty());
        // One pair for the whole run, in either order of ending: the reselection adds no event,
        // neither a second `processOrder` nor an extra `normal`.
        QCOMPARE(m_events, (QList<HomeEvent>{HomeEvent::processOrder, HomeEvent::normal}));
        QCOMPARE(selection().state().orderSelect->id, 15);
    }
};

// The class is declared in a source file, so its generated moc code has to be included here, after
// the declaration.
ZANTHOR_TEST(CartSelectionTest)
#include "tst_cart_selection.moc"
