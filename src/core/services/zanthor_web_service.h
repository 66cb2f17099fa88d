#pragma once

#include "base/config/deployment_settings_provider.h"
#include "base/records/json.h"
#include "base/state/async_value.h"
#include "base/state/future_provider.h"
#include "base/state/provider.h"
#include "core/storages/local_storage.h"
#include "models/app_update_model.h"
#include "models/restaurant_config_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

// The static JSON files on the maker's web host (the host is a deployment setting).
class ZanthorWebService {
public:
    // The host's address without a trailing slash, e.g. "https://zanthor.vn".
    explicit ZanthorWebService(QString staticJsonHost);
    ~ZanthorWebService();
    ZanthorWebService(const ZanthorWebService&) = delete;
    ZanthorWebService& operator=(const ZanthorWebService&) = delete;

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

    // Runs one read of the service and holds the service until the read has ended.
    template <typename T>
    static QCoro::Task<T> readHeld(std::shared_ptr<ZanthorWebService> service,
                                   QCoro::Task<T> (ZanthorWebService::*read)()) {
        auto reading = (service.get()->*read)();
        co_return co_await std::move(reading);
    }

private:
    QNetworkAccessManager& network();
    QCoro::Task<Json> getJsonFile(QString path);

    QString m_staticJsonHost;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// The web service of the deployment's static host.
inline const Provider<std::shared_ptr<ZanthorWebService>> zanthorWebServiceProvider{
    "zanthorWebServiceProvider", [](Ref& ref) {
        return std::make_shared<ZanthorWebService>(ref.watch(deploymentSettingsProvider).staticJsonHost);
    }};

inline const FutureProvider<AppUpdateModel> zanthorWebLatesetVersionProvider{
    "zanthorWebLatesetVersionProvider",
    [](Ref& ref) {
        return ZanthorWebService::readHeld(ref.watch(zanthorWebServiceProvider), &ZanthorWebService::getLatesetVersion);
    },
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
    "restaurantTagsProvider",
    [](Ref& ref) {
        return ZanthorWebService::readHeld(ref.watch(zanthorWebServiceProvider), &ZanthorWebService::getRestaurantTags);
    },
    ProviderLifetime::autoDispose};

inline const FutureProvider<QList<RestaurantConfigModel>> restaurantConfigZanthorWebProvider{
    "restaurantConfigZanthorWebProvider",
    [](Ref& ref) {
        return ZanthorWebService::readHeld(ref.watch(zanthorWebServiceProvider),
                                           &ZanthorWebService::getRestaurantConfig);
    },
    ProviderLifetime::autoDispose};
