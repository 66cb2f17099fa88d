/*
 * Loads the chat messages of the selected order into the home state and shows progress through
 * getChatMessageState: loading first, then error or sucess. The restaurant id comes from storage
 * and the order from the state. If either is missing, the load ends in error before any request is
 * made.
 */
#include "ui/session/home_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/local_storage.h"
#include "core/storages/stored_login.h"

QCoro::Task<> HomeNotifier::getChatMessages() {
    update([&](HomeState& loading) { loading.getChatMessageState = PageCommonState::loading; });

    const std::optional<qint64> restaurantId = storedRestaurantId();
    const std::optional<OrderModel> order = state().orderSelect;
    if (!restaurantId || !order) {
        update([&](HomeState& failed) {
            failed.messageErrorChatMessage = S::current().no_data();
            failed.getChatMessageState = PageCommonState::error;
        });
        co_return;
    }

    // Taken before the await, because the notifier may be disposed while the request runs and the
    // state must not be written after that.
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
    // A failure leaves the chatMessages loaded earlier in place and changes only the text and the
    // page state.
    update([&](HomeState& next) {
        if (failed) {
            next.messageErrorChatMessage = failure;
            next.getChatMessageState = PageCommonState::error;
        } else {
            next.chatMessages = messages;
            next.getChatMessageState = PageCommonState::sucess;
        }
    });
}
