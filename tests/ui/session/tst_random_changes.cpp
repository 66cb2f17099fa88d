#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/change_engine.h"
#include "core/changes/order_change_rules.h"
#include "core/changes/pending_record.h"
#include "core/services/bill_post.h"
#include "core/services/dish_cancellation.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QTest>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace random_changes {

using namespace live_restaurant;

// What the person presses: the kitchen send of order 15's selection, a new order on table 3, the move,
// cancellation, transfer and change of reservation of order 15 (which share one pending record), the bill of the
// order on table 5, the cancellation of a dish of order 15, and the acceptance of a guest's request of order 15.
enum class Op { kitchenSend, newOrder, move, cancel, transfer, reservation, bill, dishCancellation, onlineDecision };
// The operations whose intentions are counted one by one (the kitchen send is counted in units).
constexpr std::array kCountedOps{Op::newOrder,    Op::move, Op::cancel,           Op::transfer,
                                 Op::reservation, Op::bill, Op::dishCancellation, Op::onlineDecision};
// What the network does to the press's change (the first request of it) and to the reads while it runs.
enum class Trouble { none, lostReply, failingReads, lateReply, reset };

const char* nameOf(Op op) {
    switch (op) {
    case Op::kitchenSend:
        return "kitchen send";
    case Op::newOrder:
        return "new order";
    case Op::move:
        return "move";
    case Op::cancel:
        return "cancel";
    case Op::transfer:
        return "transfer";
    case Op::reservation:
        return "reservation change";
    case Op::bill:
        return "bill";
    case Op::dishCancellation:
        return "dish cancellation";
    case Op::onlineDecision:
        return "online decision";
    }
    return "?";
}

const char* nameOf(Trouble trouble) {
    switch (trouble) {
    case Trouble::none:
        return "none";
    case Trouble::lostReply:
        return "lost reply";
    case Trouble::failingReads:
        return "lost reply, reads failing";
    case Trouble::lateReply:
        return "late reply held";
    case Trouble::reset:
        return "reset";
    }
    return "?";
}

constexpr qint64 kDish = 101;
constexpr qint64 kOtherDish = 202;
// A transfer goes to one of these tables, another than the order's, and the order stays the waiter's: one that keeps
// its tables is reported done by a read that finds the tables whoever holds the order, and one to another waiter
// whose reply is lost is later said not to have arrived.
const QList<qint64> kTransferTables{7, 2};
const QList<qint64> kNewOrderTables{3};
const QString kReason = QStringLiteral("Khách đổi món");

ProductModel dish(qint64 units) {
    ProductModel product;
    product.id = kDish;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = units;
    product.noteForProcessOrder = QStringLiteral("Ít hành");
    return product;
}

// One unit of the dish cancelled; it waits for the kitchen display, so no ticket is printed for it.
ProductCheckoutModel cancelledDish() {
    ProductCheckoutModel line;
    line.id = kDish;
    line.name = QStringLiteral("Phở bò tái");
    line.unitPrice = QStringLiteral("65000");
    line.quantity = 1;
    line.quantityCancel = -1;
    line.cancelType = 1;
    return line;
}

// A reservation as the order takes it, already in that status at the tables: nothing more is written to it.
ReservationModel reservationAt(const QString& id, ReservationStatus status, const QList<TableModel>& tables) {
    ReservationModel reservation;
    reservation.id = JsonValue(Json(id.toStdString()));
    reservation.status = ReservationStatusEx::type(status);
    QStringList names;
    for (const TableModel& table : tables) {
        reservation.tableId << table.id;
        names << table.name.value_or(QString());
    }
    reservation.table = names.join(QStringLiteral(", "));
    return reservation;
}

QList<TableModel> tablesNamed(const QList<qint64>& ids) {
    QList<TableModel> tables;
    for (qint64 id : ids)
        tables << tableNamed(id, QStringLiteral("Bàn %1").arg(id));
    return tables;
}

JsonValue requestIdOf(const QString& request) {
    return JsonValue(Json(request.toStdString()));
}

// An intention of one operation: how many the person had, whether the last one is still theirs to finish, how many
// the person answered "it was done" for, and what the open one asks for.
struct Intentions {
    int count = 0;
    bool open = false;
    int answeredDone = 0;
    QList<qint64> tables;
    qint64 waiterId = kWaiter;
    QString reservation;
    QString request;
};

// One server the login may point at: its restaurant behind a proxy, and what the person intended there.
struct Server {
    // None for the fixture's own back end.
    std::unique_ptr<FakeBackend> ownBackend;
    FakeBackend* backend = nullptr;
    std::unique_ptr<LiveRestaurant> restaurant;
    std::unique_ptr<FaultProxy> proxy;
    qint64 billOrder = -1;
    std::map<Op, Intentions> intentions;
    // Units of the dish put in the selection for this server, less those forgotten at a log-out.
    qint64 intendedUnits = 0;
    // Units forgotten with the selection when the server was left: never sent, or sent while pending.
    qint64 unitsForgotten = 0;
    qint64 unitsAnsweredSent = 0;
    // The records it held when another server was chosen; none while it is in use.
    std::optional<QStringList> recordsLeft;
    bool visited = false;
};

// The app's session stores over the settings store, in front of two servers, each a restaurant that follows what it
// receives behind a proxy that faults what a step asks. It keeps what the person intended on each and checks, after
// every step, that no back end ever carried an intention out twice, that nothing was reported done that the back end
// does not hold (unless the person answered so), and that every pending record is one a press of the screens reaches.
class World {
public:
    World() {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_fixture.init({clockAt(m_clock)});
        LoginResponse login = sampleLogin(m_fixture.backend());
        // The kitchen display without tickets: the send involves no printer.
        login.restaurant->posStatus = true;
        login.restaurant->areaStatus = 0;
        m_fixture.storeLogin(login);
        m_login = login;
        for (std::size_t i = 0; i < m_servers.size(); ++i) {
            Server& server = m_servers[i];
            if (i > 0)
                server.ownBackend = std::make_unique<FakeBackend>();
            server.backend = i == 0 ? &m_fixture.backend() : server.ownBackend.get();
            server.restaurant = std::make_unique<LiveRestaurant>(*server.backend);
            server.restaurant->stampNewOrdersWith(m_clock);
            server.restaurant->takeBillsAndRequests(*server.backend);
            server.billOrder = server.restaurant->openOrder({.tables = {5}, .waiterId = kWaiter});
            server.proxy = std::make_unique<FaultProxy>(server.backend->port());
        }
        here().visited = true;
        LocalStorage::setApiUrl(here().proxy->baseUrl());
        m_fixture.loginContext.serverAddress = here().proxy->baseUrl();
        // Longer than any local reply; a late reply is held beyond it.
        m_fixture.client()->setTimeout(1000ms);
        selectOrder();
        LocalStorage::updateProductsSelecting(kOrder, dish(2), dish(2).noteForProcessOrder, 2);
        here().intendedUnits = 2;
    }

    ~World() {
        for (Server& server : m_servers) {
            server.proxy.reset();
            server.restaurant.reset();
        }
        m_fixture.cleanup();
        for (Server& server : m_servers)
            server.ownBackend.reset();
        m_clock.reset();
    }

    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void press(Op op, Trouble trouble) {
        selectOrder();
        const QList<ProductModel> products = selectedProducts();
        if (op == Op::kitchenSend ? products.isEmpty() && !hasPending(QStringLiteral("kitchen_send")) : !offered(op))
            return;
        if (op != Op::kitchenSend)
            open(op);
        injectTrouble(trouble, pathOf(op));
        const std::optional<QString> shown = pressOnce(op, products);
        here().proxy->inject(Fault::none, FaultScope::everyRequest);
        here().proxy->onForward({});
        // A send reported done put every line of the selection with the kitchen.
        if (op == Op::kitchenSend && !shown)
            RC_ASSERT(here().restaurant->kitchenUnitsOf(kDish) + here().unitsAnsweredSent + here().unitsForgotten >=
                      here().intendedUnits);
        if (op != Op::kitchenSend) {
            Intentions& intentions = here().intentions[op];
            if (!shown) {
                RC_ASSERT(arrivals(here(), op) + intentions.answeredDone >= intentions.count);
                intentions.open = false;
            } else if (*shown == S::current().request_not_found()) {
                RC_ASSERT(arrivals(here(), op) + intentions.answeredDone < intentions.count);
            }
        }
        check();
    }

    // The person answers the question of one of the pending records, if there is one (also of a change known to have
    // arrived whose follow-up is still due: the answer writes nothing again).
    void answer(int which, bool done, bool readsFail) {
        const QList<PendingChangeEntry> pending = pendingChangesHere();
        if (pending.isEmpty())
            return;
        const PendingChangeEntry entry = pending[which % pending.size()];
        selectOrder();
        if (readsFail)
            here().proxy->addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
        const qint64 unitsBefore = selectionUnits();
        std::optional<Op> about;
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (entry.kind == QLatin1String("new_order")) {
            if (m_fixture.changes->pendingCreateOf(kNewOrderTables))
                about = Op::newOrder;
        } else if (entry.kind == QLatin1String("order_change")) {
            if (const std::optional<PendingOrderChange> change = m_fixture.changes->pendingChangeOf(order))
                about = opOf(*change);
        } else if (entry.kind == QLatin1String("bill")) {
            about = Op::bill;
        } else if (entry.kind == QLatin1String("dish cancellation")) {
            about = Op::dishCancellation;
        } else if (entry.kind == QLatin1String("online_decision")) {
            about = Op::onlineDecision;
        }
        const Settled<AnswerOutcome> outcome = answerRecord(entry.kind, done, here());
        here().proxy->inject(Fault::none, FaultScope::everyRequest);
        RC_ASSERT(outcome.value.has_value());
        if (outcome.value->end == AnswerEnd::written && done) {
            if (entry.kind == QLatin1String("kitchen_send"))
                here().unitsAnsweredSent += unitsBefore - selectionUnits();
            else if (about) {
                here().intentions[*about].answeredDone += 1;
                here().intentions[*about].open = false;
            }
        }
        check();
    }

    // The held requests reach the back end.
    void deliverLate() {
        deliverLateTo(here());
        check();
    }

    // Long enough for any pending change's read-backs to prove it absent. What is on its way arrives within that
    // bound, as the read-backs count on.
    void timePasses() {
        deliverLate();
        m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
        check();
    }

    // The app starts again over the same settings: what was in memory is gone. What it had sent reaches the back
    // end before it starts: the late reply it no longer waits for cannot speak for it.
    void restart() {
        for (Server& server : m_servers)
            deliverLateTo(server);
        m_fixture.settings().reopen();
        ProviderContainer& container = *m_fixture.container;
        m_fixture.changes = std::make_shared<OrderChanges>(
            container.read(orderRepositoryProvider), container.read(reservationRepositoryProvider),
            container.read(customerRepositoryProvider), m_fixture.selection, m_fixture.events, m_clock);
        auto kitchen = std::make_shared<KitchenSend>(
            container.read(orderRepositoryProvider), container.read(printRetryEngineProvider),
            LocalStorage::settleSentSelection, LocalStorage::getDataLogin, m_clock);
        m_fixture.cart = std::make_shared<CartSelection>(m_fixture.selection, m_fixture.events, kitchen);
        // Kept in memory per server: each server's is gone.
        const QString inUse = LocalStorage::getApiUrl();
        for (Server& server : m_servers) {
            LocalStorage::setApiUrl(server.proxy->baseUrl());
            forgetLateFailures(QStringLiteral("kitchen_send"), QString::number(kOrder));
            forgetLateFailures(QStringLiteral("new_order"), QStringLiteral("3"));
            forgetLateFailures(QStringLiteral("order_change"), QString::number(kOrder));
            forgetLateFailures(QStringLiteral("bill"), QString::number(server.billOrder));
            forgetLateFailures(QStringLiteral("dish cancellation"), QString::number(kOrder));
            for (const QString& request : server.restaurant->requestIds())
                forgetLateFailures(QStringLiteral("online_decision"), decisionSubject(request));
        }
        LocalStorage::setApiUrl(inUse);
        check();
    }

    // The waiter logs out and in again: the dishes not yet sent are forgotten, those of a pending send kept.
    void logOutAndIn() {
        const qint64 before = selectionUnits();
        finish(m_fixture.session->logout());
        m_fixture.storeLogin(m_login);
        selectOrder();
        here().intendedUnits -= before - selectionUnits();
        check();
    }

    // The login is pointed at the other server and the waiter logs in there, as the server settings do it: the
    // records of the server left stay with it, and are there again as they were when it is chosen again.
    void changeServer() {
        Server& leaving = here();
        leaving.recordsLeft = recordsHere();
        const QList<PendingChangeEntry> leavingRecords = pendingChangesHere();
        const qint64 before = selectionUnits();
        const QString leavingScope = LocalStorage::keptScope(LocalStorage::KeptScope::person);
        finish(LocalStorage::clearLogin());
        m_here = 1 - m_here;
        Server& arriving = here();
        LocalStorage::changeServerConfig(arriving.proxy->baseUrl(), LocalStorage::getStyle(),
                                         LocalStorage::getEnableOrderOnline(), std::nullopt);
        m_fixture.loginContext.serverAddress = arriving.proxy->baseUrl();
        m_fixture.storeLogin(m_login);
        m_fixture.selection->initialize();
        selectOrder();
        leaving.unitsForgotten += before - unitsKeptIn(leavingScope);
        // Answered here, a kind of record that only the server left holds finds nothing to settle.
        QStringList kindsHere;
        for (const PendingChangeEntry& entry : pendingChangesHere())
            kindsHere << entry.kind;
        for (const PendingChangeEntry& entry : leavingRecords) {
            if (kindsHere.contains(entry.kind))
                continue;
            const Settled<AnswerOutcome> outcome = answerRecord(entry.kind, true, leaving);
            RC_ASSERT(outcome.value.has_value());
            RC_ASSERT(outcome.value->end == AnswerEnd::nothingPending);
        }
        if (arriving.recordsLeft)
            RC_ASSERT(recordsHere() == *arriving.recordsLeft);
        arriving.recordsLeft.reset();
        arriving.visited = true;
        check();
    }

    // One more unit of the dish in the selection.
    void addDish() {
        selectOrder();
        const qint64 before = selectionUnits();
        static_cast<void>(m_fixture.cart->addProductToOrder(dish(1)));
        here().intendedUnits += selectionUnits() - before;
        check();
    }

    // Another device sends a round of the order with another dish.
    void roundElsewhere() {
        here().restaurant->sendRoundElsewhere(
            Json::array({{{"item_id", kOtherDish}, {"name", "x"}, {"quantity", 1}, {"notes", ""}}}));
        check();
    }

    // A guest of the order asks for more from the table's code.
    void guestRequests() {
        here().restaurant->requestMore();
        check();
    }

    // Another device turns the first waiting request of the guests down.
    void declinedElsewhere() {
        if (const std::optional<QString> waiting = here().restaurant->waitingRequest())
            here().restaurant->decideElsewhere(*waiting, requestStatusCode(RequestStatus::cancelled));
        check();
    }

    // Another device cancels a unit of the dish for another reason.
    void cancelledElsewhere() {
        here().restaurant->cancelElsewhere(kDish, 1, QStringLiteral("Hết món"));
        check();
    }

    // Every pending record is settled by one more press of its operation (a bill, which no read settles, by the
    // cashier's true answer), once the network works and the read-backs' window has passed; on each server used.
    void settleEverything() {
        settleHere();
        if (m_servers[1 - m_here].visited) {
            changeServer();
            settleHere();
        }
    }

private:
    Server& here() { return m_servers[m_here]; }

    // The person's answer for the record of that kind, as its question asks it of the server's subject.
    Settled<AnswerOutcome> answerRecord(const QString& kind, bool done, Server& server) {
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (kind == QLatin1String("kitchen_send"))
            return finish(m_fixture.cart->answerPendingSend(order, done, confirmedByWaiter()));
        if (kind == QLatin1String("new_order"))
            return finish(m_fixture.changes->answerPendingCreate(kNewOrderTables, done, confirmedByWaiter()));
        if (kind == QLatin1String("order_change"))
            return finish(m_fixture.changes->answerPendingChange(order, done, confirmedByWaiter()));
        if (kind == QLatin1String("bill"))
            return finish(billPost().answer(server.billOrder, done, confirmedByWaiter()));
        if (kind == QLatin1String("dish cancellation"))
            return finish(dishCancellation().answer(order, done, confirmedByWaiter()));
        RC_ASSERT(kind == QLatin1String("online_decision"));
        return finish(answerChange(decisionRule(server.intentions[Op::onlineDecision].request), done, SettleWindow{},
                                   m_clock, confirmedByWaiter()));
    }

    void settleHere() {
        here().proxy->inject(Fault::none, FaultScope::everyRequest);
        deliverLate();
        timePasses();
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (hasPending(QStringLiteral("kitchen_send")))
            pressOnce(Op::kitchenSend, selectedProducts());
        if (hasPending(QStringLiteral("new_order")))
            pressOnce(Op::newOrder, {});
        if (const std::optional<PendingOrderChange> pending = m_fixture.changes->pendingChangeOf(order)) {
            const Op op = opOf(*pending);
            RC_ASSERT(here().intentions[op].open);
            pressOnce(op, {});
        }
        if (DishCancellation::hasPending(kOrder))
            pressOnce(Op::dishCancellation, {});
        if (hasPending(QStringLiteral("online_decision")))
            pressOnce(Op::onlineDecision, {});
        if (BillPost::hasPending(here().billOrder))
            pressOnce(Op::bill, {});
        check();
        // What no read settles (a bill, a request decided otherwise) the person answers truly.
        for (const Op op : {Op::bill, Op::onlineDecision}) {
            const QString kind = op == Op::bill ? QStringLiteral("bill") : QStringLiteral("online_decision");
            const QList<PendingChangeEntry> unsettled = pendingChangesHere();
            for (qsizetype i = 0; i < unsettled.size(); ++i) {
                const Intentions& intentions = here().intentions[op];
                if (unsettled[i].kind == kind)
                    answer(int(i), arrivals(here(), op) + intentions.answeredDone >= intentions.count, false);
            }
        }
        const QList<PendingChangeEntry> left = pendingChangesHere();
        RC_ASSERT(left.isEmpty());
    }

    // Runs the call to its end, moving the clock whenever it waits on it.
    template <class T>
    Settled<T> finish(QCoro::Task<T> call) {
        Settled<T> result = settleMovingClock(std::move(call), *m_clock, SettleWindow().step, 30000);
        RC_ASSERT(result.done);
        return result;
    }

    std::shared_ptr<OrderRepository> repository() const { return m_fixture.container->read(orderRepositoryProvider); }

    BillPost billPost() const { return BillPost(repository(), m_clock); }

    DishCancellation dishCancellation() const {
        return DishCancellation(repository(), m_fixture.container->read(printRetryEngineProvider), m_clock);
    }

    ChangeRule<PendingOnlineDecision, bool> decisionRule(const QString& request) const {
        return onlineDecisionRule(repository(), m_clock, kOrder, requestIdOf(request), {}, RequestStatus::accepted,
                                  QString());
    }

    static QString decisionSubject(const QString& request) {
        return QString::number(kOrder) + QLatin1Char('.') + requestIdOf(request).toText();
    }

    // The records of this server and account as the question lists them.
    static QStringList recordsHere() {
        QStringList records;
        for (const PendingChangeEntry& entry : pendingChangesHere())
            records << entry.kind + QLatin1Char(' ') + entry.subject + (entry.arrived ? " arrived" : "");
        return records;
    }

    void deliverLateTo(Server& server) {
        const int held = server.proxy->lateRequests();
        if (held == 0)
            return;
        const qsizetype before = server.backend->requestCount();
        server.proxy->deliverLate();
        RC_ASSERT(QTest::qWaitFor([&] { return server.backend->requestCount() >= before + held; }, 10000));
    }

    void selectOrder() {
        const std::optional<OrderModel> selected = m_fixture.selection->getOrderSelect();
        if (selected && selected->id == kOrder)
            return;
        m_fixture.selection->changeOrderSelect(orderNamed(kOrder, QStringLiteral("Bàn 1")));
    }

    QList<ProductModel> selectedProducts() const {
        for (const auto& entry : LocalStorage::getProductsSelecting())
            if (entry.orderId == kOrder)
                return entry.products;
        return {};
    }

    // The units of the dish the selection of the order holds in that scope, whichever scope is chosen now.
    static qint64 unitsKeptIn(const QString& scope) {
        const std::optional<QByteArray> text =
            LocalStorage::pendingChangeText(settings::productsSelectingIn(scope, kOrder));
        if (!text)
            return 0;
        qint64 units = 0;
        for (const ProductModel& product : recordFromJson<ProductSelectingModel>(parseJson(*text)).products)
            units += product.id == kDish ? product.numberSelecting : 0;
        return units;
    }

    qint64 selectionUnits() const {
        qint64 units = 0;
        for (const ProductModel& product : selectedProducts())
            units += product.id == kDish ? product.numberSelecting : 0;
        return units;
    }

    bool hasPending(const QString& kind) const {
        for (const PendingChangeEntry& entry : pendingChangesHere())
            if (entry.kind == kind)
                return true;
        return false;
    }

    // Which operation a change of order 15 on record is.
    static Op opOf(const PendingOrderChange& change) {
        if (change.reservationChange)
            return Op::reservation;
        return change.cancel ? Op::cancel : kTransferTables.contains(change.tables.value(0)) ? Op::transfer : Op::move;
    }

    static QString pathOf(Op op) {
        switch (op) {
        case Op::kitchenSend:
        case Op::dishCancellation:
            return kKitchenPath;
        case Op::bill:
            return kBillPath;
        case Op::onlineDecision:
            return kDecisionPath;
        default:
            return kCreatePath;
        }
    }

    // Whether the screens offer the operation: a new order only on a free table, a cancellation or change of
    // reservation only of an open order, a bill only of an open order, a decision only on a waiting request, unless
    // the person's earlier press of it is unfinished.
    bool offered(Op op) {
        const auto found = here().intentions.find(op);
        if (found != here().intentions.end() && found->second.open)
            return true;
        const LiveRestaurant& restaurant = *here().restaurant;
        switch (op) {
        case Op::newOrder:
            return restaurant.ordersOn(kNewOrderTables) == 0;
        case Op::cancel:
        case Op::reservation:
            return !restaurant.order(kOrder).tables.isEmpty();
        case Op::bill:
            return restaurant.isOpen(here().billOrder);
        case Op::onlineDecision:
            return restaurant.waitingRequest().has_value();
        default:
            return true;
        }
    }

    // A new intention of the operation unless the last one is unfinished; it asks for what differs from now.
    void open(Op op) {
        Intentions& intentions = here().intentions[op];
        if (intentions.open)
            return;
        intentions.open = true;
        intentions.count += 1;
        const LiveRestaurant::Order& order = here().restaurant->order(kOrder);
        if (op == Op::move)
            intentions.tables = order.tables == QList<qint64>{4} ? QList<qint64>{1} : QList<qint64>{4};
        if (op == Op::transfer) {
            intentions.tables = {order.tables == QList<qint64>{kTransferTables[0]} ? kTransferTables[1]
                                                                                   : kTransferTables[0]};
            intentions.waiterId = kWaiter;
        }
        if (op == Op::reservation) {
            intentions.tables = order.tables;
            intentions.reservation =
                order.reservation == QLatin1String("R1") ? QStringLiteral("R2") : QStringLiteral("R1");
        }
        if (op == Op::onlineDecision)
            intentions.request = here().restaurant->waitingRequest().value_or(QString());
    }

    void injectTrouble(Trouble trouble, const QString& path) {
        FaultProxy& proxy = *here().proxy;
        switch (trouble) {
        case Trouble::none:
            proxy.inject(Fault::none, FaultScope::everyRequest);
            break;
        case Trouble::lostReply:
            proxy.inject(Fault::lostReply, FaultScope::firstRequest, path);
            break;
        case Trouble::failingReads:
            proxy.inject(Fault::lostReply, FaultScope::firstRequest, path);
            // The reads before the send pass; those after it fail.
            proxy.onForward([&proxy, change = "POST " + path.toUtf8()](const QByteArray& request) {
                if (request.startsWith(change))
                    proxy.addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
            });
            break;
        case Trouble::lateReply:
            proxy.inject(Fault::lateDelivery, FaultScope::firstRequest, path);
            break;
        case Trouble::reset:
            proxy.inject(Fault::reset, FaultScope::firstRequest, path);
            break;
        }
    }

    // One press as the screen makes it: none when it reports its own change done, else the text shown.
    std::optional<QString> pressOnce(Op op, QList<ProductModel> products) {
        OrderChanges& changes = *m_fixture.changes;
        const Intentions& intentions = here().intentions[op];
        const QString earlierSettled = QStringLiteral("earlier change settled");
        const OrderModel order15 = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (op == Op::kitchenSend) {
            const auto result = finish(m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi nhanh"), products));
            if (!result.value)
                return result.failureText();
            // An earlier send settled by this press is not this press's send.
            if (result.value->kind == KitchenSendOutcome::Kind::sent)
                return result.value->earlier ? std::optional(earlierSettled) : std::nullopt;
            return result.value->text;
        }
        if (op == Op::newOrder) {
            const auto result = finish(changes.createNewOrder(kNewOrderTables, std::nullopt));
            if (!result.value)
                return result.failureText();
            if (result.value->errorCreate)
                return result.value->errorCreate;
            return result.value->orderId ? std::nullopt : std::optional(QStringLiteral("no order id"));
        }
        if (op == Op::bill) {
            PaymentParam param;
            param.order = orderNamed(here().billOrder, QStringLiteral("Bàn 5"));
            const Settled<void> result = finish(billPost().post(param, {}));
            return result.failure ? std::optional(result.failureText()) : std::nullopt;
        }
        if (op == Op::dishCancellation) {
            const PrintRetryAsk printed = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                co_return PrintRetryAnswer::printed;
            };
            const auto result =
                finish(dishCancellation().cancel(order15, kReason, {cancelledDish()}, true, printed, {}));
            if (!result.value)
                return result.failureText();
            if (result.value->kind == KitchenSendOutcome::Kind::sent)
                return result.value->earlier ? std::optional(earlierSettled) : std::nullopt;
            return result.value->text;
        }
        if (op == Op::onlineDecision) {
            const auto result = finish(runChange(decisionRule(intentions.request), SettleWindow{}, m_clock));
            if (!result.value)
                return result.failureText();
            if (result.value->end == ChangeEnd::arrived)
                return result.value->earlier ? std::optional(earlierSettled) : std::nullopt;
            return changeEndText(result.value->end, result.value->failure);
        }
        Settled<UpdateOrderResult> result;
        if (op == Op::transfer) {
            WaiterModel waiter;
            waiter.id = intentions.waiterId;
            OrderModel order = order15;
            QStringList tables;
            for (qint64 table : here().restaurant->order(kOrder).tables)
                tables << QString::number(table);
            order.tableId = tables.join(QLatin1Char(','));
            result = finish(changes.transferOrder(intentions.tables, order, waiter, tablesNamed(intentions.tables)));
        } else if (op == Op::cancel) {
            result = finish(changes.updateOrder({}, true, {}));
        } else if (op == Op::reservation) {
            const QList<TableModel> tables = tablesNamed(intentions.tables);
            const QString previous =
                intentions.reservation == QLatin1String("R1") ? QStringLiteral("R2") : QStringLiteral("R1");
            result = finish(changes.updateReservationOrder(
                intentions.tables, reservationAt(previous, ReservationStatus::accept, tables),
                reservationAt(intentions.reservation, ReservationStatus::process, tables), tables));
        } else {
            result = finish(changes.updateOrder(intentions.tables, false, tablesNamed(intentions.tables)));
        }
        return result.value ? result.value->error : std::optional(result.failureText());
    }

    // How many times the server's back end received the operation's change.
    static int arrivals(Server& server, Op op) {
        if (op == Op::bill)
            return server.restaurant->bills();
        if (op == Op::dishCancellation) {
            int count = 0;
            for (const RecordedRequest& request : server.backend->requestsTo(kKitchenPath))
                count += Json::parse(request.body.toStdString()).contains("content_cancel_order") ? 1 : 0;
            return count;
        }
        if (op == Op::onlineDecision)
            return int(server.backend->requestsTo(kDecisionPath).size());
        int count = 0;
        for (const RecordedRequest& request : server.backend->requestsTo(kCreatePath)) {
            const Json body = Json::parse(request.body.toStdString());
            Op received = Op::move;
            if (body["order_id"].get<qint64>() == 0)
                received = Op::newOrder;
            else if (body.contains("sale_name"))
                received = Op::reservation;
            else if (!body["waiter_id_transfer"].is_null())
                received = Op::transfer;
            else if (tableIdsOf(body["table_id"]).isEmpty())
                received = Op::cancel;
            count += received == op ? 1 : 0;
        }
        return count;
    }

    bool isPending(Op op) {
        switch (op) {
        case Op::newOrder:
            return m_fixture.changes->pendingCreateOf(kNewOrderTables).has_value();
        case Op::bill:
            return BillPost::hasPending(here().billOrder);
        case Op::dishCancellation:
            return DishCancellation::hasPending(kOrder);
        case Op::onlineDecision:
            return pendingOnlineDecision(kOrder, requestIdOf(here().intentions[op].request)).has_value();
        default:
            return m_fixture.changes->pendingChangeOf(orderNamed(kOrder, QStringLiteral("Bàn 1"))).has_value();
        }
    }

    void check() {
        for (Server& server : m_servers) {
            // Never carried out twice, on any server.
            for (Op op : kCountedOps)
                RC_ASSERT(arrivals(server, op) <= server.intentions[op].count);
            // No unit of the dish cooked twice.
            RC_ASSERT(server.restaurant->kitchenUnitsOf(kDish) <= server.intendedUnits);
        }
        Server& server = here();
        for (Op op : kCountedOps) {
            Intentions& intentions = server.intentions[op];
            // One the back end holds and the app no longer keeps pending is finished.
            if (intentions.open && !isPending(op) && arrivals(server, op) + intentions.answeredDone >= intentions.count)
                intentions.open = false;
        }
        // None left the selection that the kitchen does not have, unless the person answered that it reached the
        // kitchen or it was forgotten with the server left.
        RC_ASSERT(server.restaurant->kitchenUnitsOf(kDish) + selectionUnits() + server.unitsAnsweredSent +
                      server.unitsForgotten >=
                  server.intendedUnits);
        // Every pending record is one that a press of the screens asks about.
        QStringList decisions;
        for (const QString& request : server.restaurant->requestIds())
            decisions << decisionSubject(request);
        const QString order = QString::number(kOrder);
        for (const PendingChangeEntry& entry : pendingChangesHere()) {
            const bool reachable =
                (entry.kind == QLatin1String("kitchen_send") && entry.subject == order) ||
                (entry.kind == QLatin1String("new_order") && entry.subject == QLatin1String("3")) ||
                (entry.kind == QLatin1String("order_change") && entry.subject == order) ||
                (entry.kind == QLatin1String("bill") && entry.subject == QString::number(server.billOrder)) ||
                (entry.kind == QLatin1String("dish cancellation") && entry.subject == order) ||
                (entry.kind == QLatin1String("online_decision") && decisions.contains(entry.subject));
            RC_ASSERT(reachable);
        }
    }

    HomeFixture m_fixture;
    LoginResponse m_login;
    std::shared_ptr<ManualClock> m_clock;
    std::array<Server, 2> m_servers;
    std::size_t m_here = 0;
};

// The generated steps keep nothing of their own: the world holds what was intended.
struct Model {};
using Step = rc::state::Command<Model, World>;

struct Press : Step {
    Op op = *rc::gen::element(Op::kitchenSend, Op::newOrder, Op::move, Op::cancel, Op::transfer, Op::reservation,
                              Op::bill, Op::dishCancellation, Op::onlineDecision);
    Trouble trouble =
        *rc::gen::element(Trouble::none, Trouble::lostReply, Trouble::failingReads, Trouble::lateReply, Trouble::reset);
    void run(const Model&, World& world) const override { world.press(op, trouble); }
    void show(std::ostream& os) const override { os << "press " << nameOf(op) << " (" << nameOf(trouble) << ")"; }
};

struct Answer : Step {
    int which = *rc::gen::inRange(0, 3);
    bool done = *rc::gen::arbitrary<bool>();
    bool readsFail = *rc::gen::arbitrary<bool>();
    void run(const Model&, World& world) const override { world.answer(which, done, readsFail); }
    void show(std::ostream& os) const override {
        os << "answer pending record " << which << (done ? ": it was done" : ": it was not")
           << (readsFail ? " (reads failing)" : "");
    }
};

struct DeliverLate : Step {
    void run(const Model&, World& world) const override { world.deliverLate(); }
    void show(std::ostream& os) const override { os << "the held requests arrive"; }
};

struct TimePasses : Step {
    void run(const Model&, World& world) const override { world.timePasses(); }
    void show(std::ostream& os) const override { os << "the read-backs' window passes"; }
};

struct Restart : Step {
    void run(const Model&, World& world) const override { world.restart(); }
    void show(std::ostream& os) const override { os << "restart"; }
};

struct LogOutAndIn : Step {
    void run(const Model&, World& world) const override { world.logOutAndIn(); }
    void show(std::ostream& os) const override { os << "log out and in"; }
};

struct AddDish : Step {
    void run(const Model&, World& world) const override { world.addDish(); }
    void show(std::ostream& os) const override { os << "one more dish in the selection"; }
};

struct RoundElsewhere : Step {
    void run(const Model&, World& world) const override { world.roundElsewhere(); }
    void show(std::ostream& os) const override { os << "another device sends a round of the order"; }
};

struct GuestRequests : Step {
    void run(const Model&, World& world) const override { world.guestRequests(); }
    void show(std::ostream& os) const override { os << "a guest asks for more"; }
};

struct DeclinedElsewhere : Step {
    void run(const Model&, World& world) const override { world.declinedElsewhere(); }
    void show(std::ostream& os) const override { os << "another device turns a guest's request down"; }
};

struct CancelledElsewhere : Step {
    void run(const Model&, World& world) const override { world.cancelledElsewhere(); }
    void show(std::ostream& os) const override { os << "another device cancels a unit of the dish for another reason"; }
};

struct ChangeServer : Step {
    void run(const Model&, World& world) const override { world.changeServer(); }
    void show(std::ostream& os) const override { os << "the login changes server"; }
};

// A number from the environment, or the fallback.
quint64 fromEnvironment(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace random_changes

using namespace random_changes;

// Random sequences of presses, answers, faults, restarts and changes of server against restaurants that follow what
// they receive.
// Normal runs try a fixed seed and a few sequences; ZANTHOR_RANDOM_TESTS and ZANTHOR_RANDOM_SEED (set by
// scripts/test --stress) try more. A failure prints its seed and the shortest sequence found.
class RandomChangesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noIntentionIsCarriedOutTwice() {
        rc::detail::TestParams params;
        params.seed = fromEnvironment("ZANTHOR_RANDOM_SEED", 20260305);
        params.maxSuccess = int(fromEnvironment("ZANTHOR_RANDOM_TESTS", 6));
        params.maxSize = 20;
        // RapidCheck prints its configuration: it names the seed in use.
        qputenv("RC_PARAMS", "seed=" + QByteArray::number(params.seed));
        const auto result = rc::detail::checkTestable(
            [] {
                World world;
                rc::state::check(
                    Model{}, world,
                    rc::state::gen::execOneOfWithArgs<Press, Press, Press, Press, Press, Answer, Answer, Answer,
                                                      DeliverLate, TimePasses, Restart, LogOutAndIn, AddDish,
                                                      RoundElsewhere, GuestRequests, DeclinedElsewhere,
                                                      CancelledElsewhere, ChangeServer>());
                world.settleEverything();
            },
            rc::detail::TestMetadata{}, params);
        std::ostringstream shown;
        rc::detail::printResultMessage(result, shown);
        QVERIFY2(result.is<rc::detail::SuccessResult>(),
                 qPrintable(QStringLiteral("seed %1\n%2").arg(params.seed).arg(QString::fromStdString(shown.str()))));
    }
};

ZANTHOR_TEST(RandomChangesTest)
#include "tst_random_changes.moc"
