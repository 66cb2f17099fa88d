/*
 * Serves the settings kept in LocalStorage as providers. Apart from wifiInfoProvider, each one
 * first names the settings it depends on through followSettings and then reads LocalStorage, so a
 * getter that starts to use another setting needs that setting followed too. The two coroutines,
 * checkLogin and deviceNetworkInfo, read their settings before their first suspension and wait
 * afterwards. The last four providers are autoDispose; the others keep the default lifetime.
 */
#include "core/storages/storage_providers.h"

#include "base/async/sleep.h"
#include "base/config/api_config.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/settings.h"
#include "core/storages/settings_changes.h"

#include <chrono>

namespace {

LoginResponse userInfo(Ref& ref) {
    followSettings(ref, settings::dataLogin);
    if (auto stored = LocalStorage::getDataLogin())
        return *stored;
    // Status 200 is set here as well, so the status alone does not tell a reader that no login is
    // stored.
    LoginResponse empty;
    empty.status = 200;
    return empty;
}

QCoro::Task<bool> checkLogin(Ref& ref) {
    followSettings(ref, settings::token, settings::apiUrlConfig);
    try {
        // The token is read before the wait, so the answer reflects the moment the check began. A
        // token or address that changes meanwhile is covered by followSettings.
        const QString token = LocalStorage::getToken();
        // Applied before the wait, so the address is in force by the time a watcher gets the
        // result.
        ApiConfig::changeApi(LocalStorage::getApiUrl());
        auto waiting = sleepFor(std::chrono::seconds(1));
        co_await std::move(waiting);
        co_return !token.isEmpty();
    } catch (...) {
        // The catch covers both reads, the address change and the wait: a failure reaches watchers
        // as the value false, not as a failed provider.
        logFailure(lcCore, QStringLiteral("The login check failed; treated as logged out"), std::current_exception());
        co_return false;
    }
}

SellMode typeOrderWaiter(Ref& ref) {
    followSettings(ref, settings::typeOrderWaiter);
    return LocalStorage::getSellMode();
}

QCoro::Task<QStringList> deviceNetworkInfo(Ref& ref) {
    followSettings(ref, settings::deviceId);
    const auto deviceId = LocalStorage::getDeviceId();
    // The local shared_ptr keeps the query object alive across both waits.
    const auto wifi = ref.read(wifiInfoProvider);
    // Named tasks: a temporary one in the co_await would never be freed when the query throws.
    auto addressQuery = wifi->getWifiIP();
    const auto address = co_await std::move(addressQuery);
    // Started after the address has arrived, so the two queries run one after the other.
    auto nameQuery = wifi->getWifiName();
    const auto name = co_await std::move(nameQuery);
    // The list has three entries in fixed positions, whatever is missing. Device number 7 with
    // neither address nor name gives "7", an empty text and "Không xác định".
    co_return QStringList{deviceId ? QString::number(*deviceId) : QString(), address.value_or(QString()),
                          name.value_or(QStringLiteral("Không xác định"))};
}

} // namespace

const Provider<std::shared_ptr<WifiInfo>> wifiInfoProvider{QStringLiteral("wifiInfoProvider"), [](Ref&) {
                                                               return WifiInfo::createPlatform();
                                                           }};

const Provider<Locale> languageLocalProvider{
    QStringLiteral("languageLocalProvider"), [](Ref& ref) {
        followSettings(ref, settings::languageLocal);
        return Locale{LocalStorage::getLanguageLocal(), std::nullopt, std::nullopt};
    }};

const Provider<LoginResponse> userInfoProvider{QStringLiteral("userInfoProvider"), userInfo};

const FutureProvider<bool> checkLoginProvider{QStringLiteral("checkLoginProvider"), checkLogin};

const Provider<bool> checkConfigApiProvider{QStringLiteral("checkConfigApiProvider"), [](Ref& ref) {
                                                followSettings(ref, settings::apiUrlConfig);
                                                // Tests for a non-empty text and nothing more;
                                                // whether the server answers is not checked.
                                                return !LocalStorage::getApiUrl().isEmpty();
                                            }};

const Provider<std::optional<RestaurantConfigModel>> restaurantConfigLocalProvider{
    QStringLiteral("restaurantConfigLocalProvider"), [](Ref& ref) {
        followSettings(ref, settings::restaurantConfig);
        return LocalStorage::getRestaurantConfig();
    }};

const Provider<SellMode> typeOrderWaiterProvider{QStringLiteral("typeOrderWaiterProvider"), typeOrderWaiter,
                                                 ProviderLifetime::autoDispose};

const Provider<RestaurantStyle> styleAppProvider{QStringLiteral("styleAppProvider"),
                                                 [](Ref& ref) {
                                                     followSettings(ref, settings::appStyle);
                                                     return restaurantStyleFromId(LocalStorage::getStyle());
                                                 },
                                                 ProviderLifetime::autoDispose};

const Provider<bool> checkUseKDSProvider{QStringLiteral("checkUseKDSProvider"),
                                         [](Ref& ref) {
                                             // The kitchen display status is tied to the stored
                                             // login, so storing another login computes it anew.
                                             followSettings(ref, settings::dataLogin);
                                             return LocalStorage::getKdsStatus();
                                         },
                                         ProviderLifetime::autoDispose};

const FutureProvider<QStringList> deviceNetworkInfoProvider{QStringLiteral("deviceNetworkInfoProvider"),
                                                            deviceNetworkInfo, ProviderLifetime::autoDispose};
