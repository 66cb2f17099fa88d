#pragma once

#include "base/state/future_provider.h"
#include "models/order_offline.h"

// Records order snapshots for the device's order history; a failure never reaches the caller.
class OrderOfflineService {
public:
    static OrderOfflineService& instance();

    void updateOrderOffline(OrderOffline snapshot);

private:
    OrderOfflineService() = default;
};

// The stored snapshots, newest first; discarded when nothing watches it.
extern const FutureProvider<QList<OrderOffline>> orderOfflineLocalProvider;
