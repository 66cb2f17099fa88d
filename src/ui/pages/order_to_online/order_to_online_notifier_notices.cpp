/*
 * Fills the notices and the chat of the selected order. Both start from the selection in the state
 * and clear their list when there is none. Notices come from the local box within the call, while
 * the chat is fetched over the network, so its answer is checked against the selection again
 * before it is stored.
 */
#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/notification_box_provider.h"
#include "core/storages/stored_login.h"
#include "ui/pages/order_to_online/order_to_online_rules.h"

void OrderToOnlinePageNotifier::getNotifications() {
    const std::optional<OrderModel> order = state().selectedOrder;
    if (!order) {
        update([&](OrderToOnlineState& next) { next.notifications.clear(); });
        return;
    }
    QList<NotificationModel> stored;
    try {
        const auto box = m_container.read(notificationBoxProvider);
        // The box is opened on first need; a failure to open it is handled like a failed read.
        if (!box->isOpen())
            box->open();
        stored = box->values();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The stored notices were not read"), std::current_exception());
        // Returns before the update, so the notices already shown stay.
        return;
    }
    QList<qint64> listed;
    for (const OrderModel& online : state().orders.keys())
        listed << online.id;
    update([&](OrderToOnlineState& next) {
        next.notifications = noticesOfOrder(stored, order->id, listed, m_container.read(clockProvider)->now());
    });
}

// Also hands the clock to the settling of a pending decision in answerPendingDecision().
std::shared_ptr<Clock> OrderToOnlinePageNotifier::clock() const {
    return m_container.read(clockProvider);
}

QCoro::Task<> OrderToOnlinePageNotifier::getChatMessages() {
    const std::optional<qint64> restaurantId = storedRestaurantId();
    const std::optional<OrderModel> order = state().selectedOrder;
    // Missing data counts as a finished load with a "no data" text, not as an error, and nothing
    // is requested.
    if (!restaurantId || !order) {
        update([&](OrderToOnlineState& next) {
            next.chatMessages.clear();
            next.messageErrorChatMessage = S::current().no_data();
            next.getChatMessageState = PageCommonState::sucess;
        });
        co_return;
    }
    const auto flag = disposalFlag();
    QList<ChatMessageModel> messages;
    // Kept until the check below, so that a failure for an order no longer selected is dropped
    // just like its messages.
    std::optional<QString> failure;
    try {
        auto fetching = m_orderRepository->getChatMessages(order->id, *restaurantId);
        messages = co_await std::move(fetching);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // If 7 was being fetched and 9 is selected by now, the answer for 7 must not land under 9.
    if (flag.isDisposed() || !state().selectedOrder || state().selectedOrder->id != order->id)
        co_return;
    update([&](OrderToOnlineState& next) {
        if (failure) {
            next.messageErrorChatMessage = *failure;
            next.getChatMessageState = PageCommonState::error;
        } else {
            next.chatMessages = messages;
            next.messageErrorChatMessage.clear();
            next.getChatMessageState = PageCommonState::sucess;
        }
    });
}
