#pragma once

#include "core/records/json.h"
#include "core/state/async_value.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "core/storages/local_storage.h"
#include "models/app_update_model.h"
#include "models/restaurant_config_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

// The static JSON files on the maker's web host (the host is a deployment setting). One instance for the run.
class ZanthorWebService {
public:
    static ZanthorWebService& instance();

    // The three file reads: no time-out, the body read as UTF-8 whatever the reply's charset. A status other
    // than 200 fails with that status's text; every failure is an AppException.
    QCoro::Task<AppUpdateModel> getLatesetVersion();
    QCoro::Task<QList<BrandConfig>> getRestaurantTags();
    QCoro::Task<QList<RestaurantConfigModel>> getRestaurantConfig();

    // Brings the stored report topic up to date for the kept restaurant: unless it already names that
    // restaurant, reads the topic file (5 s at most) and stores the restaurant's topic, -1 when the file has
    // none. Never fails: on any failure nothing is stored.
    QCoro::Task<void> ensureTelegramTopic();

    static constexpr std::chrono::milliseconds kTopicTimeout = std::chrono::seconds(5);

private:
    ZanthorWebService();
    ~ZanthorWebService();
    QNetworkAccessManager& network();
    QCoro::Task<Json> getJsonFile(QString path);

    std::unique_ptr<QNetworkAccessManager> m_network;
};

inline const FutureProvider<AppUpdateModel> zanthorWebLatesetVersionProvider{
    "zanthorWebLatesetVersionProvider", [](Ref&) { return ZanthorWebService::instance().getLatesetVersion(); },
    ProviderLifetime::autoDispose};

// The update decision from the web file; both flags false while loading and on failure.
inline const Provider<AsyncValue<AppUpdateResult>> checkUpdateAppWindowsProvider{
    "checkUpdateAppWindowsProvider",
    [](Ref& ref) {
        const AsyncValue<AppUpdateModel> record = ref.watch(zanthorWebLatesetVersionProvider);
        if (record.isLoading() || !record.hasValue())
            return AsyncValue<AppUpdateResult>::data({});
        return AsyncValue<AppUpdateResult>::data(
            {record.value().checkEnableWindows(LocalStorage::getKeepRestaurantId()), record.value().isRequired});
    },
    ProviderLifetime::autoDispose};

inline const FutureProvider<QList<BrandConfig>> restaurantTagsProvider{
    "restaurantTagsProvider", [](Ref&) { return ZanthorWebService::instance().getRestaurantTags(); },
    ProviderLifetime::autoDispose};

inline const FutureProvider<QList<RestaurantConfigModel>> restaurantConfigZanthorWebProvider{
    "restaurantConfigZanthorWebProvider", [](Ref&) { return ZanthorWebService::instance().getRestaurantConfig(); },
    ProviderLifetime::autoDispose};
