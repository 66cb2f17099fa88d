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
#include "core/changes/pending_record.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "core/storages/local_storage.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QTest>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace random_changes {

using namespace live_restaurant;

// What the person presses: the kitchen send of order 15's selection, a new order on table 3, and the move,
// cancellation and transfer of order 15 (which share one pending record).
enum class Op { kitchenSend, newOrder, move, cancel, transfer };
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

ProductModel dish(qint64 units) {
    ProductModel product;
    product.id = kDish;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = units;
    product.noteForProcessOrder = QStringLiteral("Ít hành");
    return product;
}

// An intention of one order operation: how many the person had, whether the last one is still theirs to finish,
// how many the person answered "it was done" for, and what the open one asks for.
struct Intentions {
    int count = 0;
    bool open = false;
    int answeredDone = 0;
    QList<qint64> tables;
    qint64 waiterId = kWaiter;
};

// The app's session stores over the settings store, in front of a restaurant that follows what it receives, behind
// a proxy that faults what a step asks. It keeps what the person intended and checks, after every step, that the
// back end never carried an intention out twice, that nothing was reported done that the back end does not hold
// (unless the person answered so), and that every pending record is one a press of the screens reaches.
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
        m_restaurant = std::make_unique<LiveRestaurant>(m_fixture.backend());
        m_restaurant->stampNewOrdersWith(m_clock);
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; a late reply is held beyond it.
        m_fixture.client()->setTimeout(1000ms);
        selectOrder();
        LocalStorage::updateProductsSelecting(kOrder, dish(2), dish(2).noteForProcessOrder, 2);
        m_intendedUnits = 2;
    }

    ~World() {
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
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
        injectTrouble(trouble, op == Op::kitchenSend ? kKitchenPath : kCreatePath);
        const std::optional<QString> shown = pressOnce(op, products);
        m_proxy->inject(Fault::none, FaultScope::everyRequest);
        m_proxy->onForward({});
        // A send reported done put every line of the selection with the kitchen.
        if (op == Op::kitchenSend && !shown)
            RC_ASSERT(m_restaurant->kitchenUnitsOf(kDish) + m_unitsAnsweredSent >= m_intendedUnits);
        if (op != Op::kitchenSend) {
            Intentions& intentions = m_intentions[op];
            if (!shown) {
                RC_ASSERT(arrivals(op) + intentions.answeredDone >= intentions.count);
                intentions.open = false;
            } else if (*shown == S::current().request_not_found()) {
                RC_ASSERT(arrivals(op) + intentions.answeredDone < intentions.count);
            }
        }
        check();
    }

    // The person answers the question of one of the pending records, if there is one (also of a send known to have
    // arrived whose ticket is still due: the answer writes nothing again).
    void answer(int which, bool done, bool readsFail) {
        const QList<PendingChangeEntry> pending = pendingChangesHere();
        if (pending.isEmpty())
            return;
        const QString kind = pending[which % pending.size()].kind;
        const Op op = kind == QLatin1String("kitchen_send") ? Op::kitchenSend
                      : kind == QLatin1String("new_order")  ? Op::newOrder
                                                            : Op::move;
        selectOrder();
        if (readsFail)
            m_proxy->addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
        const qint64 unitsBefore = selectionUnits();
        std::optional<Op> about;
        Settled<AnswerOutcome> outcome;
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (op == Op::kitchenSend) {
            outcome = finish(m_fixture.cart->answerPendingSend(order, done, confirmedByWaiter()));
        } else if (op == Op::newOrder) {
            if (m_fixture.changes->pendingCreateOf(kNewOrderTables))
                about = Op::newOrder;
            outcome = finish(m_fixture.changes->answerPendingCreate(kNewOrderTables, done, confirmedByWaiter()));
        } else {
            if (const std::optional<PendingOrderChange> pending = m_fixture.changes->pendingChangeOf(order))
                about = pending->cancel                                      ? Op::cancel
                        : kTransferTables.contains(pending->tables.value(0)) ? Op::transfer
                                                                             : Op::move;
            outcome = finish(m_fixture.changes->answerPendingChange(order, done, confirmedByWaiter()));
        }
        m_proxy->inject(Fault::none, FaultScope::everyRequest);
        RC_ASSERT(outcome.value.has_value());
        if (outcome.value->end == AnswerEnd::written && done) {
            if (op == Op::kitchenSend)
                m_unitsAnsweredSent += unitsBefore - selectionUnits();
            else if (about) {
                m_intentions[*about].answeredDone += 1;
                m_intentions[*about].open = false;
            }
        }
        check();
    }

    // The held requests reach the back end.
    void deliverLate() {
        const int held = m_proxy->lateRequests();
        if (held == 0)
            return;
        const qsizetype before = m_fixture.backend().requestCount();
        m_proxy->deliverLate();
        RC_ASSERT(QTest::qWaitFor([&] { return m_fixture.backend().requestCount() >= before + held; }, 10000));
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
        deliverLate();
        m_fixture.settings().reopen();
        ProviderContainer& container = *m_fixture.container;
        m_fixture.changes = std::make_shared<OrderChanges>(
            container.read(orderRepositoryProvider), container.read(reservationRepositoryProvider),
            container.read(customerRepositoryProvider), m_fixture.selection, m_fixture.events, m_clock);
        auto kitchen = std::make_shared<KitchenSend>(
            container.read(orderRepositoryProvider), container.read(printRetryEngineProvider),
            LocalStorage::settleSentSelection, LocalStorage::getDataLogin, m_clock);
        m_fixture.cart = std::make_shared<CartSelection>(m_fixture.selection, m_fixture.events, kitchen);
        forgetLateFailures(QStringLiteral("kitchen_send"), QString::number(kOrder));
        forgetLateFailures(QStringLiteral("new_order"), QStringLiteral("3"));
        forgetLateFailures(QStringLiteral("order_change"), QString::number(kOrder));
        check();
    }

    // The waiter logs out and in again: the dishes not yet sent are forgotten, those of a pending send kept.
    void logOutAndIn() {
        const qint64 before = selectionUnits();
        finish(m_fixture.session->logout());
        m_fixture.storeLogin(m_login);
        selectOrder();
        m_intendedUnits -= before - selectionUnits();
        check();
    }

    // One more unit of the dish in the selection.
    void addDish() {
        selectOrder();
        const qint64 before = selectionUnits();
        static_cast<void>(m_fixture.cart->addProductToOrder(dish(1)));
        m_intendedUnits += selectionUnits() - before;
        check();
    }

    // Another device sends a round of the order with another dish.
    void roundElsewhere() {
        m_restaurant->sendRoundElsewhere(
            Json::array({{{"item_id", kOtherDish}, {"name", "x"}, {"quantity", 1}, {"notes", ""}}}));
        check();
    }

    // Every pending record is settled by one more press of its operation, once the network works and the
    // read-backs' window has passed.
    void settleEverything() {
        m_proxy->inject(Fault::none, FaultScope::everyRequest);
        deliverLate();
        timePasses();
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (hasPending(QStringLiteral("kitchen_send")))
            pressOnce(Op::kitchenSend, selectedProducts());
        if (hasPending(QStringLiteral("new_order")))
            pressOnce(Op::newOrder, {});
        if (const std::optional<PendingOrderChange> pending = m_fixture.changes->pendingChangeOf(order)) {
            const Op op = pending->cancel                                      ? Op::cancel
                          : kTransferTables.contains(pending->tables.value(0)) ? Op::transfer
                                                                               : Op::move;
            RC_ASSERT(m_intentions[op].open);
            pressOnce(op, {});
        }
        check();
        const QList<PendingChangeEntry> left = pendingChangesHere();
        RC_ASSERT(left.isEmpty());
    }

private:
    // Runs the call to its end, moving the clock whenever it waits on it.
    template <class T>
    Settled<T> finish(QCoro::Task<T> call) {
        Settled<T> result = settleMovingClock(std::move(call), *m_clock, SettleWindow().step, 30000);
        RC_ASSERT(result.done);
        return result;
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

    // Whether the screens offer the operation: a new order only on a free table, a cancellation only of an open
    // order, unless the person's earlier press of it is unfinished.
    bool offered(Op op) const {
        const auto found = m_intentions.find(op);
        if (found != m_intentions.end() && found->second.open)
            return true;
        if (op == Op::newOrder)
            return m_restaurant->ordersOn(kNewOrderTables) == 0;
        if (op == Op::cancel)
            return !m_restaurant->order(kOrder).tables.isEmpty();
        return true;
    }

    // A new intention of the operation unless the last one is unfinished; it asks for what differs from now.
    void open(Op op) {
        Intentions& intentions = m_intentions[op];
        if (intentions.open)
            return;
        intentions.open = true;
        intentions.count += 1;
        const LiveRestaurant::Order& order = m_restaurant->order(kOrder);
        if (op == Op::move)
            intentions.tables = order.tables == QList<qint64>{4} ? QList<qint64>{1} : QList<qint64>{4};
        if (op == Op::transfer) {
            intentions.tables = {order.tables == QList<qint64>{kTransferTables[0]} ? kTransferTables[1]
                                                                                   : kTransferTables[0]};
            intentions.waiterId = kWaiter;
        }
    }

    void injectTrouble(Trouble trouble, const QString& path) {
        switch (trouble) {
        case Trouble::none:
            m_proxy->inject(Fault::none, FaultScope::everyRequest);
            break;
        case Trouble::lostReply:
            m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, path);
            break;
        case Trouble::failingReads:
            m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, path);
            // The reads before the send pass; those after it fail.
            m_proxy->onForward([this, change = "POST " + path.toUtf8()](const QByteArray& request) {
                if (request.startsWith(change))
                    m_proxy->addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
            });
            break;
        case Trouble::lateReply:
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, path);
            break;
        case Trouble::reset:
            m_proxy->inject(Fault::reset, FaultScope::firstRequest, path);
            break;
        }
    }

    // One press as the screen makes it: none when it reports success, else the text shown.
    std::optional<QString> pressOnce(Op op, QList<ProductModel> products) {
        OrderChanges& changes = *m_fixture.changes;
        const Intentions& intentions = m_intentions[op];
        if (op == Op::kitchenSend) {
            const auto result = finish(m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi nhanh"), products));
            if (!result.value)
                return result.failureText();
            // An earlier send settled by this press is not this press's send.
            if (result.value->kind == KitchenSendOutcome::Kind::sent)
                return result.value->earlier ? std::optional(QStringLiteral("earlier send settled")) : std::nullopt;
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
        Settled<UpdateOrderResult> result;
        if (op == Op::transfer) {
            WaiterModel waiter;
            waiter.id = intentions.waiterId;
            OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
            QStringList tables;
            for (qint64 table : m_restaurant->order(kOrder).tables)
                tables << QString::number(table);
            order.tableId = tables.join(QLatin1Char(','));
            result = finish(changes.transferOrder(
                intentions.tables, order, waiter,
                {tableNamed(intentions.tables.value(0), QStringLiteral("Bàn %1").arg(intentions.tables.value(0)))}));
        } else if (op == Op::cancel) {
            result = finish(changes.updateOrder({}, true, {}));
        } else {
            const qint64 table = intentions.tables.value(0);
            result = finish(changes.updateOrder(intentions.tables, false,
                                                {tableNamed(table, QStringLiteral("Bàn %1").arg(table))}));
        }
        return result.value ? result.value->error : std::optional(result.failureText());
    }

    // How many times the back end received the operation's change.
    int arrivals(Op op) {
        int count = 0;
        for (const RecordedRequest& request : m_fixture.backend().requestsTo(kCreatePath)) {
            const Json body = Json::parse(request.body.toStdString());
            Op received = Op::move;
            if (body["order_id"].get<qint64>() == 0)
                received = Op::newOrder;
            else if (!body["waiter_id_transfer"].is_null())
                received = Op::transfer;
            else if (tableIdsOf(body["table_id"]).isEmpty())
                received = Op::cancel;
            count += received == op ? 1 : 0;
        }
        return count;
    }

    void check() {
        for (Op op : {Op::newOrder, Op::move, Op::cancel, Op::transfer}) {
            Intentions& intentions = m_intentions[op];
            // Never carried out twice.
            RC_ASSERT(arrivals(op) <= intentions.count);
            // One the back end holds and the app no longer keeps pending is finished.
            const bool pending =
                op == Op::newOrder
                    ? m_fixture.changes->pendingCreateOf(kNewOrderTables).has_value()
                    : m_fixture.changes->pendingChangeOf(orderNamed(kOrder, QStringLiteral("Bàn 1"))).has_value();
            if (intentions.open && !pending && arrivals(op) + intentions.answeredDone >= intentions.count)
                intentions.open = false;
        }
        const qint64 kitchen = m_restaurant->kitchenUnitsOf(kDish);
        // No unit of the dish cooked twice, and none left the selection that the kitchen does not have, unless the
        // person answered that it reached the kitchen.
        RC_ASSERT(kitchen <= m_intendedUnits);
        RC_ASSERT(kitchen + selectionUnits() + m_unitsAnsweredSent >= m_intendedUnits);
        // Every pending record is one that a press of the screens asks about.
        for (const PendingChangeEntry& entry : pendingChangesHere()) {
            const bool reachable =
                (entry.kind == QLatin1String("kitchen_send") && entry.subject == QString::number(kOrder)) ||
                (entry.kind == QLatin1String("new_order") && entry.subject == QLatin1String("3")) ||
                (entry.kind == QLatin1String("order_change") && entry.subject == QString::number(kOrder));
            RC_ASSERT(reachable);
        }
    }

    HomeFixture m_fixture;
    LoginResponse m_login;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<LiveRestaurant> m_restaurant;
    std::unique_ptr<FaultProxy> m_proxy;
    std::map<Op, Intentions> m_intentions;
    qint64 m_intendedUnits = 0;
    qint64 m_unitsAnsweredSent = 0;
};

// The generated steps keep nothing of their own: the world holds what was intended.
struct Model {};
using Step = rc::state::Command<Model, World>;

struct Press : Step {
    Op op = *rc::gen::element(Op::kitchenSend, Op::newOrder, Op::move, Op::cancel, Op::transfer);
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

// A number from the environment, or the fallback.
quint64 fromEnvironment(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace random_changes

using namespace random_changes;

// Random sequences of presses, answers, faults and restarts against a restaurant that follows what it receives.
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
                    rc::state::gen::execOneOfWithArgs<Press, Press, Press, Answer, Answer, DeliverLate, TimePasses,
                                                      Restart, LogOutAndIn, AddDish, RoundElsewhere>());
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
