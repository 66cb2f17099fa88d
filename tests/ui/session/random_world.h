#pragma once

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

#include <rapidcheck.h>

#include <QTest>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

namespace zanthor::test::random_changes {

using namespace std::chrono_literals;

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
// A transfer to other tables goes to one of these, another than the order's.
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

// Another dish the selection may hold, which the unit count leaves aside.
ProductModel otherDish() {
    ProductModel product;
    product.id = kOtherDish;
    product.name = QStringLiteral("Nem rán");
    product.unitPrice = QStringLiteral("45000");
    product.numberSelecting = 1;
    return product;
}

// What a transfer asks for: other tables for the same waiter, another waiter and other tables, or another waiter at
// the same tables.
enum class TransferKind { otherTables, otherWaiter, keepsTables };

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
    // A guest's request accepted, or turned down.
    bool accept = true;
    // The variant of the step that opened it.
    int variant = 0;
};

// A kitchen send the person answered as arrived: its note (every send has its own) and its units of the dish.
struct AnsweredSend {
    QString note;
    qint64 units = 0;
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
    // Units of the dish put in the selection for this server, less those that leaving it forgets with a selection
    // that no send needs.
    qint64 intendedUnits = 0;
    QList<AnsweredSend> answeredSends;
    // What it kept when another server was chosen: the units of a selection that a pending send needs, and its
    // records; none while it is in use.
    qint64 keptUnits = 0;
    std::optional<QStringList> recordsLeft;
    bool visited = false;
};

// The app's session stores over the settings store, in front of two servers, each a restaurant that follows what it
// receives behind a proxy that faults what a step asks. It keeps what the person intended on each and checks, after
// every step, that no back end ever carried an intention out twice, that every unit of the dish put in the selection
// is with the kitchen, still selected or answered for by the person, that nothing was reported done that the back end
// does not hold (unless the person answered so), and that every pending record is one a press of the screens reaches
// in its own scope.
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

    // Whether this server and account hold a pending record, one of a change of order 15, a send that needs the
    // selection.
    bool holdsPending() const { return !pendingChangesHere().isEmpty(); }
    bool holdsOrderChange() const { return hasPending(QStringLiteral("order_change")); }
    bool holdsSend() const { return sendNeedsSelection(); }
    // Whether a press of the operation does something now: the screens offer it, or, for the kitchen send, dishes
    // are selected or a send is pending.
    bool offers(Op op) {
        if (op == Op::kitchenSend)
            return !selectedProducts().isEmpty() || hasPending(QStringLiteral("kitchen_send"));
        return offered(op);
    }
    // Whether the person's last intention of the operation is still theirs to finish.
    bool intends(Op op) const {
        const auto found = here().intentions.find(op);
        return found != here().intentions.end() && found->second.open;
    }
    // The variant of the operation's last intention: what a press of it asked for.
    int variantOf(Op op) const {
        const auto found = here().intentions.find(op);
        return found == here().intentions.end() ? 0 : found->second.variant;
    }
    // Whether a guest's request waits for a decision.
    bool requestWaits() const { return here().restaurant->waitingRequest().has_value(); }
    // Whether requests are held on their way to the back end.
    bool requestsHeld() { return here().proxy->lateRequests() > 0; }
    // Whether a line of the selection takes a note edit: one that no pending send carries.
    bool mayEditNote() {
        selectOrder();
        const CartSelection::DishesAwaitingSend locked = m_fixture.cart->dishesAwaitingSend();
        for (const ProductModel& product : selectedProducts())
            if (!locked.contains(product.id))
                return true;
        return false;
    }

    // Each step answers whether it acted: a press the screens do not offer, or an answer without a question, does not.
    bool press(Op op, Trouble trouble, int variant) {
        selectOrder();
        const QList<ProductModel> products = selectedProducts();
        if (op == Op::kitchenSend ? products.isEmpty() && !hasPending(QStringLiteral("kitchen_send")) : !offered(op))
            return false;
        if (op != Op::kitchenSend)
            open(op, variant);
        injectTrouble(trouble, pathOf(op));
        const qint64 kitchenBefore = here().restaurant->kitchenUnitsOf(kDish);
        const QString note = QStringLiteral("Gọi nhanh %1").arg(++m_sends);
        const std::optional<QString> shown = pressOnce(op, products, note);
        here().proxy->inject(Fault::none, FaultScope::everyRequest);
        here().proxy->onForward({});
        // A send reported done put this press's units with the kitchen, and only those.
        if (op == Op::kitchenSend && !shown) {
            qint64 pressed = 0;
            for (const ProductModel& product : products)
                pressed += product.id == kDish ? product.numberSelecting : 0;
            RC_ASSERT(here().restaurant->kitchenUnitsOf(kDish) - kitchenBefore == pressed);
            RC_ASSERT(here().restaurant->roundsNoted(note) == 1);
        }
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
        return true;
    }

    // The person answers the question of one of the pending records, if there is one (also of a change known to have
    // arrived whose follow-up is still due: the answer writes nothing again).
    bool answer(int which, bool done, bool readsFail) {
        const QList<PendingChangeEntry> pending = pendingChangesHere();
        if (pending.isEmpty())
            return false;
        const PendingChangeEntry entry = pending[which % pending.size()];
        selectOrder();
        if (readsFail)
            here().proxy->addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
        std::optional<Op> about;
        std::optional<AnsweredSend> send;
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (entry.kind == QLatin1String("kitchen_send")) {
            if (const std::optional<PendingKitchenSend> record = KitchenSend::pendingOf(kOrder)) {
                send = AnsweredSend{.note = record->description};
                for (const ProductModel& product : record->products)
                    send->units += product.id == kDish ? product.numberSelecting : 0;
            }
        } else if (entry.kind == QLatin1String("new_order")) {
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
            if (send)
                here().answeredSends << *send;
            else if (about) {
                here().intentions[*about].answeredDone += 1;
                here().intentions[*about].open = false;
            }
        }
        check();
        return true;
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
    // end before it starts, or, with a request in flight, right after: the late reply it no longer waits for cannot
    // speak for it either way.
    void restart(bool inFlight) {
        if (!inFlight)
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
        if (inFlight)
            for (Server& server : m_servers)
                deliverLateTo(server);
        check();
    }

    // The waiter logs out and in again: the dishes not yet sent are forgotten, a selection that a pending send needs
    // is kept whole, and so is every pending record.
    void logOutAndIn() {
        const qint64 before = selectionUnits();
        const bool needed = sendNeedsSelection();
        const QStringList records = recordsHere();
        finish(m_fixture.session->logout());
        m_fixture.storeLogin(m_login);
        selectOrder();
        RC_ASSERT(recordsHere() == records);
        if (needed)
            RC_ASSERT(selectionUnits() == before);
        else
            here().intendedUnits -= before;
        check();
    }

    // A colleague logs in on the device, presses the kitchen send of the order, and logs out; the waiter logs in
    // again. The colleague sees none of the waiter's dishes or records but the server's bill; the waiter finds them as
    // a log-out leaves them.
    void colleagueVisits() {
        const qint64 before = selectionUnits();
        const bool needed = sendNeedsSelection();
        const QStringList records = recordsHere();
        const qint64 kitchenBefore = here().restaurant->kitchenUnitsOf(kDish);
        finish(m_fixture.session->logout());
        LoginResponse colleague = m_login;
        colleague.user->id = kColleague;
        m_fixture.storeLogin(colleague);
        m_fixture.selection->initialize();
        selectOrder();
        const QList<ProductModel> products = selectedProducts();
        if (!products.isEmpty())
            pressOnce(Op::kitchenSend, products, QStringLiteral("Gọi nhanh %1").arg(++m_sends));
        RC_ASSERT(here().restaurant->kitchenUnitsOf(kDish) == kitchenBefore);
        RC_ASSERT(products.isEmpty());
        // Of the records, the colleague sees the server's alone: a bill.
        for (const PendingChangeEntry& entry : pendingChangesHere())
            RC_ASSERT(entry.kind == QLatin1String("bill"));
        finish(m_fixture.session->logout());
        m_fixture.storeLogin(m_login);
        m_fixture.selection->initialize();
        selectOrder();
        RC_ASSERT(recordsHere() == records);
        if (needed)
            RC_ASSERT(selectionUnits() == before);
        else
            here().intendedUnits -= before;
        check();
    }

    // The login is pointed at the other server and the waiter logs in there, as the server settings do it: the
    // selection no pending send needs is forgotten; what the server left keeps (its records, the selection its
    // pending send needs) is not seen on the other, and is there again as it was when it is chosen again.
    void changeServer() {
        Server& leaving = here();
        leaving.recordsLeft = recordsHere();
        const QList<PendingChangeEntry> leavingRecords = pendingChangesHere();
        if (sendNeedsSelection()) {
            leaving.keptUnits = selectionUnits();
        } else {
            leaving.intendedUnits -= selectionUnits();
            leaving.keptUnits = 0;
        }
        finish(LocalStorage::clearLogin());
        m_here = 1 - m_here;
        Server& arriving = here();
        LocalStorage::changeServerConfig(arriving.proxy->baseUrl(), LocalStorage::getStyle(),
                                         LocalStorage::getEnableOrderOnline(), std::nullopt);
        m_fixture.loginContext.serverAddress = arriving.proxy->baseUrl();
        m_fixture.storeLogin(m_login);
        m_fixture.selection->initialize();
        selectOrder();
        RC_ASSERT(selectionUnits() == arriving.keptUnits);
        arriving.keptUnits = 0;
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
        RC_ASSERT(recordsHere() == arriving.recordsLeft.value_or(QStringList()));
        arriving.recordsLeft.reset();
        arriving.visited = true;
        check();
    }

    // One more unit of the dish, or of the other dish, in the selection.
    void addDish(bool other) {
        selectOrder();
        const qint64 before = selectionUnits();
        static_cast<void>(m_fixture.cart->addProductToOrder(other ? otherDish() : dish(1)));
        here().intendedUnits += selectionUnits() - before;
        check();
    }

    // The quantity of the dish's line set as the menu's quantity field does it; while a send is pending only raised,
    // as its units are with the kitchen or on their way.
    bool changeQuantity(qint64 raise) {
        selectOrder();
        const qint64 before = selectionUnits();
        const qint64 quantity = sendNeedsSelection() ? before + raise : raise;
        static_cast<void>(m_fixture.cart->updateProductInOrder(dish(quantity), std::nullopt, quantity));
        here().intendedUnits += selectionUnits() - before;
        check();
        return true;
    }

    // The note of a line of the selection edited, where the menu lets it: not on a dish that a pending send carries.
    // The other dish's line first when asked and there is one.
    bool editNote(bool other) {
        selectOrder();
        const CartSelection::DishesAwaitingSend locked = m_fixture.cart->dishesAwaitingSend();
        std::optional<ProductModel> line;
        for (const ProductModel& product : selectedProducts())
            if (!locked.contains(product.id) && (!line || (product.id == kOtherDish) == other))
                line = product;
        if (!line)
            return false;
        const qint64 before = selectionUnits();
        static_cast<void>(
            m_fixture.cart->updateProductInOrder(*line, QStringLiteral("Không cay %1").arg(++m_notes), std::nullopt));
        RC_ASSERT(selectionUnits() == before);
        check();
        return true;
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
    bool declinedElsewhere() {
        const std::optional<QString> waiting = here().restaurant->waitingRequest();
        if (!waiting)
            return false;
        here().restaurant->decideElsewhere(*waiting, requestStatusCode(RequestStatus::cancelled));
        check();
        return true;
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
    const Server& here() const { return m_servers[m_here]; }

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
        const Intentions& decision = server.intentions[Op::onlineDecision];
        return finish(answerChange(decisionRule(decision.request, decision.accept), done, SettleWindow{}, m_clock,
                                   confirmedByWaiter()));
    }

    void settleHere() {
        here().proxy->inject(Fault::none, FaultScope::everyRequest);
        deliverLate();
        timePasses();
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (hasPending(QStringLiteral("kitchen_send")))
            pressOnce(Op::kitchenSend, selectedProducts(), QStringLiteral("Gọi nhanh %1").arg(++m_sends));
        if (hasPending(QStringLiteral("new_order")))
            pressOnce(Op::newOrder, {}, {});
        if (const std::optional<PendingOrderChange> pending = m_fixture.changes->pendingChangeOf(order)) {
            const Op op = opOf(*pending);
            RC_ASSERT(here().intentions[op].open);
            pressOnce(op, {}, {});
        }
        if (DishCancellation::hasPending(kOrder))
            pressOnce(Op::dishCancellation, {}, {});
        if (hasPending(QStringLiteral("online_decision")))
            pressOnce(Op::onlineDecision, {}, {});
        if (BillPost::hasPending(here().billOrder))
            pressOnce(Op::bill, {}, {});
        check();
        // What the person was told did not arrive, and the dishes still selected, are pressed once more.
        for (const Op op : kCountedOps)
            if (here().intentions[op].open && !isPending(op))
                press(op, Trouble::none, 0);
        if (!selectedProducts().isEmpty() && !hasPending(QStringLiteral("kitchen_send")))
            press(Op::kitchenSend, Trouble::none, 0);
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

    ChangeRule<PendingOnlineDecision, bool> decisionRule(const QString& request, bool accept) const {
        return onlineDecisionRule(repository(), m_clock, kOrder, requestIdOf(request), {},
                                  accept ? RequestStatus::accepted : RequestStatus::cancelled, QString());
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
        if (change.cancel)
            return Op::cancel;
        const bool transfer = change.waiterId != kWaiter || change.tables == change.previousTables ||
                              kTransferTables.contains(change.tables.value(0));
        return transfer ? Op::transfer : Op::move;
    }

    // Whether a kitchen send of the order is pending and still needs the selection's units.
    bool sendNeedsSelection() const {
        const std::optional<PendingKitchenSend> pending = KitchenSend::pendingOf(kOrder);
        return pending && !pending->selectionSettled;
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

    // A new intention of the operation unless the last one is unfinished; it asks for what differs from now (a
    // transfer of the kind, a decision accepting or turning down the request by the variant).
    void open(Op op, int variant) {
        Intentions& intentions = here().intentions[op];
        if (intentions.open)
            return;
        intentions.open = true;
        intentions.count += 1;
        intentions.variant = variant;
        const LiveRestaurant::Order& order = here().restaurant->order(kOrder);
        if (op == Op::move)
            intentions.tables = order.tables == QList<qint64>{4} ? QList<qint64>{1} : QList<qint64>{4};
        if (op == Op::transfer) {
            const auto kind = TransferKind(variant % 3);
            intentions.tables = {order.tables == QList<qint64>{kTransferTables[0]} ? kTransferTables[1]
                                                                                   : kTransferTables[0]};
            if (kind == TransferKind::keepsTables)
                intentions.tables = order.tables;
            intentions.waiterId = kind == TransferKind::otherTables ? kWaiter
                                  : order.waiterId == kColleague    ? kWaiter
                                                                    : kColleague;
        }
        if (op == Op::reservation) {
            intentions.tables = order.tables;
            intentions.reservation =
                order.reservation == QLatin1String("R1") ? QStringLiteral("R2") : QStringLiteral("R1");
        }
        if (op == Op::onlineDecision) {
            intentions.request = here().restaurant->waitingRequest().value_or(QString());
            intentions.accept = variant % 2 == 0;
        }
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
    std::optional<QString> pressOnce(Op op, QList<ProductModel> products, const QString& note) {
        OrderChanges& changes = *m_fixture.changes;
        const Intentions& intentions = here().intentions[op];
        const QString earlierSettled = QStringLiteral("earlier change settled");
        const OrderModel order15 = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (op == Op::kitchenSend) {
            const auto result = finish(m_fixture.cart->sendToKitchen({}, note, products));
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
            const auto result =
                finish(runChange(decisionRule(intentions.request, intentions.accept), SettleWindow{}, m_clock));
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
        default: {
            // The order's changes share one record: it is this operation's only when it asks for this.
            const std::optional<PendingOrderChange> change =
                m_fixture.changes->pendingChangeOf(orderNamed(kOrder, QStringLiteral("Bàn 1")));
            return change && opOf(*change) == op;
        }
        }
    }

    void check() {
        for (Server& server : m_servers) {
            // Never carried out twice, on any server.
            for (Op op : kCountedOps)
                RC_ASSERT(arrivals(server, op) <= server.intentions[op].count);
        }
        Server& server = here();
        for (Op op : kCountedOps) {
            Intentions& intentions = server.intentions[op];
            // One the back end holds and the app no longer keeps pending is finished.
            if (intentions.open && !isPending(op) && arrivals(server, op) + intentions.answeredDone >= intentions.count)
                intentions.open = false;
        }
        // Every unit of the dish put in the selection is with the kitchen, still selected, or answered as sent by the
        // person, exactly: none lost, none cooked twice, no send carried out twice.
        qint64 answered = 0;
        for (const AnsweredSend& send : server.answeredSends) {
            RC_ASSERT(server.restaurant->roundsNoted(send.note) <= 1);
            answered += server.restaurant->roundsNoted(send.note) == 0 ? send.units : 0;
        }
        // The units of a pending send that reached the kitchen stay selected until the app learns of it.
        qint64 inBoth = 0;
        if (const std::optional<PendingKitchenSend> send = KitchenSend::pendingOf(kOrder);
            send && !send->selectionSettled && server.restaurant->roundsNoted(send->description) > 0)
            inBoth = server.restaurant->kitchenUnitsNoted(kDish, send->description);
        RC_ASSERT(server.restaurant->kitchenUnitsOf(kDish) + selectionUnits() + answered - inBoth ==
                  server.intendedUnits);
        for (int send = 1; send <= m_sends; ++send)
            RC_ASSERT(server.restaurant->roundsNoted(QStringLiteral("Gọi nhanh %1").arg(send)) <= 1);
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
    // The kitchen sends pressed, each with a note of its own, and the notes edited.
    int m_sends = 0;
    int m_notes = 0;
};

} // namespace zanthor::test::random_changes
