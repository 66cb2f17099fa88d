/*
 * Keeps the online orders that belong to the stored user in the state, along with the number of
 * requests still waiting. getOrderToOnline waits, fetches and filters, and after a failure starts
 * itself again until the retries are used up. checkWaiter and addOrderToO2OData work on the same
 * o2oDatas list, which a successful fetch replaces as a whole.
 */
#include "ui/session/home_notifier.h"

#include "base/async/clock_provider.h"
#include "base/async/start_detached.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "core/storages/stored_login.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr auto kOnlineFetchDelay = std::chrono::milliseconds(1500);
// Counts the tries after the first one: starting from 0, the fifth failure in a row gives up.
constexpr int kOnlineRetries = 4;

// A request waits while it is neither accepted (1) nor cancelled (2) and names dishes.
qint64 waitingRequests(const QList<O2OOrderModel>& orders) {
    // Three requests with dishes and statuses 0, 1 and 2 count as 1. A request of status 0 with an
    // empty listItem adds nothing.
    qint64 count = 0;
    for (const O2OOrderModel& order : orders) {
        count += std::count_if(order.items.begin(), order.items.end(), [](const RequestOrderModel& request) {
            return request.status != 1 && request.status != 2 && !request.listItem.isEmpty();
        });
    }
    return count;
}

} // namespace

QCoro::Task<> HomeNotifier::getOrderToOnline() {
    const LoginResponse login = m_container.read(userInfoProvider);
    if (!login.restaurant || !login.restaurant->o2oStatus)
        co_return;
    const auto flag = disposalFlag();
    const std::shared_ptr<Clock> clock = m_container.read(clockProvider);
    try {
        // The delay comes before the fetch on every run, so retries are spaced by it too.
        auto waiting = clock->sleepFor(kOnlineFetchDelay, lifetime());
        co_await std::move(waiting);
        if (flag.isDisposed())
            co_return;
        auto fetching = m_orderRepository->getOrderToOnline();
        const QList<O2OOrderModel> orders = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return;
        // Without a stored user id no order is kept, so both the list and the count end up empty.
        const std::optional<qint64> userId = storedUserId();
        QList<O2OOrderModel> kept;
        for (const O2OOrderModel& order : orders) {
            if (userId && order.userId == *userId)
                kept << order;
        }
        m_onlineRetries = 0;
        update([&](HomeState& next) {
            // Counted before kept is moved away on the next line.
            next.o2oRequest = waitingRequests(kept);
            next.o2oDatas = std::move(kept);
        });
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        logFailure(lcUi, QStringLiteral("The online orders were not fetched"), std::current_exception());
        if (m_onlineRetries < kOnlineRetries) {
            ++m_onlineRetries;
            startDetached(getOrderToOnline());
        } else {
            // Only the count is reset; the orders from the last successful fetch stay in o2oDatas.
            update([&](HomeState& next) { next.o2oRequest = 0; });
        }
    }
}

bool HomeNotifier::checkWaiter(qint64 orderId) const {
    const auto& orders = state().o2oDatas;
    return std::any_of(orders.begin(), orders.end(),
                       [orderId](const O2OOrderModel& order) { return order.orderId == orderId; });
}

// Adds a bare entry so that checkWaiter finds the order at once. An id already listed is not added
// twice, and the entry lasts until a fetch replaces the list.
void HomeNotifier::addOrderToO2OData(qint64 orderId) {
    if (checkWaiter(orderId))
        return;
    O2OOrderModel order;
    order.orderId = orderId;
    order.restaurantId = -1;
    order.userId = storedUserId().value_or(-1);
    update([&](HomeState& next) { next.o2oDatas << order; });
}
