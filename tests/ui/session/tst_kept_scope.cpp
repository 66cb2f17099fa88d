#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/kitchen_send_data.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "two_servers.h"

#include "base/l10n/l10n.h"
#include "core/changes/pending_record.h"
#include "core/services/bill_post.h"
#include "core/services/dish_cancellation.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace kept_scope {

using namespace live_restaurant;

constexpr qint64 kKeptSoup = 101;
constexpr qint64 kAnotherAccount = 9031;

ProductModel keptSoup(qint64 units) {
    ProductModel product;
    product.id = kKeptSoup;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = units;
    product.noteForProcessOrder = QStringLiteral("Ít hành");
    return product;
}

// One unit of the soup cancelled; it waits for the kitchen display, so no ticket is printed for it.
ProductCheckoutModel keptCancelledSoup() {
    ProductCheckoutModel line;
    line.id = kKeptSoup;
    line.name = QStringLiteral("Phở bò tái");
    line.unitPrice = QStringLiteral("65000");
    line.quantity = 1;
    line.quantityCancel = -1;
    line.cancelType = 1;
    return line;
}

// Awaits the call, whatever its end, then says it ended.
template <class T>
QCoro::Task<> endingOf(QCoro::Task<T> call, std::shared_ptr<bool> ended) {
    try {
        co_await std::move(call);
    } catch (...) {
        // Its end is read from what it left on the device.
    }
    *ended = true;
}

} // namespace kept_scope

using namespace kept_scope;

// What the device keeps of an order belongs to the server and account it was made on (a bill to the server): a change
// of account or server lists it, leaves it out of sight of the scope entered (nothing of it is shown, sent or answered
// there), drops nothing a pending change still needs, and has it back, answerable once, when its scope is chosen
// again.
class KeptScopeTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    std::shared_ptr<ManualClock> m_clock;
    std::array<ServerUnderTest, 2> m_servers;
    int m_here = 0;
    LoginResponse m_login;
    // The clock stands still while the test's own steps run: what waits on it waits.
    bool m_clockStands = false;

    ServerUnderTest& here() { return m_servers[m_here]; }
    OrderModel order15() const { return orderNamed(kOrder, QStringLiteral("Bàn 1")); }

    template <class T>
    Settled<T> finish(QCoro::Task<T> call) {
        if (m_clockStands)
            return settle(std::move(call), 30000);
        return settleMovingClock(std::move(call), *m_clock, SettleWindow().step, 30000);
    }

    std::shared_ptr<OrderRepository> repository() const { return m_fixture.container->read(orderRepositoryProvider); }
    BillPost billPost() const { return BillPost(repository(), m_clock); }
    DishCancellation dishCancellation() const {
        return DishCancellation(repository(), m_fixture.container->read(printRetryEngineProvider), m_clock);
    }

    static QString pathOf(const QString& kind) {
        if (kind == QLatin1String("bill"))
            return kBillPath;
        if (kind == QLatin1String("order change"))
            return kCreatePath;
        return kKitchenPath;
    }

    // The press of the change: its reply is lost and every read after it fails, so that it stays pending.
    void pressUnknown(const QString& kind) {
        FaultProxy& proxy = *here().proxy;
        const QString path = pathOf(kind);
        proxy.inject(Fault::lostReply, FaultScope::firstRequest, path);
        proxy.onForward([&proxy, change = "POST " + path.toUtf8()](const QByteArray& request) {
            if (request.startsWith(change))
                proxy.addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
        });
        if (kind == QLatin1String("kitchen send")) {
            QVERIFY(finish(m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi nhanh"), {keptSoup(2)})).done);
        } else if (kind == QLatin1String("dish cancellation")) {
            const PrintRetryAsk printed = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                co_return PrintRetryAnswer::printed;
            };
            QVERIFY(finish(dishCancellation().cancel(order15(), QStringLiteral("Khách đổi món"), {keptCancelledSoup()},
                                                     true, printed, {}))
                        .done);
        } else if (kind == QLatin1String("bill")) {
            PaymentParam param;
            param.order = orderNamed(here().billOrder, QStringLiteral("Bàn 5"));
            QVERIFY(finish(billPost().post(param, {})).done);
        } else {
            QVERIFY(finish(m_fixture.changes->updateOrder({4}, false, {tableNamed(4, QStringLiteral("Bàn 4"))})).done);
        }
        proxy.onForward({});
        proxy.inject(Fault::none, FaultScope::everyRequest);
    }

    // The press of the change, left running.
    QCoro::Task<> pressRunning(const QString& kind, BillPost& bills, DishCancellation& cancellations,
                               std::shared_ptr<bool> ended) {
        if (kind == QLatin1String("kitchen send"))
            return endingOf(m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi nhanh"), {keptSoup(2)}), ended);
        if (kind == QLatin1String("dish cancellation")) {
            const PrintRetryAsk printed = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                co_return PrintRetryAnswer::printed;
            };
            return endingOf(cancellations.cancel(order15(), QStringLiteral("Khách đổi món"), {keptCancelledSoup()},
                                                 true, printed, {}),
                            ended);
        }
        if (kind == QLatin1String("bill")) {
            PaymentParam param;
            param.order = orderNamed(here().billOrder, QStringLiteral("Bàn 5"));
            return endingOf(bills.post(param, {}), ended);
        }
        return endingOf(m_fixture.changes->updateOrder({4}, false, {tableNamed(4, QStringLiteral("Bàn 4"))}), ended);
    }

    // Moves the clock for what waits on it; true once the call ended.
    bool endedMovingClock(const bool& ended) {
        if (m_clock->hasWaits())
            m_clock->advance(std::chrono::microseconds(SettleWindow().step).count());
        return ended;
    }

    // The press after the answer, as the screen makes it with what it shows.
    void pressAgain(const QString& kind) {
        if (kind == QLatin1String("kitchen send")) {
            const std::optional<ProductSelectingModel> shown = LocalStorage::getProductsSelectingOf(kOrder);
            QVERIFY(finish(m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi nhanh"),
                                                         shown ? shown->products : QList<ProductModel>{}))
                        .done);
        } else if (kind == QLatin1String("dish cancellation")) {
            const PrintRetryAsk printed = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                co_return PrintRetryAnswer::printed;
            };
            QVERIFY(finish(dishCancellation().cancel(order15(), QStringLiteral("Khách đổi món"), {keptCancelledSoup()},
                                                     true, printed, {}))
                        .done);
        }
    }

    // The person's "it was done" for the record of that kind, as its question asks it in the scope chosen now.
    AnswerOutcome answerDone(const QString& kind) {
        Settled<AnswerOutcome> outcome;
        if (kind == QLatin1String("kitchen send"))
            outcome = finish(m_fixture.cart->answerPendingSend(order15(), true, confirmedByWaiter()));
        else if (kind == QLatin1String("dish cancellation"))
            outcome = finish(dishCancellation().answer(order15(), true, confirmedByWaiter()));
        else if (kind == QLatin1String("bill"))
            outcome = finish(billPost().answer(here().billOrder, true, confirmedByWaiter()));
        else
            outcome = finish(m_fixture.changes->answerPendingChange(order15(), true, confirmedByWaiter()));
        return outcome.value.value_or(AnswerOutcome{.end = AnswerEnd::refused, .finding = QStringLiteral("no end")});
    }

    // The person answers "done" where the record is: it settles once, and what arrived with its ticket due is settled
    // by the press that follows, which sends nothing.
    void answeredDoneOnce(const QString& kind) {
        const AnswerOutcome outcome = answerDone(kind);
        QVERIFY2(outcome.end == AnswerEnd::foundArrived || outcome.end == AnswerEnd::written,
                 qPrintable(QString::number(int(outcome.end))));
        if (!pendingChangesHere().isEmpty())
            pressAgain(kind);
        QCOMPARE(pendingChangesHere().size(), 0);
        QCOMPARE(received(kind), 1);
    }

    // The closing words of the pending list: who is asked about what it lists.
    static QString closingWords(bool anyAccount) {
        const QString asked = anyAccount ? S::current().pending_server_changes_kept(QString())
                                         : S::current().pending_changes_kept(QString());
        return asked.mid(asked.lastIndexOf(QLatin1Char('\n')));
    }

    // The line the list of pending changes names the record with.
    QString listedAs(const QString& kind) {
        const S& s = S::current();
        if (kind == QLatin1String("kitchen send"))
            return pendingChangeName(s.pending_kitchen_send(), orderNamedById(15));
        if (kind == QLatin1String("dish cancellation"))
            return pendingChangeName(s.pending_dish_cancellation(), orderNamedById(15));
        if (kind == QLatin1String("bill"))
            return pendingChangeName(s.pending_bill(), orderNamedById(here().billOrder));
        return pendingChangeName(s.pending_move_to_tables(QStringLiteral("4")), orderNamedById(15));
    }

    // The requests of the change that the back ends received, over both servers.
    int received(const QString& kind) const {
        int count = 0;
        for (const ServerUnderTest& server : m_servers)
            count += int(server.backend->requestsTo(pathOf(kind)).size());
        return count;
    }

    int kitchenSends() const {
        int count = 0;
        for (const ServerUnderTest& server : m_servers)
            count += server.restaurant->kitchenSends();
        return count;
    }

    qint64 soupSelected() const {
        qint64 units = 0;
        for (const auto& entry : LocalStorage::getProductsSelecting())
            for (const ProductModel& product : entry.products)
                units += entry.orderId == kOrder && product.id == kKeptSoup ? product.numberSelecting : 0;
        return units;
    }

    LoginResponse loginOf(qint64 account) const {
        LoginResponse login = m_login;
        login.user->id = account;
        login.token = QStringLiteral("token-%1").arg(account);
        return login;
    }

    // Leaves the scope of the change for another one, as the screens do it.
    void leave(const QString& change) {
        if (change == QLatin1String("log-out, another account")) {
            QVERIFY(finish(m_fixture.session->logout()).done);
            m_fixture.storeLogin(loginOf(kAnotherAccount));
        } else if (change == QLatin1String("switch account")) {
            switchTo(kAnotherAccount);
        } else {
            changeServer();
        }
        m_fixture.selection->changeOrderSelect(order15());
    }

    // Comes back to the scope left.
    void comeBack(const QString& change) {
        if (change == QLatin1String("log-out, another account")) {
            QVERIFY(finish(m_fixture.session->logout()).done);
            m_fixture.storeLogin(m_login);
        } else if (change == QLatin1String("switch account")) {
            switchTo(m_login.user->id);
        } else if (change == QLatin1String("other server and back")) {
            changeServer();
        } else {
            restart();
        }
        m_fixture.selection->changeOrderSelect(order15());
    }

    void switchTo(qint64 account) {
        const LoginResponse login = loginOf(account);
        here().backend->routeJson("POST", QStringLiteral("/v1/login"), dumpJson(recordToJson(login)).toUtf8());
        WaiterModel waiter;
        waiter.id = account;
        waiter.username = QStringLiteral("waiter.%1").arg(account);
        QVERIFY(finish(m_fixture.session->switchAccount(waiter, QStringLiteral("typed"))).done);
        QCOMPARE(m_fixture.events->state().event, HomeEvent::switchAccountSuccess);
    }

    // The server settings point the device at the other server, then the waiter logs in there.
    void changeServer() {
        QVERIFY(finish(LocalStorage::clearLogin()).done);
        m_here = 1 - m_here;
        LocalStorage::changeServerConfig(here().proxy->baseUrl(), LocalStorage::getStyle(),
                                         LocalStorage::getEnableOrderOnline(), std::nullopt);
        m_fixture.loginContext.serverAddress = here().proxy->baseUrl();
        m_fixture.storeLogin(m_login);
        m_fixture.selection->initialize();
    }

    // The app starts again over the same settings: what was in memory is gone.
    void restart() { restartSession(m_fixture, m_clock); }

private Q_SLOTS:
    void init() {
        m_here = 0;
        m_clockStands = false;
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_login = startOnServers(m_fixture, m_clock, m_servers);
        m_fixture.selection->changeOrderSelect(order15());
        LocalStorage::updateProductsSelecting(kOrder, keptSoup(2), keptSoup(2).noteForProcessOrder, 2);
    }

    void cleanup() {
        stopServers(m_fixture, m_servers);
        m_clock.reset();
    }

    void whatIsKeptStaysInItsScope_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("kind");
        for (const char* change : {"log-out, another account", "switch account", "other server and back", "restart"})
            for (const char* kind : {"kitchen send", "dish cancellation", "bill", "order change"})
                QTest::addRow("%s, %s pending", change, kind)
                    << QString::fromLatin1(change) << QString::fromLatin1(kind);
    }
    void whatIsKeptStaysInItsScope() {
        QFETCH(QString, change);
        QFETCH(QString, kind);
        const bool send = kind == QLatin1String("kitchen send");
        const bool restarts = change == QLatin1String("restart");
        pressUnknown(kind);
        QCOMPARE(received(kind), 1);
        QCOMPARE(pendingChangesHere().size(), 1);
        QCOMPARE(soupSelected(), 2);

        // Listed where staff leave, with the dishes the send still needs.
        const QString notice = pendingChangesNotice();
        QVERIFY2(notice.contains(listedAs(kind)), qPrintable(notice));
        QCOMPARE(notice.contains(S::current().pending_kept_selection(QStringLiteral("15"))), send);
        // Its closing words say who is asked about it: the bill is the server's, the others this account's.
        QVERIFY2(notice.endsWith(closingWords(kind == QLatin1String("bill"))), qPrintable(notice));

        if (!restarts) {
            leave(change);
            // Nothing of it is shown, sent or answered in the scope entered. A bill is the server's: another account
            // on it sees it, and its press posts nothing.
            QCOMPARE(soupSelected(), 0);
            if (kind == QLatin1String("bill") && change != QLatin1String("other server and back")) {
                QVERIFY(pendingChangesNotice().contains(listedAs(kind)));
                PaymentParam param;
                param.order = orderNamed(here().billOrder, QStringLiteral("Bàn 5"));
                QVERIFY(finish(billPost().post(param, {})).done);
            } else {
                QVERIFY(pendingChangesNotice().isEmpty());
                QCOMPARE(answerDone(kind).end, AnswerEnd::nothingPending);
            }
            // "Gọi món" goes out with what the cart shows, when it shows anything.
            const std::optional<ProductSelectingModel> shown = LocalStorage::getProductsSelectingOf(kOrder);
            if (shown && !shown->products.isEmpty())
                QVERIFY(finish(m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi món"), shown->products)).done);
            QCOMPARE(received(kind), 1);
            QCOMPARE(kitchenSends(), send ? 1 : 0);
        }

        comeBack(change);
        // Back in its scope: the dishes the send needs are there again, the record answers once.
        QCOMPARE(soupSelected(), send || restarts ? 2 : 0);
        QCOMPARE(pendingChangesHere().size(), 1);
        answeredDoneOnce(kind);
        if (send) {
            QCOMPARE(here().restaurant->kitchenUnitsOf(kKeptSoup), 2);
            QCOMPARE(soupSelected(), 0);
        }
    }

    // Whoever finds a record is asked about it, by the key it is found under: an earlier version's of no server nor
    // account is found by every account; a kind of the server's that an earlier version kept under the account goes
    // to the server; the account's own change stays the account's.
    void theListSaysWhoIsAskedByWhereTheRecordIs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("anyAccount");
        QTest::newRow("kitchen send of no server nor account") << "kitchen_send"
                                                               << "nowhere" << true;
        QTest::newRow("kitchen send of an earlier version's own key") << "kitchen_send"
                                                                      << "own key" << true;
        QTest::newRow("bill under the account") << "bill"
                                                << "account" << true;
        QTest::newRow("kitchen send under the account") << "kitchen_send"
                                                        << "account" << false;
    }
    void theListSaysWhoIsAskedByWhereTheRecordIs() {
        QFETCH(QString, kind);
        QFETCH(QString, kept);
        QFETCH(bool, anyAccount);
        // Order 21: no dish of it is selected, so only the record is listed.
        const QString subject = QStringLiteral("21");
        QString key =
            settings::pendingChangeIn(LocalStorage::keptScope(LocalStorage::KeptScope::person), kind, subject);
        if (kept == QLatin1String("nowhere"))
            key = settings::pendingChangeOf(kind, subject);
        else if (kept == QLatin1String("own key"))
            key = settings::pendingKitchenSendPrefix + subject;
        LocalStorage::writePendingChanges(
            {{key,
              QByteArrayLiteral(R"({"arrived":false,"change":{"order_id":21,"sent_at":"2026-03-05T11:20:00"}})")}});
        const QString notice = pendingChangesNotice();
        QVERIFY2(notice.endsWith(closingWords(anyAccount)), qPrintable(notice));
        QVERIFY2(!notice.contains(closingWords(!anyAccount)), qPrintable(notice));
    }

    void aReplyLandsWhereItsChangeWasMade_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("kind");
        for (const char* change : {"log-out, another account", "switch account", "other server and back"})
            for (const char* kind : {"kitchen send", "dish cancellation", "bill", "order change"})
                QTest::addRow("%s, %s", change, kind) << QString::fromLatin1(change) << QString::fromLatin1(kind);
    }
    void aReplyLandsWhereItsChangeWasMade() {
        QFETCH(QString, change);
        QFETCH(QString, kind);
        const bool send = kind == QLatin1String("kitchen send");
        // The reply is held past the change of scope, longer than any local step.
        m_fixture.client()->setTimeout(60s);
        BillPost bills = billPost();
        DishCancellation cancellations = dishCancellation();
        ServerUnderTest& made = here();
        const auto ended = std::make_shared<bool>(false);
        made.proxy->inject(Fault::slowReply, FaultScope::firstRequest, pathOf(kind));
        QCoro::Task<> pressing = pressRunning(kind, bills, cancellations, ended);
        QTRY_COMPARE(made.proxy->heldReplies(), 1);
        QCOMPARE(made.backend->requestsTo(pathOf(kind)).size(), 1);

        // Another person, or the same on another server, has a selection of the same order.
        leave(change);
        LocalStorage::updateProductsSelecting(kOrder, keptSoup(3), keptSoup(3).noteForProcessOrder, 3);
        made.proxy->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(endedMovingClock(*ended), 30000);
        // Nothing of the reply is applied here.
        QCOMPARE(soupSelected(), 3);
        QCOMPARE(pendingChangesHere().size(), 0);

        comeBack(change);
        // Where it was made, the change is settled: nothing is left to answer, the sent dishes left the selection.
        QCOMPARE(pendingChangesHere().size(), 0);
        QCOMPARE(soupSelected(), 0);
        QCOMPARE(received(kind), 1);
        if (send)
            QCOMPARE(made.restaurant->kitchenUnitsOf(kKeptSoup), 2);
    }

    // A change is prepared (what the order held before it is read) before it is recorded and sent: when another
    // account or server is chosen meanwhile, nothing of it is sent or recorded.
    void aChangePreparedBeforeTheScopeChangedIsNotSent_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("kind");
        for (const char* change : {"log-out, another account", "switch account", "other server and back"})
            for (const char* kind : {"kitchen send", "dish cancellation"})
                QTest::addRow("%s, %s", change, kind) << QString::fromLatin1(change) << QString::fromLatin1(kind);
    }
    void aChangePreparedBeforeTheScopeChangedIsNotSent() {
        QFETCH(QString, change);
        QFETCH(QString, kind);
        BillPost bills = billPost();
        DishCancellation cancellations = dishCancellation();
        ServerUnderTest& made = here();
        // The read of the order before the change is held until the other scope is chosen.
        made.proxy->addScript({.fault = Fault::slowReply, .times = 1, .methods = FaultMethods::reads});
        const auto ended = std::make_shared<bool>(false);
        QCoro::Task<> pressing = pressRunning(kind, bills, cancellations, ended);
        QTRY_COMPARE(made.proxy->heldReplies(), 1);
        m_clockStands = true;
        leave(change);
        made.proxy->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(*ended, 30000);
        m_clockStands = false;
        QCOMPARE(pendingChangesHere().size(), 0);

        comeBack(change);
        QCOMPARE(pendingChangesHere().size(), 0);
        QCOMPARE(received(kind), 0);
        QCOMPARE(kitchenSends(), 0);
    }

    // A change whose reply was lost is read back on its own server only: while another is chosen, what that one's
    // back end holds of an order of the same number proves nothing, and the change stays pending.
    void onlyItsOwnServerTellsWhatBecameOfAChange_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"kitchen send", "dish cancellation", "bill", "order change"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void onlyItsOwnServerTellsWhatBecameOfAChange() {
        QFETCH(QString, kind);
        const bool send = kind == QLatin1String("kitchen send");
        BillPost bills = billPost();
        DishCancellation cancellations = dishCancellation();
        ServerUnderTest& made = here();
        FaultProxy& proxy = *made.proxy;
        pressUnknown(kind);
        // Long enough ago that a read which does not find it would prove it absent.
        m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count() + 1);
        proxy.addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
        const qsizetype faultedBefore = proxy.faulted().size();
        const auto ended = std::make_shared<bool>(false);
        QCoro::Task<> pressing = pressRunning(kind, bills, cancellations, ended);
        // The press reads it back when the other server is chosen.
        QTRY_VERIFY(proxy.faulted().size() > faultedBefore);
        m_clockStands = true;
        changeServer();
        m_clockStands = false;
        proxy.inject(Fault::none, FaultScope::everyRequest);
        QTRY_VERIFY_WITH_TIMEOUT(endedMovingClock(*ended), 30000);

        changeServer();
        m_fixture.selection->changeOrderSelect(order15());
        // Back on its server, it is still pending, with the dishes it sent, and it arrived once.
        QCOMPARE(pendingChangesHere().size(), 1);
        QCOMPARE(soupSelected(), send ? 2 : 0);
        answeredDoneOnce(kind);
        if (send) {
            QCOMPARE(made.restaurant->kitchenUnitsOf(kKeptSoup), 2);
            QCOMPARE(soupSelected(), 0);
        }
    }
};

ZANTHOR_TEST(KeptScopeTest)
#include "tst_kept_scope.moc"
