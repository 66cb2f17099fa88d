/*
 * Keeps this waiter's online orders and the count of their waiting requests, and builds the
 * notifier with its sources. loadOrderToOnline replaces list and count together from the back end;
 * between fetches, addOrderToO2OData adds an entry by hand so that checkWaiter already finds it.
 * The provider passes the other notifiers in as functions and subscribes to the realtime messages
 * before it hands the object out.
 */
#include "ui/session/online_requests.h"

#include "base/async/clock_provider.h"
#include "base/async/start_detached.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/rules/waiting_requests.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/notification_box_provider.h"
#include "core/storages/storage_providers.h"
#include "core/storages/stored_login.h"
#include "ui/session/home_providers.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/order_selection.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr auto kOnlineFetchDelay = std::chrono::milliseconds(1500);
constexpr int kOnlineRetries = 4;

} // namespace

QCoro::Task<> OnlineRequests::loadOrderToOnline() {
    const LoginResponse login = m_sources.userInfo();
    if (!login.restaurant || !login.restaurant->o2oStatus)
        co_return;
    // Taken before the first wait and checked after each one, also in the catch: the notifier may
    // be disposed while the coroutine is suspended, and its members must not be touched then.
    const auto flag = disposalFlag();
    const std::shared_ptr<Clock> clock = m_clock;
    try {
        auto waiting = clock->sleepFor(kOnlineFetchDelay, lifetime());
        co_await std::move(waiting);
        if (flag.isDisposed())
            co_return;
        auto fetching = m_orderRepository->getOrderToOnline();
        const QList<O2OOrderModel> orders = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return;
        const std::optional<qint64> userId = storedUserId();
        QList<O2OOrderModel> kept;
        for (const O2OOrderModel& order : orders) {
            // Without a stored user id no order matches, and the list becomes empty.
            if (userId && order.userId == *userId)
                kept << order;
        }
        m_onlineRetries = 0;
        update([&](OnlineRequestsState& next) {
            // Counted before the next line moves the list away.
            next.o2oRequest = waitingRequestCount(kept);
            next.o2oDatas = std::move(kept);
        });
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        logFailure(lcUi, QStringLiteral("The online orders were not fetched"), std::current_exception());
        // Failures that find the counter at 0, 1, 2 and 3 each start another run; the fifth finds
        // 4 and gives up. The counter then stays at 4, so later failures start no run until a
        // success resets it.
        if (m_onlineRetries < kOnlineRetries) {
            ++m_onlineRetries;
            // Detached because a catch handler cannot contain co_await. The new run begins with
            // the same delay.
            startDetached(loadOrderToOnline());
        } else {
            // Only the count is cleared; the orders of the last success stay.
            update([&](OnlineRequestsState& next) { next.o2oRequest = 0; });
        }
    }
}

bool OnlineRequests::checkWaiter(qint64 orderId) const {
    const auto& orders = state().o2oDatas;
    return std::any_of(orders.begin(), orders.end(),
                       [orderId](const O2OOrderModel& order) { return order.orderId == orderId; });
}

void OnlineRequests::addOrderToO2OData(qint64 orderId) {
    if (checkWaiter(orderId))
        return;
    O2OOrderModel order;
    order.orderId = orderId;
    // A placeholder: checkWaiter compares the order id alone, and the waiting count is left as it
    // is.
    order.restaurantId = -1;
    order.userId = storedUserId().value_or(-1);
    update([&](OnlineRequestsState& next) { next.o2oDatas << order; });
}

OnlineRequests::OnlineRequests(std::shared_ptr<OrderRepository> orderRepository,
                               std::shared_ptr<OrderSelection> selection, std::shared_ptr<Clock> clock, Sources sources)
    : m_orderRepository(std::move(orderRepository)), m_selection(std::move(selection)), m_clock(std::move(clock)),
      m_sources(std::move(sources)) {}

const Provider<std::shared_ptr<OnlineRequests>> onlineRequestsProvider{
    QStringLiteral("onlineRequestsProvider"), [](Ref& ref) {
        ProviderContainer& container = ref.container();
        // Each function reads its provider when called, not now. The container is captured by
        // reference, so it must outlive them.
        OnlineRequests::Sources sources{
            .userInfo = [&container] { return container.read(userInfoProvider); },
            .notificationBox = [&container] { return container.read(notificationBoxProvider); },
            .menuChanged = [&container] { container.read(menuIdProvider)->updateReloadWhenHiddenApp(true); },
            .reloadMenu = [&container] { return container.read(menuIdProvider)->reloadInBackground(); },
            .menuLoadStarted = [&container] { return container.read(menuIdProvider)->loadStarted(); },
            .ordersStale =
                [&container] {
                    container.invalidate(ordersProvider);
                }};
        auto requests =
            std::make_shared<OnlineRequests>(ref.read(orderRepositoryProvider), ref.read(orderSelectionProvider),
                                             ref.read(clockProvider), std::move(sources));
        requests->listenRedisChannel(ref.read(redisRealtimeProvider).get());
        return requests;
    }};
