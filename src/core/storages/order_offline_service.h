#pragma once

#include "base/state/future_provider.h"
#include "models/order_offline.h"

#include <QString>

#include <optional>

// Records order snapshots for the device's order history; a failure never reaches the caller.
class OrderOfflineService {
public:
    static OrderOfflineService& instance();

    // Under the server of `scope` (a LocalStorage::keptScope(KeptScope::server)), the current one when none.
    void updateOrderOffline(OrderOffline snapshot, std::optional<QString> scope = std::nullopt);

private:
    OrderOfflineService() = default;
};

// The stored snapshots, newest first; discarded when nothing watches it.
extern const FutureProvider<QList<OrderOffline>> orderOfflineLocalProvider;
