#include "core/storages/local_storage.h"

#include "configs/api_config.h"
#include "configs/app_config.h"
#include "configs/style.h"
#include "core/async/clock.h"
#include "core/async/start_detached.h"
#include "core/platform/keychain_secret_store.h"
#include "core/storages/app_helper.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/settings_store.h"
#include "core/storages/storage_keys.h"
#include "core/storages/stored_lists.h"
#include "core/storages/time_uuid.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

struct Handle {
    std::unique_ptr<SettingsStore> prefs;
    std::shared_ptr<SecretStore> secrets;
    // The secrets as last written: reads never wait for the credential store.
    QHash<QString, QString> secretValues;
};

Handle& handle() {
    static Handle instance;
    return instance;
}

// Keeps a secret in memory at once and in the credential store when the task ends; none removes it.
QCoro::Task<void> storeSecret(QString key, std::optional<QString> value) {
    auto secrets = handle().secrets;
    if (value) {
        handle().secretValues.insert(key, *value);
        co_await secrets->write(key, *value);
    } else {
        handle().secretValues.remove(key);
        co_await secrets->remove(key);
    }
}

std::optional<QString> secret(const QString& key) {
    const auto found = handle().secretValues.constFind(key);
    if (found == handle().secretValues.cend())
        return std::nullopt;
    return *found;
}

} // namespace

SettingsStore& LocalStorage::prefs() {
    if (!handle().prefs)
        throw StorageError("the settings store is not open");
    return *handle().prefs;
}

QCoro::Task<void> LocalStorage::initialize() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Arguments are made before the co_await: g++ 12 mishandles temporaries inside one.
    auto opening = initialize(folder + QStringLiteral("/settings.sqlite3"), std::make_shared<KeychainSecretStore>());
    co_await opening;
}

QCoro::Task<void> LocalStorage::initialize(QString file, std::shared_ptr<SecretStore> secrets) {
    static const bool closesWithTheApp = [] {
        // The SQL driver is gone by the time static objects are destroyed.
        qAddPostRoutine([] { handle().prefs.reset(); });
        return true;
    }();
    Q_UNUSED(closesWithTheApp);
    handle().prefs.reset();
    auto store = SettingsStore::open(file);
    QHash<QString, QString> values;
    const QStringList keys{kSecretToken, kSecretLoginToken, kSecretPaymentPassword};
    for (const QString& key : keys) {
        if (auto value = co_await secrets->read(key))
            values.insert(key, *value);
    }
    handle().secrets = std::move(secrets);
    handle().secretValues = std::move(values);
    handle().prefs = std::move(store);
}

QCoro::Task<void> LocalStorage::initializeDeviceConfig() {
    if (prefs().text(kKeyMakeDeviceId).value_or(QString()).isEmpty())
        prefs().set(kKeyMakeDeviceId, TimeUuid::generate());
    if (!prefs().contains(kKeyFirebaseStatus))
        prefs().set(kKeyFirebaseStatus, true);
    co_return;
}

QString LocalStorage::getToken() {
    prefs();
    return secret(kSecretToken).value_or(QString());
}

QCoro::Task<void> LocalStorage::setToken(QString token) {
    prefs();
    std::optional<QString> value;
    if (!token.isEmpty())
        value = token;
    auto storing = storeSecret(kSecretToken, value);
    co_await storing;
}

std::optional<LoginResponse> LocalStorage::getDataLogin() {
    const auto text = prefs().text(kKeyDataLogin);
    if (!text)
        return std::nullopt;
    auto reply = recordFromJson<LoginResponse>(parseJson(*text));
    reply.token = secret(kSecretLoginToken);
    if (reply.restaurant)
        reply.restaurant->redisGatewayPayment.password = secret(kSecretPaymentPassword);
    return reply;
}

QCoro::Task<void> LocalStorage::setDataLogin(LoginResponse reply) {
    const qint64 restaurantId = reply.restaurant ? reply.restaurant->id : -1;
    const auto token = std::exchange(reply.token, std::nullopt);
    std::optional<QString> password;
    if (reply.restaurant)
        password = std::exchange(reply.restaurant->redisGatewayPayment.password, std::nullopt);
    prefs().set(kKeyDataLogin, dumpJson(recordToJson(reply)));
    prefs().set(kKeyKeepRestaurantId, restaurantId);
    auto storingToken = storeSecret(kSecretLoginToken, token);
    auto storingPassword = storeSecret(kSecretPaymentPassword, password);
    co_await storingToken;
    co_await storingPassword;
}

qint64 LocalStorage::getKeepRestaurantId() {
    return prefs().integer(kKeyKeepRestaurantId).value_or(-1);
}

int LocalStorage::getTypeOrderWaiter() {
    return int(prefs().integer(kKeyTypeOrderWaiter).value_or(appConfig().typeOrderAtRestaurant));
}

QCoro::Task<void> LocalStorage::setTypeOrderWaiter(int type) {
    prefs().set(kKeyTypeOrderWaiter, qint64(type));
    co_return;
}

QString LocalStorage::getApiUrl() {
    return prefs().text(kKeyApiUrlConfig).value_or(QString());
}

QCoro::Task<void> LocalStorage::setApiUrl(QString address) {
    prefs().set(kKeyApiUrlConfig, address);
    co_return;
}

std::optional<RestaurantConfigModel> LocalStorage::getRestaurantConfig() {
    const auto text = prefs().text(kKeyRestaurantConfig);
    if (!text)
        return std::nullopt;
    try {
        return recordFromJson<RestaurantConfigModel>(parseJson(*text));
    } catch (const RecordError&) {
        return std::nullopt;
    }
}

QCoro::Task<void> LocalStorage::setRestaurantConfig(std::optional<RestaurantConfigModel> entry) {
    if (entry)
        prefs().set(kKeyRestaurantConfig, dumpJson(recordToJson(*entry)));
    else
        prefs().remove(kKeyRestaurantConfig);
    co_return;
}

bool LocalStorage::getEnableOrderOnline() {
    return prefs().boolean(kKeyEnableOrderOnline).value_or(false);
}

QCoro::Task<void> LocalStorage::setEnableOrderOnline(bool flag) {
    prefs().set(kKeyEnableOrderOnline, flag);
    co_return;
}

int LocalStorage::getStyle() {
    return int(prefs().integer(kKeyAppStyle).value_or(0));
}

QCoro::Task<void> LocalStorage::changeStyle(int id) {
    prefs().set(kKeyAppStyle, qint64(id));
    co_return;
}

QString LocalStorage::getLanguageLocal() {
    return prefs().text(kKeyLanguageLocal).value_or(QStringLiteral("vi"));
}

QCoro::Task<void> LocalStorage::setLanguageLocal(QString code) {
    prefs().set(kKeyLanguageLocal, code);
    co_return;
}

QString LocalStorage::getMakeDeviceId() {
    return prefs().text(kKeyMakeDeviceId).value_or(QString());
}

std::optional<qint64> LocalStorage::getDeviceId() {
    return prefs().integer(kKeyDeviceId);
}

bool LocalStorage::getFirebaseStatus() {
    return prefs().boolean(kKeyFirebaseStatus).value_or(true);
}

std::optional<QString> LocalStorage::getDeviceAppUpdate() {
    return prefs().text(kKeyCheckDeviceAppUpdate);
}

QCoro::Task<void> LocalStorage::setDeviceAppUpdate() {
    prefs().set(kKeyCheckDeviceAppUpdate, appConfig().version);
    co_return;
}

QString LocalStorage::getTelegramTopic() {
    return prefs().text(kKeyTelegramTopicLog).value_or(QStringLiteral("-1,-1"));
}

QCoro::Task<void> LocalStorage::setTelegramTopic(qint64 restaurantId, qint64 threadId) {
    prefs().set(kKeyTelegramTopicLog, QString::number(restaurantId) + QLatin1Char(',') + QString::number(threadId));
    co_return;
}

DateTime LocalStorage::getLastReloadMenu() {
    const auto text = prefs().text(kKeyLastReloadMenu);
    if (!text)
        return Clock::now().toLocal();
    if (auto moment = DateTime::tryParse(*text))
        return *moment;
    throw RecordError("FormatException: Invalid date format " + text->toStdString());
}

QCoro::Task<void> LocalStorage::setLastReloadMenu() {
    prefs().set(kKeyLastReloadMenu, Clock::now().toLocal().toText());
    co_return;
}

bool LocalStorage::getKdsStatus() {
    const auto login = getDataLogin();
    return login && login->restaurant && login->restaurant->posStatus;
}

qint64 LocalStorage::getPortRedis() {
    const auto login = getDataLogin();
    return login ? login->redisPort : 6379;
}

QCoro::Task<void> LocalStorage::logout() {
    prefs();
    auto removingToken = storeSecret(kSecretToken, std::nullopt);
    auto removingLoginToken = storeSecret(kSecretLoginToken, std::nullopt);
    co_await removingToken;
    co_await removingLoginToken;
    prefs().set(kKeyProductsSelecting, QStringLiteral("[]"));
}

QCoro::Task<void> LocalStorage::clearCache() {
    const QList<ImageOrderLocal> forgotten = getAllImageOrder();
    prefs().set(kKeyPolicyForCheckout, QStringLiteral("[]"));
    prefs().set(kKeyProductsSelecting, QStringLiteral("[]"));
    prefs().set(kKeyOrderTime, QStringLiteral("[]"));
    prefs().set(kKeyCheckFood, QStringLiteral("[]"));
    prefs().set(kKeyCustomerRatingByOrder, QStringLiteral("[]"));
    prefs().set(kKeyOrderOffline, QStringList());
    prefs().set(kKeyImageOrder, QStringList());
    for (const auto& entry : forgotten) {
        for (const auto& image : entry.images)
            BillPhotoFolder::removeFile(image.path);
    }
    co_return;
}

QCoro::Task<void> LocalStorage::changeServerConfig(QString address, int styleId, bool enableOrderOnline,
                                                   std::optional<RestaurantConfigModel> entry) {
    auto storingAddress = setApiUrl(address);
    co_await storingAddress;
    ApiConfig::changeApi(address);
    startDetached(changeStyle(styleId));
    CustomStyle::updateStyle(styleId);
    auto storingSwitch = setEnableOrderOnline(enableOrderOnline);
    co_await storingSwitch;
    auto storingEntry = setRestaurantConfig(entry);
    co_await storingEntry;
    auto clearing = clearCache();
    co_await clearing;
}

QCoro::Task<void> LocalStorage::saveLogin(LoginResponse reply) {
    auto storingToken = setToken(reply.token.value_or(QString()));
    co_await storingToken;
    auto storingLogin = setDataLogin(reply);
    co_await storingLogin;
    auto resetting = AppHelper::initTokenAndTypeOrder(true);
    co_await resetting;
}
