#pragma once

#include "base/state/provider.h"
#include "core/network/stored_data_source.h"

#include <memory>

// The stored data of the settings store; the snapshots go to the device's order history.
class SettingsStoredData : public StoredDataSource {
public:
    std::optional<LoginResponse> dataLogin() const override;
    QString token() const override;
    QString makeDeviceId() const override;
    QString keptServer() const override;
    void keepOrderOffline(OrderOffline snapshot, QString server) override;
};

// The stored data the repositories read: the settings store's unless a container overrides it.
extern const Provider<std::shared_ptr<StoredDataSource>> storedDataProvider;
