/*
 * Stores order snapshots through LocalStorage and offers them back as a sorted list. Writing goes
 * through the service, which logs a failure and carries on; reading goes through the provider,
 * which names the settings it follows before it loads the snapshots.
 */
#include "core/storages/order_offline_service.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/settings_changes.h"

#include <algorithm>

OrderOfflineService& OrderOfflineService::instance() {
    static OrderOfflineService service;
    return service;
}

void OrderOfflineService::updateOrderOffline(OrderOffline snapshot, std::optional<QString> scope) {
    try {
        LocalStorage::updateOrderOffline(std::move(snapshot), std::move(scope));
    } catch (...) {
        // Runs inside the handler because std::current_exception() is null outside one.
        logFailure(lcCore, QStringLiteral("The offline order snapshot is not stored"), std::current_exception());
    }
}

const FutureProvider<QList<OrderOffline>> orderOfflineLocalProvider{
    QStringLiteral("orderOfflineLocalProvider"),
    [](Ref& ref) -> QCoro::Task<QList<OrderOffline>> {
        // What earlier versions kept, until it is moved; the server the snapshots are kept under.
        followSettings(ref, settings::orderOffline, settings::apiUrlConfig);
        followSetting(ref, LocalStorage::orderOfflineKey());
        auto snapshots = LocalStorage::getOrderOffline();
        // Stable, so snapshots with the same lastUpdate keep the order in which storage returned
        // them.
        std::stable_sort(snapshots.begin(), snapshots.end(),
                         [](const OrderOffline& a, const OrderOffline& b) { return a.lastUpdate > b.lastUpdate; });
        co_return snapshots;
    },
    ProviderLifetime::autoDispose};
