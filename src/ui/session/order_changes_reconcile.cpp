#include "ui/session/order_changes.h"

#include "base/logging/log_categories.h"
#include "core/changes/order_change_rules.h"
#include "core/storages/stored_login.h"
#include "ui/session/session_events.h"

// What the session offers for changes whose outcome is not known: telling the user it checks with the server, and
// the person's answer.

std::function<void()> OrderChanges::checkingWithServer() {
    const auto flag = disposalFlag();
    const std::shared_ptr<SessionEvents> events = m_events;
    return [flag, events] {
        if (!flag.isDisposed())
            events->updateEvent(HomeEvent::checkingWithServer);
    };
}

bool OrderChanges::hasPendingCreate(QList<qint64> tableIds) const {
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
    auto answering = answerChange(orderChangeRule(m_orderRepository, m_clock, {}, std::move(order), std::nullopt,
                                                  std::nullopt, storedUserId().value_or(-1)),
                                  arrived, m_window, m_clock, std::move(confirm));
    co_return co_await std::move(answering);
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
