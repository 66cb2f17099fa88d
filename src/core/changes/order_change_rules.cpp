/*
 * Turns each change to an order (a new order, a move, a reservation change, a hand-over, a
 * cancellation, a decision on an online request) into a rule: a store, a subject and callbacks
 * that work on one pending record. In a rule, intend stamps the record, send makes the repository
 * call from it, and readBack fetches a fresh list and passes it with the record to the judging
 * function for that change. The judges compare list and record and answer arrived, notArrived or
 * stillUnknown. Rules and finding lookups build their subjects the same way, so both reach the
 * same entry.
 */
#include "core/changes/order_change_rules.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/text/date_time_utils.h"
#include "core/changes/paid_order.h"

#include <QStringList>

#include <algorithm>

namespace {

// The back end's clock may be behind the device's by this much.
constexpr qint64 kClockLeewaySeconds = 120;

// Built on the first call and shared afterwards. The rule and the finding lookup both take the
// kind from here, so the two can't drift apart.
const PendingChanges<PendingOrderChange>& pendingCreates() {
    static const PendingChanges<PendingOrderChange> creates(QStringLiteral("new_order"));
    return creates;
}

// Moves, reservation changes, hand-overs and cancellations share this store with the order's id as
// subject, so they all use one entry per order.
const PendingChanges<PendingOrderChange>& pendingOrderChanges() {
    static const PendingChanges<PendingOrderChange> changes(QStringLiteral("order_change"));
    return changes;
}

const PendingChanges<PendingOnlineDecision>& pendingDecisions() {
    static const PendingChanges<PendingOnlineDecision> decisions(QStringLiteral("online_decision"));
    return decisions;
}

// Order 17 with request 5 gives "17.5". The dot closes the order id: acceptancePending searches by
// the prefix "17.", which doesn't match the subjects of order 170.
QString onlineDecisionSubject(qint64 orderId, const JsonValue& requestId) {
    return QString::number(orderId) + QLatin1Char('.') + requestId.toText();
}

// Two nulls are the same reservation, a null and a value are not. Otherwise the text forms are
// compared, so the JSON type the id came in doesn't matter.
bool sameReservation(const JsonValue& left, const JsonValue& right) {
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull();
    return left.toText() == right.toText();
}

// Sorts its own copies, so the order of the tables is ignored but repeats still count: {5,3}
// equals {3,5}, while {3,3,5} does not.
bool sameTables(QList<qint64> left, QList<qint64> right) {
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

// The repository comes by value, so the coroutine itself keeps it alive while the read is
// suspended.
QCoro::Task<OrdersResponseData> openOrders(std::shared_ptr<OrderRepository> repository) {
    auto reading = repository->getOrders();
    co_return (co_await std::move(reading)).data;
}

} // namespace

// Sorting first gives one set of tables one subject however it was picked: {7,3} and {3,7} both
// become "3,7".
QString newOrderSubject(QList<qint64> tables) {
    std::sort(tables.begin(), tables.end());
    QStringList ids;
    for (qint64 table : tables)
        ids << QString::number(table);
    return ids.join(QLatin1Char(','));
}

// Narrows the listed orders to those that could be the one sent, then decides by how many remain.
// An order is dropped only on a clear mismatch; a missing waiter or creation time keeps it in.
Evidence<CreateOrderResponse> newOrderIn(const OrdersResponseData& data, const PendingOrderChange& pending) {
    // With a record sent at 12:00:00, an order created at 11:58:00 still counts and one created at
    // 11:57:59 does not.
    const DateTime earliest = pending.sentAt.addSeconds(-kClockLeewaySeconds);
    QList<qint64> candidates;
    for (const OrderModel& order : data.userUsing) {
        if (!sameTables(order.getTableIds(), pending.tables))
            continue;
        // A negative waiter id in the record switches this test off, leaving tables and time to
        // decide.
        if (pending.waiterId >= 0 && order.waiterId && *order.waiterId != pending.waiterId)
            continue;
        if (order.createdAt && *order.createdAt < earliest)
            continue;
        candidates << order.id;
    }
    const S& s = S::current();
    if (candidates.isEmpty())
        return {.verdict = Reconciled::notArrived,
                .finding = s.finding_new_order_none(
                    DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), pending.sentAt))};
    // Orders opened on these tables since it was sent: one of them may well be ours, so it is not "not created".
    if (candidates.size() > 1)
        return {.verdict = Reconciled::stillUnknown,
                .finding = s.finding_new_order_many(QString::number(candidates.size())),
                .absentRuledOut = true};
    // The real reply never came, so one is put together from the single match: the id is the
    // listed order's and the status stands for success.
    return {.verdict = Reconciled::arrived,
            .found = CreateOrderResponse{.status = 200, .message = {}, .orderId = candidates.constFirst()},
            .finding = s.finding_new_order_one()};
}

// Takes the cases in a fixed order: cancellation, hand-over to another waiter, then a change to an
// order that stays with `me`. The order matters because leaving the list means something different
// in each.
Evidence<CreateOrderResponse> orderChangeIn(const OrdersResponseData& data, const PendingOrderChange& change,
                                            qint64 me) {
    const S& s = S::current();
    const auto found = std::find_if(data.userUsing.begin(), data.userUsing.end(),
                                    [&change](const OrderModel& order) { return order.id == change.orderId; });
    const bool listed = found != data.userUsing.end();
    // Prepared up front for several branches; some reuse only its reply and give a finding of
    // their own.
    const Evidence<CreateOrderResponse> arrived{
        .verdict = Reconciled::arrived,
        .found = CreateOrderResponse{.status = 200, .message = {}, .orderId = change.orderId},
        .finding = s.finding_order_as_changed()};
    const Evidence<CreateOrderResponse> asBefore{.verdict = Reconciled::notArrived,
                                                 .finding = s.finding_order_as_before()};
    if (change.cancel) {
        // A cancelled order may still be listed, but without tables. One remaining table is enough
        // to read it as not cancelled.
        if (listed)
            return found->getTableIds().isEmpty() ? arrived : asBefore;
        // For an unlisted order the tables are the evidence. With previous tables 3 and 4, both
        // must be among the unused ones; if only 3 is, the result is stillUnknown. With no
        // previous tables the test holds at once.
        const bool tablesFree = std::all_of(change.previousTables.begin(), change.previousTables.end(), [&](qint64 id) {
            return std::any_of(data.notUse.begin(), data.notUse.end(),
                               [id](const TableModel& t) { return t.id == id; });
        });
        if (tablesFree)
            return {.verdict = Reconciled::arrived, .found = arrived.found, .finding = s.finding_order_tables_free()};
        // Held tables don't disprove the cancellation, since another order may have taken them in
        // the meantime.
        return {.verdict = Reconciled::stillUnknown, .finding = s.finding_order_tables_held()};
    }
    // The waiter the order is listed with, where the list names one: a list of every waiter's orders still shows an
    // order handed to a colleague, with the colleague.
    const bool waiterAsSent = !listed || !found->waiterId || *found->waiterId == change.waiterId;
    if (change.waiterId != me) {
        // Leaving the list counts as handed over. A listed order must name the new waiter:
        // waiterAsSent is also true when no waiter is named, hence the separate test of waiterId.
        if (!listed || (found->waiterId && waiterAsSent))
            return {.verdict = Reconciled::arrived,
                    .found = arrived.found,
                    .finding = listed ? s.finding_order_as_changed() : s.finding_order_not_listed()};
        return {.verdict = Reconciled::notArrived, .finding = s.finding_order_listed()};
    }
    // An order that stays with `me` should be listed, so its absence shows neither the old state
    // nor the new one. This return also guards the uses of `found` below.
    if (!listed)
        return {.verdict = Reconciled::stillUnknown, .finding = s.finding_order_not_listed()};
    // A reservation the change didn't touch is left out of the comparison, so a different one on
    // the listed order doesn't count against a plain move.
    const bool reservationAsSent =
        !change.reservationChange || sameReservation(found->reservationCrmId, change.reservationId);
    // All three must match. A single difference, such as tables {3,5} sent but {3} listed, reads
    // as the state before the change.
    return sameTables(found->getTableIds(), change.tables) && reservationAsSent && waiterAsSent ? arrived : asBefore;
}

// The first request that matches both order id and request id decides; later entries aren't looked
// at.
Evidence<bool> onlineDecisionIn(const QList<O2OOrderModel>& orders, const PendingOnlineDecision& pending) {
    const S& s = S::current();
    // Any recorded status other than accepted is treated as a cancellation.
    const RequestStatus decision = pending.status == requestStatusCode(RequestStatus::accepted)
                                       ? RequestStatus::accepted
                                       : RequestStatus::cancelled;
    for (const O2OOrderModel& order : orders) {
        if (order.orderId != pending.orderId)
            continue;
        for (const RequestOrderModel& request : order.items) {
            if (request.id != pending.requestId)
                continue;
            const RequestStatus status = request.requestStatus();
            if (status == decision)
                return {.verdict = Reconciled::arrived, .found = true, .finding = s.finding_request_decided()};
            // Decided the other way meanwhile: not open for a new send either.
            if (status == RequestStatus::waiting)
                return {.verdict = Reconciled::notArrived, .finding = s.finding_request_waiting()};
            return {.verdict = Reconciled::stillUnknown, .finding = s.finding_request_otherwise()};
        }
    }
    // A request no longer listed could have been decided either way, so its absence settles
    // nothing.
    return {.verdict = Reconciled::stillUnknown, .finding = s.finding_request_gone()};
}

// Uses the same precedence as orderChangeIn: a cancellation stays one whatever its waiter, and a
// hand-over that also changes the reservation counts as a transfer.
OrderChangeKind orderChangeKind(const PendingOrderChange& change, qint64 me) {
    if (change.cancel)
        return OrderChangeKind::cancel;
    if (change.waiterId != me)
        return OrderChangeKind::transfer;
    return change.reservationChange ? OrderChangeKind::reservation : OrderChangeKind::move;
}

// The kind and subject must be those newOrderRule uses, or the lookup would miss the finding; the
// two lookups below depend on their rules in the same way.
ChangeFinding newOrderFinding(QList<qint64> tables) {
    return lastFindingOf(pendingCreates().kind(), newOrderSubject(std::move(tables)));
}

ChangeFinding orderChangeFinding(qint64 orderId) {
    return lastFindingOf(pendingOrderChanges().kind(), QString::number(orderId));
}

ChangeFinding onlineDecisionFinding(qint64 orderId, const JsonValue& requestId) {
    return lastFindingOf(pendingDecisions().kind(), onlineDecisionSubject(orderId, requestId));
}

// Order id, previous tables and send time are not compared, so changes to two different orders can
// come out equal. Reservation ids matter only when the changes touch the reservation.
bool sameOrderChange(const PendingOrderChange& left, const PendingOrderChange& right) {
    return sameTables(left.tables, right.tables) && left.waiterId == right.waiterId && left.cancel == right.cancel &&
           left.reservationChange == right.reservationChange &&
           (!left.reservationChange || sameReservation(left.reservationId, right.reservationId));
}

ChangeRule<PendingOrderChange, CreateOrderResponse> newOrderRule(std::shared_ptr<OrderRepository> repository,
                                                                 std::shared_ptr<Clock> clock, QList<qint64> tableIds,
                                                                 qint64 waiterId,
                                                                 std::optional<ReservationModel> reservation) {
    return {
        .store = pendingCreates(),
        .subject = newOrderSubject(tableIds),
        .intend = [clock, tableIds, waiterId]() -> QCoro::Task<PendingOrderChange> {
            // The waiter is recorded for newOrderIn to match against; send passes no waiter to the
            // repository.
            co_return PendingOrderChange{.tables = tableIds, .waiterId = waiterId, .sentAt = clock->now()};
        },
        .send =
            [repository, reservation](PendingOrderChange change) {
                // There is no order to pass yet, so a filler model takes its place. Tables come
                // from the record, while the reservation comes from the capture and isn't
                // recorded.
                OrderModel placeholder;
                placeholder.id = 0;
                placeholder.name = QStringLiteral("name");
                placeholder.misc = QStringLiteral("misc");
                return repository->createAndUpdateOrder(change.tables, placeholder, reservation, true, std::nullopt);
            },
        .readBack = [repository](PendingOrderChange change) -> QCoro::Task<Evidence<CreateOrderResponse>> {
            auto reading = openOrders(repository);
            const OrdersResponseData data = co_await std::move(reading);
            co_return newOrderIn(data, change);
        },
        .lateReply = [](const std::exception_ptr& failure) { return lateReplyRecord<CreateOrderResponse>(failure); },
        .arrived = {},
        .onChecking = {}};
}

ChangeRule<PendingOrderChange, CreateOrderResponse> orderChangeRule(std::shared_ptr<OrderRepository> repository,
                                                                    std::shared_ptr<Clock> clock,
                                                                    PendingOrderChange change, OrderModel order,
                                                                    std::optional<ReservationModel> reservation,
                                                                    std::optional<WaiterModel> waiter, qint64 me) {
    // Record and removal go by this subject while the judge looks for change.orderId, so `order`
    // and `change` must be about the same order.
    const QString subject = QString::number(order.id);
    return {
        .store = pendingOrderChanges(),
        .subject = subject,
        .intend = [clock, change]() mutable -> QCoro::Task<PendingOrderChange> {
            // Only a cancellation is held back by a frozen bill; the other changes go ahead. The
            // check runs before the record is returned.
            if (change.cancel)
                paid_order::refuseIfFrozen(paid_order::BillOperation::orderCancelled, change.orderId);
            // Stamped when the change is about to be recorded rather than when the rule is built.
            // The lambda is mutable because it writes to its captured copy.
            change.sentAt = clock->now();
            co_return change;
        },
        .send =
            [repository, order, reservation, waiter](PendingOrderChange sent) {
                return repository->createAndUpdateOrder(sent.tables, order, reservation, sent.reservationChange,
                                                        waiter);
            },
        .readBack = [repository, me](PendingOrderChange sent) -> QCoro::Task<Evidence<CreateOrderResponse>> {
            auto reading = openOrders(repository);
            const OrdersResponseData data = co_await std::move(reading);
            // `me` is read from the closure after the await, so the rule must stay alive until the
            // read has finished. `sent` is a parameter and lives in the coroutine itself.
            co_return orderChangeIn(data, sent, me);
        },
        .lateReply = [](const std::exception_ptr& failure) { return lateReplyRecord<CreateOrderResponse>(failure); },
        .arrived =
            [subject](const PendingOrderChange& sent, const std::optional<CreateOrderResponse>&) {
                QList<PendingWrite> writes = pendingOrderChanges().removal(subject);
                // A cancelled order keeps nothing of a payment request; a payment the guest made stays recorded, for
                // the cashier to be told of it.
                if (sent.cancel && !paid_order::freezeOf(sent.orderId))
                    writes += paid_order::paymentRecordsRemoval(sent.orderId);
                else if (sent.cancel)
                    qCWarning(lcCore) << "Order" << sent.orderId
                                      << "was cancelled after the payment server reported its payment";
                // The pending change and any payment records go in a single write, so one isn't
                // removed without the other.
                writePendingRecords(writes);
            },
        .onChecking = {}};
}

ChangeRule<PendingOnlineDecision, bool> onlineDecisionRule(std::shared_ptr<OrderRepository> repository,
                                                           std::shared_ptr<Clock> clock, qint64 orderId,
                                                           JsonValue requestId, QList<RequestOrderItemModel> items,
                                                           RequestStatus decision, QString note) {
    return {.store = pendingDecisions(),
            .subject = onlineDecisionSubject(orderId, requestId),
            .intend = [clock, orderId, requestId, decision, note]() -> QCoro::Task<PendingOnlineDecision> {
                // Accepting is checked against a frozen bill; turning a request down is not.
                if (decision == RequestStatus::accepted)
                    paid_order::refuseIfFrozen(paid_order::BillOperation::requestAccepted, orderId);
                co_return PendingOnlineDecision{.orderId = orderId,
                                                .requestId = requestId,
                                                .status = requestStatusCode(decision),
                                                .note = note,
                                                .sentAt = clock->now()};
            },
            .send = [repository, items](PendingOnlineDecision sent) -> QCoro::Task<bool> {
                auto sending = repository->updateStatusRequestOrderO2O(sent.note, sent.orderId, sent.requestId, items,
                                                                       sent.status);
                co_await std::move(sending);
                // The repository's answer isn't used: finishing without an exception is what
                // counts as success.
                co_return true;
            },
            .readBack = [repository](PendingOnlineDecision sent) -> QCoro::Task<Evidence<bool>> {
                auto reading = repository->getOrderToOnline();
                const QList<O2OOrderModel> orders = co_await std::move(reading);
                co_return onlineDecisionIn(orders, sent);
            },
            .lateReply = {},
            .arrived = {},
            .onChecking = {}};
}

QCoro::Task<CustomerResponse> attachCustomer(std::shared_ptr<CustomerRepository> repository, qint64 orderId,
                                             QString phone) {
    // Runs before any request goes out. As this is a coroutine, a refusal reaches the caller when
    // the task is awaited, not at the call. No pending record is kept for this action.
    paid_order::refuseIfFrozen(paid_order::BillOperation::customerAttached, orderId);
    OrderModel order;
    order.id = orderId;
    auto finding = repository->findCustomer(order, phone);
    co_return co_await std::move(finding);
}

// Leans towards true: whatever can't be read counts as a pending acceptance, so a storage failure
// never passes for "nothing pending".
bool acceptancePending(qint64 orderId) {
    const PendingChanges<PendingOnlineDecision>& decisions = pendingDecisions();
    QStringList subjects;
    try {
        subjects = decisions.subjectsStartingWith(QString::number(orderId) + QLatin1Char('.'));
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The pending decisions were not read"), std::current_exception());
        return true;
    }
    const qint64 accepted = requestStatusCode(RequestStatus::accepted);
    return std::any_of(subjects.begin(), subjects.end(), [&decisions, accepted](const QString& subject) {
        try {
            const std::optional<PendingOnlineDecision> pending = decisions.find(subject);
            // A pending rejection doesn't count, nor does a record that has gone since the
            // subjects were listed.
            return pending && pending->status == accepted;
        } catch (...) {
            logFailure(lcCore, QStringLiteral("A pending decision was not read"), std::current_exception());
            return true;
        }
    });
}

// Unlike acceptancePending, it lets a failed read through to the caller instead of turning it into
// an answer.
std::optional<PendingOnlineDecision> pendingOnlineDecision(qint64 orderId, const JsonValue& requestId) {
    return pendingDecisions().find(onlineDecisionSubject(orderId, requestId));
}
