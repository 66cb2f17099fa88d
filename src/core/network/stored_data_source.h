#pragma once

#include "models/order_offline.h"
#include "models/responses/login_response.h"

#include <QString>

#include <optional>

// What the repositories take from the data kept on the device, and the order snapshots they keep there. A read
// may fail (a stored value that cannot be read); the failure ends the repository call like any other.
class StoredDataSource {
public:
    virtual ~StoredDataSource() = default;

    // The stored login reply; none when none is stored.
    virtual std::optional<LoginResponse> dataLogin() const = 0;
    // The bearer token; empty when none is stored.
    virtual QString token() const = 0;
    // The device id made by the system; empty when none is stored.
    virtual QString makeDeviceId() const = 0;
    // The server the device keeps an order's things under now (LocalStorage::KeptScope::server): the one a request
    // made now goes to.
    virtual QString keptServer() const = 0;
    // Keeps the snapshot for the device's order history of that server; a failure never reaches the caller.
    virtual void keepOrderOffline(OrderOffline snapshot, QString server) = 0;

    // The id of the stored login's restaurant; none without login data or without a restaurant in it.
    std::optional<qint64> restaurantId() const {
        const auto login = dataLogin();
        if (login && login->restaurant)
            return login->restaurant->id;
        return std::nullopt;
    }
};
