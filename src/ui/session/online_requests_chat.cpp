/*
 * Loads the chat of the selected order into the notifier's state, moving it from loading to either
 * the messages or an error with its text. Both outcomes of the fetch are first held in locals and
 * then written in one update, after a single check that the notifier still lives.
 */
#include "ui/session/online_requests.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/stored_login.h"
#include "ui/session/order_selection.h"

QCoro::Task<> OnlineRequests::loadChatMessages() {
    update([&](OnlineRequestsState& loading) { loading.getChatMessageState = PageCommonState::loading; });

    const std::optional<qint64> restaurantId = storedRestaurantId();
    // A copy, so the id stays valid for the request even if the selection changes.
    const std::optional<OrderModel> order = m_selection->state().orderSelect;
    if (!restaurantId || !order) {
        update([&](OnlineRequestsState& failed) {
            failed.messageErrorChatMessage = S::current().no_data();
            failed.getChatMessageState = PageCommonState::error;
        });
        // No request is sent; the state has already left loading for error.
        co_return;
    }

    const auto flag = disposalFlag();
    QList<ChatMessageModel> messages;
    QString failure;
    bool failed = false;
    try {
        auto fetching = m_orderRepository->getChatMessages(order->id, *restaurantId);
        messages = co_await std::move(fetching);
    } catch (...) {
        failed = true;
        failure = exceptionText(std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    update([&](OnlineRequestsState& next) {
        if (failed) {
            // chatMessages is not touched here, which keeps the earlier messages.
            next.messageErrorChatMessage = failure;
            next.getChatMessageState = PageCommonState::error;
        } else {
            next.chatMessages = messages;
            next.getChatMessageState = PageCommonState::sucess;
        }
    });
}
