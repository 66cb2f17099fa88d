#pragma once

#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "two_servers.h"

#include "base/l10n/l10n.h"
#include "core/changes/change_engine.h"
#include "core/changes/kept_payment.h"
#include "core/changes/order_change_rules.h"
#include "core/changes/paid_order.h"
#include "core/changes/pending_record.h"
#include "core/network/app_exception.h"
#include "core/network/late_reply.h"
#include "core/rules/reported_payment_rules.h"
#include "core/services/bill_post.h"
#include "core/services/dish_cancellation.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"

#include <rapidcheck.h>

#include <QTest>

#include <algorithm>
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
// order on table 5, the cancellation of a dish of order 15, the acceptance of a guest's request of order 15, and the
// withdrawal of a cancel request of order 15.
enum class Op {
    kitchenSend,
    newOrder,
    move,
    cancel,
    transfer,
    reservation,
    bill,
    dishCancellation,
    onlineDecision,
    recall
};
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
    case Op::recall:
        return "cancel request withdrawn";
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
const QString kQrPath = QStringLiteral("/v2/generate-qr-code");
const QString kGatewayPath = QStringLiteral("/v1/get-payment-gateway");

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
    // How many times the back end had received the operation's change when the open one was pressed.
    int arrivalsAtOpen = 0;
};

// A kitchen send the person answered as arrived: its note (every send has its own) and its units of the dish.
struct AnsweredSend {
    QString note;
    qint64 units = 0;
};

// What a payment reported on order 15 was charged with: the units of each dish and the guests.
struct Charged {
    QMap<qint64, qint64> units;
    qint64 adults = 0;
};

// The press of an operation that changes order 15's bill, once its payment was reported: what core's paid gate asks
// about.
std::optional<paid_order::BillOperation> gateOf(Op op, bool accept) {
    switch (op) {
    case Op::kitchenSend:
        return paid_order::BillOperation::kitchenSend;
    case Op::onlineDecision:
        return accept ? std::optional(paid_order::BillOperation::requestAccepted) : std::nullopt;
    case Op::cancel:
        return paid_order::BillOperation::orderCancelled;
    case Op::dishCancellation:
        return paid_order::BillOperation::dishesCancelled;
    case Op::recall:
        return paid_order::BillOperation::cancelRecalled;
    default:
        return std::nullopt;
    }
}

// One server the login may point at: its restaurant behind a proxy, and what the person intended there.
struct Server : ServerUnderTest {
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
    // A payment reported on order 15 whose bill is not posted yet, and what the last one reported was charged with.
    std::optional<Charged> paid;
    std::optional<Charged> charged;
    // At the last report: the units order 15's rounds had sent, and the requests the back end had received.
    qint64 sentAtReport = 0;
    qsizetype requestsAtReport = 0;
};

// The app's session stores over the settings store, in front of two servers, each a restaurant that follows what it
// receives behind a proxy that faults what a step asks. It keeps what the person intended on each and checks, after
// every step, that no back end ever carried an intention out twice, that every unit of the dish put in the selection
// is with the kitchen, still selected or answered for by the person, that nothing was reported done that the back end
// does not hold (unless the person answered so), and that every pending record is one a press of the screens reaches
// in its own scope.
class World {
public:
    explicit World(const restaurant::Options& options = sessionOptions()) {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_login = startOnServers(m_fixture, m_clock, m_servers);
        for (Server& server : m_servers) {
            server.restaurant->model().setOptions(options);
            server.restaurant->stampNewOrdersWith(m_clock);
            server.restaurant->takeCheckouts(*server.backend);
            // Order 15 has a round of the other dish already: its bill may be paid from the start.
            server.restaurant->sendRoundElsewhere(
                Json::array({{{"item_id", kOtherDish}, {"name", "x"}, {"quantity", 1}, {"notes", ""}}}));
        }
        here().visited = true;
        selectOrder();
        LocalStorage::updateProductsSelecting(kOrder, dish(2), dish(2).noteForProcessOrder, 2);
        here().intendedUnits = 2;
    }

    ~World() {
        m_checkoutPage.cancel();
        stopServers(m_fixture, m_servers);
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
    // Whether a kitchen send is pending and the selection holds more than it carries: another dish, or a note edited.
    bool selectionBeyondPendingSend() const {
        const std::optional<PendingKitchenSend> pending = KitchenSend::pendingOf(kOrder);
        if (!pending || pending->selectionSettled)
            return false;
        const auto lines = [](const QList<ProductModel>& products) {
            QStringList texts;
            for (const ProductModel& product : products)
                texts << QString::number(product.id) + QLatin1Char(' ') +
                             product.noteForProcessOrder.value_or(QString());
            texts.sort();
            return texts;
        };
        return lines(selectedProducts()) != lines(pending->products);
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
        if (op == Op::kitchenSend ? (products.isEmpty() && !hasPending(QStringLiteral("kitchen_send"))) || closed()
                                  : !offered(op))
            return false;
        if (op != Op::kitchenSend && op != Op::recall)
            open(op, variant);
        // Of an operation that changes the bill, pressed once order 15's payment was reported: unless it settles
        // a change recorded before, core refuses it with nothing sent and nothing recorded.
        const std::optional<paid_order::BillOperation> gate = gateOf(op, here().intentions[op].accept);
        const bool paidBefore = here().paid.has_value();
        const bool recordedBefore = recordOf(op);
        const int changesBefore = gatedChanges(op);
        m_gatedPress.reset();
        // A cancellation the back end applies after its reply is not found by a read-back right after it: its reply
        // comes whole.
        if (op == Op::dishCancellation &&
            here().restaurant->model().options().late.changes.contains(restaurant::Change::cancellation))
            trouble = Trouble::none;
        injectTrouble(trouble, pathOf(op));
        const qint64 kitchenBefore = here().restaurant->kitchenUnitsOf(kDish);
        const QString note = QStringLiteral("Gọi nhanh %1").arg(++m_sends);
        const std::optional<QString> shown = pressOnce(op, products, note);
        here().proxy->inject(Fault::none, FaultScope::everyRequest);
        here().proxy->onForward({});
        if (paidBefore && gate) {
            m_gatedPress = gate;
            if (!recordedBefore) {
                RC_ASSERT(shown.has_value());
                RC_ASSERT(gatedChanges(op) == changesBefore);
                RC_ASSERT(!recordOf(op));
            }
        }
        // A send reported done put this press's units with the kitchen, and only those.
        if (op == Op::kitchenSend && !shown) {
            qint64 pressed = 0;
            for (const ProductModel& product : products)
                pressed += product.id == kDish ? product.numberSelecting : 0;
            RC_ASSERT(here().restaurant->kitchenUnitsOf(kDish) - kitchenBefore == pressed);
            RC_ASSERT(here().restaurant->roundsNoted(note) == 1);
        }
        if (op != Op::kitchenSend && op != Op::recall) {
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

    // Whether a pending record is of a change the back end holds though the app does not know it: the one an answer
    // is most likely to get wrong.
    bool holdsUnknownArrival() {
        for (const PendingChangeEntry& entry : pendingChangesHere())
            if (!entry.arrived && backEndHolds(entry.kind))
                return true;
        return false;
    }

    // The person answers the question of one of the pending records, if there is one (also of a change known to have
    // arrived whose follow-up is still due: the answer writes nothing again); one whose change the back end holds
    // unknown to the app first when asked. An answer "it was not" is never taken where the fresh read before it finds
    // the change carried out.
    bool answer(int which, bool done, bool readsFail, bool heldFirst = false) {
        const QList<PendingChangeEntry> pending = pendingChangesHere();
        if (pending.isEmpty())
            return false;
        PendingChangeEntry entry = pending[which % pending.size()];
        if (heldFirst)
            for (const PendingChangeEntry& each : pending)
                if (!each.arrived && backEndHolds(each.kind))
                    entry = each;
        // The cashier answers the paid bill posted on the printed bill's word, which no read gives: only once the
        // back end holds it.
        if (done && entry.kind == QLatin1String("bill") && entry.subject == QString::number(kOrder) &&
            here().restaurant->billsOf15().isEmpty())
            return false;
        const bool held = !entry.arrived && backEndHolds(entry.kind);
        RC_LOG() << "answered: " << entry.kind.toStdString() << ' ' << entry.subject.toStdString() << '\n';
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
        } else if (entry.kind == QLatin1String("bill") && entry.subject == QString::number(here().billOrder)) {
            about = Op::bill;
        } else if (entry.kind == QLatin1String("dish cancellation")) {
            about = Op::dishCancellation;
        } else if (entry.kind == QLatin1String("online_decision")) {
            about = Op::onlineDecision;
        }
        const Settled<AnswerOutcome> outcome = answerRecord(entry.kind, entry.subject, done, here());
        here().proxy->inject(Fault::none, FaultScope::everyRequest);
        RC_ASSERT(outcome.value.has_value());
        if (held && !readsFail)
            RC_ASSERT(!(outcome.value->end == AnswerEnd::written && !done));
        if (outcome.value->end == AnswerEnd::written && done) {
            // The cashier's word that the paid bill was posted ends its payment, whatever is still on its way.
            if (entry.kind == QLatin1String("bill") && entry.subject == QString::number(kOrder))
                here().paid.reset();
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
    // bound, as the read-backs count on, on every server.
    void timePasses() {
        for (Server& server : m_servers)
            deliverLateTo(server);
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
        restartSession(m_fixture, m_clock);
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
            const Settled<AnswerOutcome> outcome = answerRecord(entry.kind, entry.subject, true, leaving);
            RC_ASSERT(outcome.value.has_value());
            RC_ASSERT(outcome.value->end == AnswerEnd::nothingPending);
        }
        RC_ASSERT(recordsHere() == arriving.recordsLeft.value_or(QStringList()));
        arriving.recordsLeft.reset();
        arriving.visited = true;
        check();
    }

    // Whether a kitchen send of the selection may be pressed here with its reply still on its way when the login
    // changes server: dishes are selected, no send is pending, the order is open and not paid.
    bool maySendAcrossServers() {
        selectOrder();
        return selectionUnits() > 0 && !hasPending(QStringLiteral("kitchen_send")) && !closed() && !here().paid;
    }

    // The kitchen send of the selection is pressed and reaches the back end, but its reply is on its way while the
    // login changes server and one more of the dish is selected there; then the reply comes. It settles the send
    // where it was made: the dishes leave that server's selection, the record there goes, and nothing of the server
    // chosen now changes.
    bool sendAcrossServers() {
        if (!maySendAcrossServers())
            return false;
        Server& made = here();
        const QList<ProductModel> products = selectedProducts();
        const QString note = QStringLiteral("Gọi nhanh %1").arg(++m_sends);
        // The reply is held past the change of server, longer than any local step.
        m_fixture.client()->setTimeout(60s);
        made.proxy->inject(Fault::slowReply, FaultScope::firstRequest, kKitchenPath);
        auto pressing = m_fixture.cart->sendToKitchen({}, note, products);
        RC_ASSERT(QTest::qWaitFor([&] { return made.proxy->heldReplies() == 1; }, 10000));
        made.proxy->inject(Fault::none, FaultScope::everyRequest);
        changeServer();
        addDish(false);
        // The dish of order 15 checked off on the server chosen: a send made on the other takes off no mark here.
        const bool markedBefore = dishMarked();
        if (!markedBefore)
            LocalStorage::updateCheckFoods(kOrder, kDish);
        RC_ASSERT(dishMarked());
        const QStringList records = recordsHere();
        made.proxy->releaseHeld();
        const auto pressed = finish(std::move(pressing));
        m_fixture.client()->setTimeout(1000ms);
        RC_ASSERT(pressed.value && pressed.value->kind == KitchenSendOutcome::Kind::sent);
        // Where it was made, the send is settled: its dishes are with the kitchen, not selected, not pending.
        RC_ASSERT(made.restaurant->roundsNoted(note) == 1);
        made.keptUnits = 0;
        if (made.recordsLeft)
            made.recordsLeft->removeIf(
                [](const QString& record) { return record.startsWith(QStringLiteral("kitchen_send ")); });
        // Nothing of it here.
        RC_ASSERT(recordsHere() == records);
        RC_ASSERT(dishMarked());
        // The waiter takes the mark off again, as it was.
        if (!markedBefore)
            LocalStorage::updateCheckFoods(kOrder, kDish);
        check();
        return true;
    }

    // Whether a kitchen send is pending here that the back end holds unknown to the app, nothing on its way: no
    // request held, and no late reply of the send that came or may still come (it settles the next press unread).
    bool holdsUnknownSend() {
        for (const PendingChangeEntry& entry : pendingChangesHere())
            if (entry.kind == QLatin1String("kitchen_send") && !entry.arrived && backEndHolds(entry.kind))
                return !requestsHeld() && !sendReplyKept();
        return false;
    }

    // The kitchen send pending here, which the back end holds unknown to the app, is pressed again long after it was
    // sent, this server's reads failing, and the login changes server while the press reads it back: the other
    // server's order 15 tells nothing of it, so it stays pending where it was made, to be found there.
    bool readBackAcrossServers() {
        if (!holdsUnknownSend())
            return false;
        Server& made = here();
        // What is on its way arrives within the bound, on every server.
        for (Server& server : m_servers)
            deliverLateTo(server);
        m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count() + 1);
        made.proxy->addScript({.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads});
        const qsizetype faultedBefore = made.proxy->faulted().size();
        selectOrder();
        auto pressing =
            m_fixture.cart->sendToKitchen({}, QStringLiteral("Gọi nhanh %1").arg(++m_sends), selectedProducts());
        // The press reads it back when the other server is chosen.
        RC_ASSERT(QTest::qWaitFor([&] { return made.proxy->faulted().size() > faultedBefore; }, 10000));
        changeServer();
        const auto pressed = finish(std::move(pressing));
        made.proxy->inject(Fault::none, FaultScope::everyRequest);
        RC_LOG() << "pressed: " << (pressed.value ? pressed.value->text : pressed.failureText()).toStdString() << '\n';
        check();
        return true;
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
    // Not while order 15's paid bill is on its way: the back end closes the order as it is when the bill arrives,
    // which no device can hold back.
    bool roundElsewhere() {
        if (BillPost::hasPending(kOrder) && requestsHeld())
            return false;
        here().restaurant->sendRoundElsewhere(
            Json::array({{{"item_id", kOtherDish}, {"name", "x"}, {"quantity", 1}, {"notes", ""}}}));
        check();
        return true;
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

    // Another device cancels a unit of the dish for another reason, also once its payment was reported: the bill
    // then posts below what the guest paid.
    bool cancelledElsewhere() {
        const QMap<qint64, qint64> billed = here().restaurant->billUnits();
        if (closed() || billed.isEmpty())
            return false;
        // The dish where the bill holds it, else the other one.
        const qint64 dish = billed.value(kDish) > 0 ? kDish : billed.firstKey();
        RC_ASSERT(here().restaurant->model().cancelElsewhere(kOrder, dish, 1, QStringLiteral("Hết món")));
        check();
        return true;
    }

    // Whether the back end holds changes it answered and has not applied.
    bool holdsLate() const {
        return std::any_of(m_servers.begin(), m_servers.end(),
                           [](const Server& server) { return server.restaurant->lateChanges() > 0; });
    }
    // The changes the back ends answered are applied now.
    void lateLands() {
        for (Server& server : m_servers)
            server.restaurant->applyLate();
        check();
    }
    // Whether order 15's rounds sent more units since its payment was reported, its bill not posted.
    bool addedSinceReport() const { return here().paid && unitsSentTo15(here()) > here().sentAtReport; }
    // The kinds of what a step did beside its own, taken once.
    QStringList takeDone() { return std::exchange(m_done, {}); }

    // Whether order 15 holds a payment reported here whose bill is not posted.
    bool paid() const { return here().paid.has_value(); }
    // Whether the payment server may report a payment of order 15 now: it is open with dishes on its bill and none is
    // reported, and nothing of it is on its way (the bill charged is the one the back end holds).
    bool mayReport() {
        return !here().paid && !closed() && !here().restaurant->billUnits().isEmpty() && settledFor15();
    }
    // Whether the cashier may post order 15's paid bill now: nothing that would take from it is on its way.
    bool mayPost() { return here().paid && settledFor15(); }
    // The operation that changes the bill which the last press asked for once order 15's payment was reported.
    std::optional<paid_order::BillOperation> gatedPress() const { return m_gatedPress; }

    // The payment server reports the guest's payment of order 15, as the checkout writes it; the store may refuse to
    // keep it for the step, after which it takes writes again.
    bool reportPayment(bool storeRefuses) {
        if (!mayReport())
            return false;
        const QString key = settings::pendingChangeIn(LocalStorage::keptScope(PendingScope::server),
                                                      kept_payment::kind(), QString::number(kOrder));
        if (storeRefuses)
            RC_ASSERT(m_fixture.settings().refuseWritesOf(key));
        const std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        RC_ASSERT(checkout->state().priceDataBillState == PageStateInitializeCommon::success);
        checkout->updatePaymentGatewayInfo(std::nullopt, true, true, false);
        closeCheckout();
        here().paid = Charged{.units = here().restaurant->billUnits(), .adults = here().restaurant->adults()};
        here().charged = here().paid;
        here().sentAtReport = unitsSentTo15(here());
        here().requestsAtReport = here().backend->requestCount();
        // A change the back end answered before the report lands after it.
        if (holdsLate()) {
            m_done << QStringLiteral("a change answered before the payment's report lands after it");
            for (Server& server : m_servers)
                server.restaurant->applyLate();
        }
        check();
        if (storeRefuses)
            RC_ASSERT(m_fixture.settings().allowWritesOf(key));
        return true;
    }

    // The order options attach a reservation's customer to order 15 once its payment was reported: core refuses it
    // with nothing sent, as every operation that changes the bill.
    bool attachCustomer() {
        if (!here().paid || closed())
            return false;
        const qsizetype before = here().backend->requestCount();
        const Settled<AddCustomerToOrderResult> added =
            finish(m_fixture.changes->addCustomerToOrder(kOrder, QStringLiteral("0903123456")));
        m_gatedPress = paid_order::BillOperation::customerAttached;
        RC_ASSERT(added.value->status == FindCustomerStatus::error);
        RC_ASSERT(here().backend->requestCount() == before);
        check();
        return true;
    }

    // Another device changes order 15's guests and its checkout is opened again: it shows the bill as it was charged,
    // whatever the back end's inputs are now.
    bool reloadBill() {
        if (!here().paid)
            return false;
        here().restaurant->guestsElsewhere();
        const std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        const Charged charged = *here().paid;
        RC_ASSERT(checkout->state().statusPaymentGateway);
        RC_ASSERT(checkout->state().numberOfAdults == charged.adults);
        const std::optional<ReportedPaymentModel> reported = checkout->reportedPayment();
        RC_ASSERT(reported.has_value());
        RC_ASSERT(reported_payment_rules::lineChanges(reported->linesCharged(), linesOf(charged.units)).isEmpty());
        closeCheckout();
        check();
        return true;
    }

    // Another device changes the number of order 15's guests.
    void guestsElsewhere() {
        here().restaurant->guestsElsewhere();
        check();
    }

    // The cashier posts the paid bill from the checkout, the network troubled as asked; where dishes were added since
    // the report, their cancellation first, as the checkout offers it. With the store refusing to forget the bill's
    // record, the bill's reply is lost and the cashier answers it paid: later presses post nothing and end as paid,
    // and once the store takes the removal, the paid clean-up is done.
    bool postPaid(Trouble trouble, bool refuseCleanUp) {
        Server& server = here();
        if (!mayPost())
            return false;
        const QString billKey = settings::pendingChangeIn(LocalStorage::keptScope(PendingScope::server),
                                                          QStringLiteral("bill"), QString::number(kOrder));
        if (refuseCleanUp)
            RC_ASSERT(m_fixture.settings().refuseRemovalsOf(billKey));
        injectTrouble(refuseCleanUp ? Trouble::lostReply : trouble, kBillPath);
        std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        std::optional<OperationFailure> failure = postFrom(*checkout);
        if (failure && !checkout->addedSinceReport().isEmpty()) {
            m_done << QStringLiteral("the checkout's cancel added dishes taken");
            finish(checkout->cancelAddedSinceReport(printedTicket()));
            if (!checkout->state().messageError.isEmpty())
                RC_LOG() << "added dishes not cancelled: " << checkout->state().messageError.toStdString() << '\n';
            failure = postFrom(*checkout);
        }
        server.proxy->inject(Fault::none, FaultScope::everyRequest);
        server.proxy->onForward({});
        if (refuseCleanUp) {
            // A bill an earlier press left unknown is read back, not sent again: only one that reached the back end
            // is answered paid and cleaned up.
            const bool posted = !server.restaurant->billsOf15().isEmpty();
            if (posted && BillPost::hasPending(kOrder)) {
                const Settled<AnswerOutcome> answered = finish(billPost().answer(kOrder, true, confirmedByWaiter()));
                RC_ASSERT(answered.value.has_value());
                RC_ASSERT(answered.value->end == AnswerEnd::written || answered.value->end == AnswerEnd::foundArrived);
            }
            if (posted) {
                checkout = openCheckout();
                RC_ASSERT(!postFrom(*checkout));
                RC_ASSERT(server.restaurant->billsOf15().size() == 1);
            }
            // The checkout knows the bill paid; the bill service's next press runs the clean-up again.
            RC_ASSERT(m_fixture.settings().allowRemovalsOf(billKey));
            if (posted && BillPost::hasPending(kOrder)) {
                PaymentParam param;
                param.order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
                RC_ASSERT(!finish(billPost().post(param, {})).failure);
                RC_ASSERT(!BillPost::hasPending(kOrder));
            }
        }
        closeCheckout();
        check();
        return true;
    }

    // Whether a change of order 15's bill that this device sent is pending with no known outcome: a kitchen send, a
    // dish cancellation, a guest's request accepted.
    bool billChangePending() {
        if (closed())
            return false;
        for (const PendingChangeEntry& entry : pendingChangesHere()) {
            if (entry.arrived)
                continue;
            if ((entry.kind == QLatin1String("kitchen_send") || entry.kind == QLatin1String("dish cancellation")) &&
                entry.subject == QString::number(kOrder))
                return true;
            if (entry.kind == QLatin1String("online_decision") && here().intentions[Op::onlineDecision].accept)
                return true;
        }
        return false;
    }

    // With a change of the bill pending, the payment dialog asks for the QR code and the gateway address, and the
    // cashier posts the bill by cash: none of them asks the back end for money or posts a bill.
    bool moneyWithChangePending() {
        if (!billChangePending())
            return false;
        Server& server = here();
        const qsizetype qrBefore = server.backend->requestsTo(kQrPath).size();
        const qsizetype gatewayBefore = server.backend->requestsTo(kGatewayPath).size();
        const int billsBefore = server.restaurant->bills();
        const std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        const std::shared_ptr<PaymentQRCodeNotifier> payment = m_fixture.container->read(paymentQrCodeProvider);
        const Settled<QrDynamicPaymentResult> qr = finish(payment->getQrDynamicPayment());
        RC_ASSERT(qr.value && qr.value->error.has_value());
        const Settled<PaymentGatewayUrlResult> gateway = finish(payment->getPaymentGateway());
        RC_ASSERT(gateway.value && gateway.value->error.has_value());
        PaymentMethod cash;
        cash.key = 1;
        cash.name = QStringLiteral("Tiền mặt");
        static_cast<void>(checkout->changePaymentMethod(cash));
        RC_ASSERT(postFrom(*checkout).has_value());
        closeCheckout();
        RC_ASSERT(server.backend->requestsTo(kQrPath).size() == qrBefore);
        RC_ASSERT(server.backend->requestsTo(kGatewayPath).size() == gatewayBefore);
        RC_ASSERT(server.restaurant->bills() == billsBefore);
        check();
        return true;
    }

    // Every input of the checkout changed once the payment was reported, from the drawn one on: after each, the page
    // goes on showing the bill as charged, and nothing of the order is written.
    bool checkoutInput(int first) {
        if (!here().paid || closed())
            return false;
        const std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        for (int input = 0; input < kCheckoutInputs; ++input)
            changeCheckoutInput(checkout, (first + input) % kCheckoutInputs);
        closeCheckout();
        check();
        return true;
    }
    static constexpr int kCheckoutInputs = 8;
    void changeCheckoutInput(const std::shared_ptr<CheckoutNotifier>& checkout, int which) {
        Server& server = here();
        const qsizetype before = server.backend->requestCount();
        switch (which) {
        case 0: {
            PaymentMethod card;
            card.key = 2;
            card.name = QStringLiteral("Thẻ");
            static_cast<void>(checkout->changePaymentMethod(card));
            break;
        }
        case 1:
            static_cast<void>(checkout->changeNumberOfPeople(here().paid->adults + 2, 1));
            break;
        case 2:
            checkout->changeNote(QStringLiteral("Khách quen"));
            break;
        case 3:
            static_cast<void>(checkout->onToggleCustomerPolicy(std::nullopt));
            finish(checkout->applyCustomerPolicy());
            break;
        case 4:
            finish(checkout->addCoupon(QStringLiteral("GIAM10")));
            break;
        case 5:
            finish(checkout->findCustomer(QStringLiteral("0903123456")));
            break;
        case 6:
            finish(checkout->resetCustomer());
            break;
        default:
            checkout->changeFlagInvoice(true);
            break;
        }
        for (qsizetype i = before; i < server.backend->requestCount(); ++i)
            RC_ASSERT(server.backend->requests()[i].method == "GET");
        RC_ASSERT(checkout->state().statusPaymentGateway);
        RC_ASSERT(checkout->state().numberOfAdults == here().paid->adults);
        const std::optional<ReportedPaymentModel> reported = checkout->reportedPayment();
        RC_ASSERT(reported.has_value());
        RC_ASSERT(reported_payment_rules::lineChanges(reported->linesCharged(), linesOf(here().paid->units)).isEmpty());
    }

    // Whether order 15's paid bill reached the back end with its reply lost: its record waits for an answer.
    bool billLandedUnknown() {
        return here().paid && BillPost::hasPending(kOrder) && !here().restaurant->billsOf15().isEmpty() &&
               !requestsHeld();
    }

    // The cashier answers the paid bill's question from the checkout and closes the page while the answer's read
    // runs, if it reads; opened again, the checkout knows the bill posted and posts no other.
    bool answerWithPageClosed() {
        if (!billLandedUnknown())
            return false;
        Server& server = here();
        std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        server.proxy->addScript({.fault = Fault::slowReply, .times = 1, .methods = FaultMethods::reads});
        m_fixture.client()->setTimeout(60s);
        auto answering = checkout->answerPendingBill(true, confirmedByWaiter());
        // A bill core already knows posted is answered without a read.
        RC_ASSERT(QTest::qWaitFor([&] { return server.proxy->heldReplies() == 1 || answering.isReady(); }, 10000));
        closeCheckout();
        checkout.reset();
        server.proxy->releaseHeld();
        server.proxy->inject(Fault::none, FaultScope::everyRequest);
        finish(std::move(answering));
        m_fixture.client()->setTimeout(1000ms);
        checkout = openCheckout();
        static_cast<void>(postFrom(*checkout));
        closeCheckout();
        RC_ASSERT(server.restaurant->billsOf15().size() == 1);
        check();
        return true;
    }

    // Every pending record is settled by one more press of its operation (a bill, which no read settles, by the
    // cashier's true answer), once the network works and the read-backs' window has passed; on each server used.
    void settleEverything() {
        for (Server& server : m_servers)
            server.restaurant->applyLate();
        settleHere();
        if (m_servers[1 - m_here].visited) {
            changeServer();
            settleHere();
        }
    }

private:
    // The pending changes of this server and account as the question lists them; the payment kept for an order,
    // which no press settles, left out.
    static QList<PendingChangeEntry> pendingChangesHere() {
        QList<PendingChangeEntry> changes = ::pendingChangesHere();
        changes.removeIf([](const PendingChangeEntry& entry) { return entry.kind == kept_payment::kind(); });
        return changes;
    }

    Server& here() { return m_servers[m_here]; }
    const Server& here() const { return m_servers[m_here]; }

    // The person's answer for the record of that kind, as its question asks it of the server's subject.
    Settled<AnswerOutcome> answerRecord(const QString& kind, const QString& subject, bool done, Server& server) {
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (kind == QLatin1String("kitchen_send"))
            return finish(m_fixture.cart->answerPendingSend(order, done, confirmedByWaiter()));
        if (kind == QLatin1String("new_order"))
            return finish(m_fixture.changes->answerPendingCreate(kNewOrderTables, done, confirmedByWaiter()));
        if (kind == QLatin1String("order_change"))
            return finish(m_fixture.changes->answerPendingChange(order, done, confirmedByWaiter()));
        if (kind == QLatin1String("bill"))
            return finish(billPost().answer(subject.toLongLong(), done, confirmedByWaiter()));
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
        // A reported payment always reaches its post.
        if (here().paid)
            postPaid(Trouble::none, false);
        // What the person was told did not arrive, and the dishes still selected, are pressed once more.
        for (const Op op : kCountedOps)
            if (here().intentions[op].open && !isPending(op))
                press(op, Trouble::none, 0);
        if (!selectedProducts().isEmpty() && !hasPending(QStringLiteral("kitchen_send")))
            press(Op::kitchenSend, Trouble::none, 0);
        // What no read settles (a bill, a request decided otherwise, a new order beside another one the person
        // answered for, a change of an order that left the open orders) the person answers truly.
        QList<std::pair<Op, QString>> unreadable{{Op::bill, QStringLiteral("bill")},
                                                 {Op::onlineDecision, QStringLiteral("online_decision")},
                                                 {Op::newOrder, QStringLiteral("new_order")}};
        if (const std::optional<PendingOrderChange> pending = m_fixture.changes->pendingChangeOf(order);
            pending && closed())
            unreadable.append({opOf(*pending), QStringLiteral("order_change")});
        for (const auto& [op, kind] : unreadable) {
            const QList<PendingChangeEntry> unsettled = pendingChangesHere();
            for (qsizetype i = 0; i < unsettled.size(); ++i) {
                const Intentions& intentions = here().intentions[op];
                const bool paidBill = kind == QLatin1String("bill") && unsettled[i].subject == QString::number(kOrder);
                if (unsettled[i].kind == kind)
                    answer(int(i),
                           paidBill ? !here().restaurant->billsOf15().isEmpty()
                                    : arrivals(here(), op) + intentions.answeredDone >= intentions.count,
                           false);
            }
        }
        // A cancellation of the dishes added since the report that the back end applies late lands before the last
        // press.
        for (Server& server : m_servers)
            server.restaurant->applyLate();
        if (here().paid)
            postPaid(Trouble::none, false);
        RC_ASSERT(!here().paid);
        const QList<PendingChangeEntry> left = pendingChangesHere();
        for (const QString& record : recordsHere())
            RC_LOG() << "left: " << record.toStdString() << '\n';
        RC_ASSERT(left.isEmpty());
    }

    // Runs the call to its end, moving the clock whenever it waits on it, its requests answered as they come.
    template <class T>
    Settled<T> finish(QCoro::Task<T> call) {
        Settled<T> result = settleMovingClockPromptly(std::move(call), *m_clock, SettleWindow().step, 30000);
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

    // Whether the back end holds the change of this server's pending record of the kind, where a read tells it: the
    // kitchen send's round, the operation's change (a bill, which no read tells, and a decision another device may
    // have made too are left out).
    bool backEndHolds(const QString& kind) {
        Server& server = here();
        std::optional<Op> op;
        if (kind == QLatin1String("kitchen_send")) {
            const std::optional<PendingKitchenSend> record = KitchenSend::pendingOf(kOrder);
            return record && server.restaurant->roundsNoted(record->description) > 0;
        }
        if (kind == QLatin1String("new_order"))
            op = Op::newOrder;
        else if (kind == QLatin1String("dish cancellation"))
            op = Op::dishCancellation;
        else if (kind == QLatin1String("order_change"))
            if (const std::optional<PendingOrderChange> change =
                    m_fixture.changes->pendingChangeOf(orderNamed(kOrder, QStringLiteral("Bàn 1"))))
                op = opOf(*change);
        if (!op)
            return false;
        const Intentions& intentions = server.intentions[*op];
        return intentions.open && arrivals(server, *op) > intentions.arrivalsAtOpen;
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

    // Whether the dish of order 15 has its check mark on the server chosen.
    static bool dishMarked() {
        const QList<CheckFoodModel> marks = LocalStorage::getCheckFoods();
        return std::any_of(marks.begin(), marks.end(), [](const CheckFoodModel& mark) {
            return mark.orderId == kOrder && mark.productId == kDish;
        });
    }

    // Whether the app keeps a late reply of the pending kitchen send that came or may still come.
    static bool sendReplyKept() {
        const std::optional<PendingKitchenSend> send = KitchenSend::pendingOf(kOrder);
        if (!send)
            return false;
        const std::shared_ptr<LateReply> late =
            lateReplyOf(lateFailureOf(QStringLiteral("kitchen_send"), QString::number(kOrder), send->sentAt));
        return late && late->state() != LateReply::State::ended;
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
        case Op::recall:
            return kRecallPath;
        default:
            return kCreatePath;
        }
    }

    // Whether the screens offer the operation: a new order only on a free table, a cancellation, transfer or change
    // of reservation only of an order at its tables (one cancelled is listed without them), a bill only of an open
    // order the app does not know posted (the person's answer says so too), a decision only on a waiting request,
    // unless the person's earlier press of it is unfinished.
    bool offered(Op op) {
        // A posted order is gone from the screens.
        if (op != Op::newOrder && op != Op::bill && closed())
            return false;
        const auto found = here().intentions.find(op);
        if (found != here().intentions.end() && found->second.open)
            return true;
        const LiveRestaurant& restaurant = *here().restaurant;
        switch (op) {
        case Op::newOrder:
            return restaurant.ordersOn(kNewOrderTables) == 0;
        case Op::cancel:
        case Op::transfer:
        case Op::reservation:
            return !restaurant.order(kOrder).tables.isEmpty();
        case Op::bill:
            return restaurant.isOpen(here().billOrder) && !BillPost::isPosted(here().billOrder);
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
        intentions.arrivalsAtOpen = arrivals(here(), op);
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
        if (op == Op::recall) {
            const Settled<void> result = finish(dishCancellation().recall(kOrder, 1));
            return result.failure ? std::optional(result.failureText()) : std::nullopt;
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

    // Whether order 15's bill was posted here: it left the open orders.
    bool closed() const { return !here().restaurant->isOpen(kOrder); }

    // Whether nothing of order 15 that would take from its bill is pending or on its way (dishes sent before a report
    // and found after it are cancelled as added since).
    bool settledFor15() {
        if (requestsHeld())
            return false;
        for (const PendingChangeEntry& entry : pendingChangesHere())
            if (entry.kind == QLatin1String("order_change") || entry.kind == QLatin1String("dish cancellation"))
                return false;
        return true;
    }

    // Whether a change of the operation is on record, one its press settles rather than sends.
    bool recordOf(Op op) {
        switch (op) {
        case Op::kitchenSend:
            return hasPending(QStringLiteral("kitchen_send"));
        case Op::cancel:
            return hasPending(QStringLiteral("order_change"));
        case Op::dishCancellation:
            return DishCancellation::hasPending(kOrder);
        case Op::onlineDecision:
            return isPending(op);
        default:
            return false;
        }
    }

    // The changes of the operation that reached the back end or wait on their way there.
    int gatedChanges(Op op) {
        Server& server = here();
        const int held = server.proxy->lateRequests();
        if (op == Op::kitchenSend)
            return server.restaurant->kitchenSends() + held;
        return arrivals(server, op) + held;
    }

    static QList<ProductCheckoutModel> linesOf(const QMap<qint64, qint64>& units) {
        QList<ProductCheckoutModel> lines;
        for (auto it = units.cbegin(); it != units.cend(); ++it) {
            ProductCheckoutModel line;
            line.id = it.key();
            line.quantity = it.value();
            lines << line;
        }
        return lines;
    }

    static PrintRetryAsk printedTicket() {
        return [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
            co_return PrintRetryAnswer::printed;
        };
    }

    // The cashier's press of the checkout's post: none when the bill is paid, else why not.
    std::optional<OperationFailure> postFrom(CheckoutNotifier& checkout) {
        const Settled<std::optional<OperationFailure>> result = finish(checkout.postBill({}, std::nullopt));
        RC_ASSERT(result.value.has_value());
        if (*result.value)
            RC_LOG() << "post: " << (*result.value)->text.toStdString() << '\n';
        return *result.value;
    }

    // The checkout page of order 15 opened and loaded.
    std::shared_ptr<CheckoutNotifier> openCheckout() {
        selectOrder();
        m_checkoutPage.cancel();
        m_checkoutPage = m_fixture.container->listen(checkoutProvider, [](const auto&) {});
        // A page of its own, not the one a step before left.
        const std::shared_ptr<CheckoutNotifier> checkout = m_fixture.container->refresh(checkoutProvider);
        finish(checkout->init());
        return checkout;
    }
    void closeCheckout() { m_checkoutPage.cancel(); }

    // How many times the server's back end received the operation's change.
    static int arrivals(Server& server, Op op) {
        if (op == Op::bill)
            return server.restaurant->bills() - int(server.restaurant->billsOf15().size());
        if (op == Op::dishCancellation) {
            // The cashier's cancellation of the dishes added since a payment is the checkout's own.
            int count = 0;
            for (const RecordedRequest& request : server.backend->requestsTo(kKitchenPath)) {
                const Json body = Json::parse(request.body.toStdString());
                count += body.contains("content_cancel_order") && body["content_cancel_order"] == kReason.toStdString();
            }
            return count;
        }
        if (op == Op::recall)
            return server.restaurant->recalls();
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
            // A payment is posted once, with the lines it was charged with.
            RC_ASSERT(server.restaurant->billsOf15().size() <= 1);
            // A bill that rose since the report loses the added units first; one that fell posts as it is.
            for (const QMap<qint64, qint64>& posted : server.restaurant->billsOf15()) {
                RC_ASSERT(server.charged.has_value());
                for (auto it = posted.cbegin(); it != posted.cend(); ++it)
                    RC_ASSERT(it.value() <= server.charged->units.value(it.key()));
            }
            // At most one cancellation of the checkout's per unit added since the report.
            if (server.charged)
                RC_ASSERT(checkoutCancelledSinceReport(server) <=
                          std::max<qint64>(0, unitsSentTo15(server) - server.sentAtReport));
        }
        Server& server = here();
        // A payment whose bill was posted and cleaned up is done with.
        if (server.paid && !server.restaurant->billsOf15().isEmpty() && !kept_payment::find(kOrder) &&
            !BillPost::hasPending(kOrder))
            server.paid.reset();
        // A payment reported and not posted is the order's, and the list at leaving names it, whatever the store took.
        if (server.paid) {
            RC_ASSERT(kept_payment::find(kOrder).has_value());
            const QList<PendingChangeEntry> listed = ::pendingChangesHere();
            RC_ASSERT(std::any_of(listed.begin(), listed.end(), [](const PendingChangeEntry& entry) {
                return entry.kind == kept_payment::kind() && entry.subject == QString::number(kOrder);
            }));
        }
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
                (entry.kind == QLatin1String("bill") &&
                 (entry.subject == QString::number(server.billOrder) || entry.subject == QString::number(kOrder))) ||
                (entry.kind == QLatin1String("dish cancellation") && entry.subject == order) ||
                (entry.kind == QLatin1String("online_decision") && decisions.contains(entry.subject));
            RC_ASSERT(reachable);
        }
    }

    // The units of every dish order 15's rounds sent to the kitchen.
    static qint64 unitsSentTo15(const Server& server) {
        qint64 units = 0;
        if (const restaurant::Order* order = server.restaurant->model().order(kOrder))
            for (const restaurant::Round& round : order->rounds)
                for (const restaurant::RoundLine& line : round.lines)
                    units += round.isSend() ? line.quantity : 0;
        return units;
    }

    // The units of the cancellations of order 15 received since the last report, but for the person's own press.
    static qint64 checkoutCancelledSinceReport(const Server& server) {
        qint64 units = 0;
        const QList<RecordedRequest>& requests = server.backend->requests();
        for (qsizetype i = server.requestsAtReport; i < requests.size(); ++i) {
            if (requests[i].path != kKitchenPath)
                continue;
            const Json body = Json::parse(requests[i].body.toStdString());
            if (!body.contains("content_cancel_order") || body["content_cancel_order"] == kReason.toStdString() ||
                restaurant::integer(body.value("order_id", Json())) != kOrder)
                continue;
            for (const Json& item : restaurant::itemList(body.value("items", Json())))
                units += std::abs(restaurant::integer(item.value("quantity", Json()), 0));
        }
        return units;
    }

    HomeFixture m_fixture;
    LoginResponse m_login;
    QStringList m_done;
    std::shared_ptr<ManualClock> m_clock;
    std::array<Server, 2> m_servers;
    std::size_t m_here = 0;
    Subscription m_checkoutPage;
    std::optional<paid_order::BillOperation> m_gatedPress;
    // The kitchen sends pressed, each with a note of its own, and the notes edited.
    int m_sends = 0;
    int m_notes = 0;
};

} // namespace zanthor::test::random_changes
