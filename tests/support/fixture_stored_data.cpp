/*
 * Answers each call from the settings store if it is open and from the object's own fields
 * otherwise. The choice is made anew on every call, so once a test opens the store, the values set
 * in the fields no longer count.
 */
#include "support/fixture_stored_data.h"

#include "core/storages/local_storage.h"
#include "core/storages/settings_store.h"
#include "core/storages/settings_stored_data.h"

namespace zanthor::test {

bool FixtureStoredData::settingsOpen() {
    try {
        // Only whether this read throws StorageError matters; its value is dropped, and other
        // exceptions reach the caller.
        LocalStorage::getApiUrl();
        return true;
    } catch (const StorageError&) {
        return false;
    }
}

std::optional<LoginResponse> FixtureStoredData::dataLogin() const {
    if (settingsOpen())
        return SettingsStoredData().dataLogin();
    if (!loginText)
        return std::nullopt;
    return recordFromJson<LoginResponse>(parseJson(*loginText));
}

QString FixtureStoredData::token() const {
    return settingsOpen() ? SettingsStoredData().token() : storedToken;
}

QString FixtureStoredData::makeDeviceId() const {
    return settingsOpen() ? SettingsStoredData().makeDeviceId() : deviceId;
}

QString FixtureStoredData::keptServer() const {
    return settingsOpen() ? SettingsStoredData().keptServer() : QString();
}

void FixtureStoredData::keepOrderOffline(OrderOffline snapshot, QString server) {
    // The server is kept only by the store; the list below holds the snapshot alone.
    if (settingsOpen())
        SettingsStoredData().keepOrderOffline(std::move(snapshot), std::move(server));
    else
        snapshots << std::move(snapshot);
}

} // namespace zanthor::test
