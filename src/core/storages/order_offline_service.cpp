#include "core/storages/order_offline_service.h"

#include "core/logging/log_categories.h"
#include "core/logging/log_failure.h"
#include "core/storages/local_storage.h"

#include <algorithm>

OrderOfflineService& OrderOfflineService::instance() {
    static OrderOfflineService service;
    return service;
}

QCoro::Task<void> OrderOfflineService::updateOrderOffline(OrderOffline snapshot) {
    try {
        co_await LocalStorage::updateOrderOffline(std::move(snapshot));
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The offline order snapshot is not stored"), std::current_exception());
    }
}

const FutureProvider<QList<OrderOffline>> orderOfflineLocalProvider{
    QStringLiteral("orderOfflineLocalProvider"),
    [](Ref&) -> QCoro::Task<QList<OrderOffline>> {
        auto snapshots = LocalStorage::getOrderOffline();
        std::stable_sort(snapshots.begin(), snapshots.end(),
                         [](const OrderOffline& a, const OrderOffline& b) { return a.lastUpdate > b.lastUpdate; });
        co_return snapshots;
    },
    ProviderLifetime::autoDispose};
