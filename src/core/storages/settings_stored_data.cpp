/*
 * Answers the repositories' questions about stored data by forwarding each to LocalStorage, and
 * hands offline snapshots to OrderOfflineService; it holds no state of its own.
 */
#include "core/storages/settings_stored_data.h"

#include "core/storages/local_storage.h"
#include "core/storages/order_offline_service.h"

std::optional<LoginResponse> SettingsStoredData::dataLogin() const {
    return LocalStorage::getDataLogin();
}

QString SettingsStoredData::token() const {
    return LocalStorage::getToken();
}

QString SettingsStoredData::makeDeviceId() const {
    return LocalStorage::getMakeDeviceId();
}

// The scope of the server alone, without the account.
QString SettingsStoredData::keptServer() const {
    return LocalStorage::keptScope(LocalStorage::KeptScope::server);
}

// Passes on the server the caller names instead of looking up the current one here.
void SettingsStoredData::keepOrderOffline(OrderOffline snapshot, QString server) {
    OrderOfflineService::instance().updateOrderOffline(std::move(snapshot), std::move(server));
}

// Typed as the interface, so an override can supply another source.
const Provider<std::shared_ptr<StoredDataSource>> storedDataProvider{QStringLiteral("storedDataProvider"),
                                                                     [](Ref&) -> std::shared_ptr<StoredDataSource> {
                                                                         return std::make_shared<SettingsStoredData>();
                                                                     }};
