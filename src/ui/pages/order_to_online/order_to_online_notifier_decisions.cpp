/*
 * Carries out the waiter's decisions on a request and follows the lock and payment state of the
 * orders. A decision runs from acceptRequest() or cancelRequest() through decide(), which checks
 * the ticks and the lock, sends, and ends in requestDecided() or failDecision(). When the outcome
 * stays unknown, failDecision() puts the pending decision into the state, from where
 * checkPendingDecision() or answerPendingDecision() can settle it. decide() and
 * checkPendingDecision() share m_deciding, so they do not overlap. changeStatusOrder() is
 * separate: it moves orders in and out of the being-paid list as the feed reports them.
 */
#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/changes/order_change_rules.h"
#include "core/rules/waiting_requests.h"
#include "ui/pages/order_to_online/order_to_online_rules.h"
#include "ui/session/home_providers.h"
#include "ui/session/online_requests.h"

#include <algorithm>
#include <chrono>

namespace {

// The pause between a feed change to processing and the reload it causes.
constexpr auto kReloadAfterChange = std::chrono::milliseconds(500);

// Whether the request is one of the order's: listed under an online order of its id and table name.
bool requestOfOrder(const QList<O2OOrderModel>& datas, const OrderModel& order, const JsonValue& requestId) {
    // Id and table name must both match: an online order with the same id under another name does
    // not count.
    return std::any_of(datas.begin(), datas.end(), [&](const O2OOrderModel& online) {
        return online.orderId == order.id && online.tableName == order.name &&
               std::any_of(online.items.begin(), online.items.end(),
                           [&requestId](const RequestOrderModel& request) { return request.id == requestId; });
    });
}

// Compares ids alone, so a copy of the order stored earlier still matches after its other fields
// have changed.
bool holdsOrder(const QList<OrderModel>& orders, qint64 orderId) {
    return std::any_of(orders.begin(), orders.end(),
                       [orderId](const OrderModel& order) { return order.id == orderId; });
}

} // namespace

// Catches nothing: each caller handles a failed check in its own way, and in decide() it stops the
// decision before anything is sent.
QCoro::Task<bool> OrderToOnlinePageNotifier::checkStatusLock(qint64 orderId) {
    auto checking = m_orderRepository->checkStatusLockOrder(orderId);
    co_return co_await std::move(checking);
}

// Works from the stored state, so it has to run after the update that changes the selection or the
// being-paid list. An order that is no longer listed counts as not being paid.
bool OrderToOnlinePageNotifier::checkBeingPaidOrder() const {
    const auto& selected = state().selectedOrder;
    if (!selected || !state().orders.find(selected->id))
        return false;
    return holdsOrder(state().beingPaidOrders, selected->id);
}

QCoro::Task<> OrderToOnlinePageNotifier::acceptRequest(QString note) {
    auto deciding = decide(RequestStatus::accepted, S::current().processing(), std::move(note));
    co_await std::move(deciding);
}

QCoro::Task<> OrderToOnlinePageNotifier::cancelRequest(QString reason) {
    auto deciding = decide(RequestStatus::cancelled, S::current().canceling_request(), std::move(reason));
    co_await std::move(deciding);
}

QCoro::Task<> OrderToOnlinePageNotifier::decide(RequestStatus decision, QString loadingText, QString note) {
    // Taken before the loading event, so an ignored second press leaves the running decision's
    // event alone. It stays in the coroutine's frame until the decision has ended.
    const auto hold = m_deciding.tryStart();
    if (!hold)
        co_return;
    updateEvent(OrderToOnlineEvent::loading, std::move(loadingText));
    const S& s = S::current();
    // What is decided is what was ticked when the waiter confirmed.
    const OrderToOnlineState asked = state();
    // A reload may have removed the request since it was ticked, so it is looked up in the current
    // list too. Past this check both optionals hold a value and can be dereferenced.
    if (!asked.selectedOrder || !asked.requestOrderId || asked.orderItems.isEmpty() ||
        !requestOfOrder(asked.datas, *asked.selectedOrder, *asked.requestOrderId)) {
        updateEvent(OrderToOnlineEvent::error, s.an_error_has_occurred() + QLatin1Char(' ') + s.please_try_again());
        co_return;
    }
    const auto flag = disposalFlag();
    try {
        // Asked anew right before sending, because the flag in the state may be old.
        auto checking = checkStatusLock(asked.selectedOrder->id);
        const bool locked = co_await std::move(checking);
        if (flag.isDisposed())
            co_return;
        update([&](OrderToOnlineState& lockState) { lockState.beingLocked = locked; });
        if (locked) {
            updateEvent(OrderToOnlineEvent::error, s.temporarily_locked_order() + QLatin1Char('\n') +
                                                       s.msg_check_other_devices_using_the_same_order());
            co_return;
        }
        auto sending =
            sendDecisionOnce(note, asked.selectedOrder->id, *asked.requestOrderId, asked.orderItems, decision);
        const RequestStatus decided = co_await std::move(sending);
        if (flag.isDisposed())
            co_return;
        // Records what the request really holds, which may differ from the button pressed. If a
        // pending cancellation turns out to have arrived when the waiter presses accept, the
        // request is marked cancelled, and the error event raised next replaces the success event
        // set here.
        requestDecided(asked.selectedOrder->id, *asked.requestOrderId, decided);
        // An earlier decision of the request arrived: the one chosen now was not sent.
        if (decided != decision)
            updateEvent(OrderToOnlineEvent::error, S::current().earlier_decision_carried_out());
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        failDecision(asked.selectedOrder->id, *asked.requestOrderId, exceptionText(std::current_exception()));
    }
}

void OrderToOnlinePageNotifier::requestDecided(qint64 orderId, const JsonValue& requestId, RequestStatus decision) {
    // The decided request leaves the waiting list at once, here and in the session's count.
    update([&](OrderToOnlineState& next) {
        next.message.clear();
        next.event = OrderToOnlineEvent::success;
        next.undecided.reset();
        next.orderItems.clear();
        // The counts are derived from the updated list, so datas has to be replaced before orders.
        next.datas = withRequestDecided(next.datas, orderId, requestId, decision);
        next.orders = recounted(next.orders, next.datas);
    });
    m_container.read(onlineRequestsProvider)->requestDecided(orderId, requestId, decision);
    // Only an acceptance discards the provider's current value; a cancellation leaves it in place.
    if (decision == RequestStatus::accepted)
        m_container.invalidate(productCheckoutProvider);
}

void OrderToOnlinePageNotifier::failDecision(qint64 orderId, const JsonValue& requestId, QString text) {
    std::optional<PendingOnlineDecision> undecided;
    // Reading the store can fail as well. That is logged, and the error event still goes out, just
    // without a pending decision to offer.
    try {
        undecided = pendingOnlineDecision(orderId, requestId);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending decision was not read"), std::current_exception());
    }
    // Text, pending decision and event change in one update, so a listener that sees the error
    // also finds what belongs to it.
    update([&](OrderToOnlineState& next) {
        next.message = std::move(text);
        next.unreachablePrinter.reset();
        next.undecided = std::move(undecided);
        next.event = OrderToOnlineEvent::error;
    });
}

QCoro::Task<> OrderToOnlinePageNotifier::checkPendingDecision(PendingOnlineDecision pending) {
    const auto hold = m_deciding.tryStart();
    if (!hold)
        co_return;
    updateEvent(OrderToOnlineEvent::loading, S::current().checking_with_server());
    const auto flag = disposalFlag();
    const RequestStatus decision = decisionOf(pending);
    try {
        // Settled already: nothing is sent again, the list shows where it stands.
        if (!pendingOnlineDecision(pending.orderId, pending.requestId)) {
            // The reload comes after the success event; if it fails, the catch below turns the
            // outcome into an error.
            updateEvent(OrderToOnlineEvent::success, {});
            auto reloading = getOrderToOnline();
            co_await std::move(reloading);
            co_return;
        }
        // No dishes are passed, because a decision that is still pending is read back rather than
        // sent.
        auto settling = sendDecisionOnce(pending.note, pending.orderId, pending.requestId, {}, decision);
        co_await std::move(settling);
        if (flag.isDisposed())
            co_return;
        requestDecided(pending.orderId, pending.requestId, decision);
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        failDecision(pending.orderId, pending.requestId, exceptionText(std::current_exception()));
    }
}

QCoro::Task<AnswerOutcome> OrderToOnlinePageNotifier::answerPendingDecision(PendingOnlineDecision pending,
                                                                            bool carriedOut, ConfirmAnswer confirm) {
    const auto flag = disposalFlag();
    const RequestStatus decision = decisionOf(pending);
    auto answering = answerChange(
        onlineDecisionRule(m_orderRepository, clock(), pending.orderId, pending.requestId, {}, decision, pending.note),
        carriedOut, SettleWindow{}, clock(), std::move(confirm));
    const AnswerOutcome outcome = co_await std::move(answering);
    if (flag.isDisposed())
        co_return outcome;
    // Evidence outweighs the waiter's answer. With carriedOut false, foundArrived still marks the
    // request decided; with carriedOut true, foundAbsent still opens it again. The answer itself
    // counts only when the end is written. Any other end changes nothing here, so the pending
    // decision stays on offer.
    const bool decided = outcome.end == AnswerEnd::foundArrived || (outcome.end == AnswerEnd::written && carriedOut);
    const bool open = outcome.end == AnswerEnd::foundAbsent || (outcome.end == AnswerEnd::written && !carriedOut);
    if (decided)
        requestDecided(pending.orderId, pending.requestId, decision);
    else if (open)
        update([](OrderToOnlineState& next) { next.undecided.reset(); });
    co_return outcome;
}

QCoro::Task<> OrderToOnlinePageNotifier::checkStatusLockOrder() {
    const std::optional<OrderModel> order = state().selectedOrder;
    if (!order) {
        // With nothing selected there is nothing to ask, so the flag is lowered without raising an
        // event.
        update([&](OrderToOnlineState& next) { next.beingLocked = false; });
        co_return;
    }
    updateEvent(OrderToOnlineEvent::loading, S::current().processing());
    const auto flag = disposalFlag();
    try {
        auto checking = checkStatusLock(order->id);
        const bool locked = co_await std::move(checking);
        if (flag.isDisposed())
            co_return;
        // Flag and success event are set together; a failed check leaves the earlier flag as it
        // was.
        update([&](OrderToOnlineState& next) {
            next.message.clear();
            next.event = OrderToOnlineEvent::success;
            next.beingLocked = locked;
        });
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        updateEvent(OrderToOnlineEvent::error, exceptionText(std::current_exception()));
    }
}

QCoro::Task<> OrderToOnlinePageNotifier::changeStatusOrder(ChangeOrderModel change) {
    OrderCountMap orders = state().orders;
    QList<OrderModel> beingPaidOrders = state().beingPaidOrders;
    const std::optional<OrderModel> order = orders.find(change.orderId);
    if (!order)
        co_return;
    // Noted before the update below, which may replace the selection.
    const bool selected = state().selectedOrder && state().selectedOrder->id == change.orderId;
    const bool beingPaid = holdsOrder(beingPaidOrders, change.orderId);
    const auto sameId = [&change](const OrderModel& paid) {
        return paid.id == change.orderId;
    };
    // Must follow the update of beingPaidOrders, since the flag is computed from the stored list.
    const auto refreshBeingPaid = [this] {
        update([&](OrderToOnlineState& next) { next.beingPaid = checkBeingPaidOrder(); });
    };

    switch (change.orderStatus()) {
    case OrderStatus::paying: {
        // A repeated paying change is ignored, which keeps the order in the list once.
        if (beingPaid)
            co_return;
        beingPaidOrders << *order;
        update([&](OrderToOnlineState& next) { next.beingPaidOrders = beingPaidOrders; });
        refreshBeingPaid();
        co_return;
    }
    case OrderStatus::processing: {
        // An order leaving payment goes back to normal without a reload. For an order that was not
        // being paid, the list is fetched again after the pause.
        if (beingPaid) {
            beingPaidOrders.removeIf(sameId);
            update([&](OrderToOnlineState& next) { next.beingPaidOrders = beingPaidOrders; });
            refreshBeingPaid();
            co_return;
        }
        const auto flag = disposalFlag();
        const std::shared_ptr<Clock> clock = m_container.read(clockProvider);
        auto waiting = clock->sleepFor(kReloadAfterChange, lifetime());
        co_await std::move(waiting);
        if (flag.isDisposed())
            co_return;
        try {
            auto reloading = getOrderToOnline();
            co_await std::move(reloading);
        } catch (...) {
            // Logged without an event; a failed fetch has already raised showErrorRefreshO2O.
            if (!flag.isDisposed())
                logFailure(lcUi, QStringLiteral("The online orders were not reloaded"), std::current_exception());
        }
        co_return;
    }
    case OrderStatus::complete: {
        beingPaidOrders.removeIf(sameId);
        orders = orders.without(change.orderId);
        update([&](OrderToOnlineState& next) {
            next.beingPaidOrders = beingPaidOrders;
            next.orders = orders;
            // Another selected order stays selected. With keys 4, 7 and 9 and 7 selected,
            // completing 7 selects 4, while completing 9 leaves 7; completing the last order
            // leaves no selection.
            if (selected)
                next.selectedOrder = orders.isEmpty() ? std::nullopt : std::optional<OrderModel>(orders.keys().first());
        });
        refreshBeingPaid();
        co_return;
    }
    }
}
