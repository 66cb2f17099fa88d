/*
 * Answers questions about changes whose outcome is open and settles them by the person's word.
 * Each method rebuilds the rule of the order or tables in question and uses its store and subject
 * to find the record, or hands the rule to answerChange. If a change of reservation turns out to
 * be carried out, the selection is brought into line afterwards.
 */
#include "ui/session/order_changes.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/order_change_rules.h"
#include "core/storages/stored_login.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

// What the session offers for changes whose outcome is not known: telling the user it checks with the server, and
// the person's answer.

std::function<void()> OrderChanges::checkingWithServer() {
    // The callback captures the flag and the events by value and not this object, so it can be
    // called after the owner is gone and then does nothing.
    const auto flag = disposalFlag();
    const std::shared_ptr<SessionEvents> events = m_events;
    return [flag, events] {
        if (!flag.isDisposed())
            events->updateEvent(HomeEvent::checkingWithServer);
    };
}

bool OrderChanges::hasPendingCreate(QList<qint64> tableIds) const {
    // The rule serves only to reach the store and the subject made from the tables; nothing is
    // sent, so -1 and no reservation do for the rest.
    const auto rule = newOrderRule(m_orderRepository, m_clock, std::move(tableIds), -1, std::nullopt);
    return rule.store.isPending(rule.subject);
}

QCoro::Task<AnswerOutcome> OrderChanges::answerPendingCreate(QList<qint64> tableIds, bool created,
                                                             ConfirmAnswer confirm) {
    auto answering = answerChange(newOrderRule(m_orderRepository, m_clock, std::move(tableIds), -1, std::nullopt),
                                  created, m_window, m_clock, std::move(confirm));
    co_return co_await std::move(answering);
}

QCoro::Task<AnswerOutcome> OrderChanges::answerPendingChange(OrderModel order, bool arrived, ConfirmAnswer confirm) {
    const auto flag = disposalFlag();
    std::optional<PendingOrderChange> pending;
    try {
        // Read before answering, because the answer can forget the record and the reservation id
        // would go with it. If reading fails, the answer still goes ahead, but the selection is
        // not updated.
        pending = pendingChangeOf(order);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending change of the order was not read"), std::current_exception());
    }
    auto answering = answerChange(orderChangeRule(m_orderRepository, m_clock, {}, std::move(order), std::nullopt,
                                                  std::nullopt, storedUserId().value_or(-1)),
                                  arrived, m_window, m_clock, std::move(confirm));
    const AnswerOutcome outcome = co_await std::move(answering);
    // Evidence outweighs the person: foundArrived counts as carried out even when arrived is
    // false, while a written answer counts only when arrived is true.
    const bool carriedOut = outcome.end == AnswerEnd::foundArrived || (outcome.end == AnswerEnd::written && arrived);
    if (carriedOut && pending && pending->reservationChange && !flag.isDisposed())
        followReservation(*pending);
    co_return outcome;
}

void OrderChanges::followReservation(const PendingOrderChange& carriedOut) {
    // The order id goes along, since the record may concern another order than the one selected
    // now.
    m_selection->setReservationOf(carriedOut.orderId, carriedOut.reservationId);
}

std::optional<PendingOrderChange> OrderChanges::pendingCreateOf(QList<qint64> tableIds) const {
    const auto rule = newOrderRule(m_orderRepository, m_clock, std::move(tableIds), -1, std::nullopt);
    return rule.store.find(rule.subject);
}

std::optional<PendingOrderChange> OrderChanges::pendingChangeOf(const OrderModel& order) const {
    const auto rule =
        orderChangeRule(m_orderRepository, m_clock, {}, order, std::nullopt, std::nullopt, storedUserId().value_or(-1));
    return rule.store.find(rule.subject);
}
