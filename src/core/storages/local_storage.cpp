/*
 * Holds the one open settings store of the process and the secrets that belong to it, and gives
 * typed access to both. Plain settings go straight to the store; tokens and the payment password
 * go through StoredSecrets, which is read asynchronously after open. Reading a secret before that
 * ends throws, so callers await initialize or secretsRead first. Changes of either kind reach
 * listeners through one announcer. Login, log-out and server change combine these steps in an
 * order that matters, because the kept scopes depend on the login and address stored at that
 * moment.
 */
#include "core/storages/local_storage.h"

#include "base/async/start_detached.h"
#include "base/config/api_config.h"
#include "base/config/app_config.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/platform/keychain_secret_store.h"
#include "core/storages/app_helper.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/checkout_aids.h"
#include "core/storages/settings.h"
#include "core/storages/settings_changes.h"
#include "core/storages/settings_store.h"
#include "core/storages/stored_lists.h"
#include "core/storages/stored_secrets.h"
#include "core/storages/time_uuid.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>

#include <QCoro/QCoroFuture>

namespace {

// The state shared by all of LocalStorage. open replaces the store and the secrets but not the
// announcer, so listeners stay subscribed when another file is opened.
struct Handle {
    std::shared_ptr<SettingsStore> prefs;
    // None until read from the credential store.
    std::shared_ptr<StoredSecrets> secrets;
    // Finished once the secrets of prefs are read or have failed to be.
    QFuture<void> secretsRead;
    // Kept beside the future, which finishes normally even on failure; secretsRead throws this
    // after its wait.
    std::exception_ptr secretsFailure;
    SettingsAnnouncer changes;
};

Handle& handle() {
    static Handle instance;
    return instance;
}

// Keeps a secret in memory at once (once the secrets are read) and announces it; the task ends when the
// credential store has it.
QCoro::Task<void> storeSecret(SecretSetting secret, std::optional<QString> value) {
    // Waits for the first read of the secrets, so a write made right after open is not lost; a
    // failed read is thrown on here.
    auto reading = LocalStorage::secretsRead();
    co_await reading;
    // An own reference keeps the secrets alive while the write is awaited, even if another file is
    // opened meanwhile.
    auto secrets = handle().secrets;
    auto storing = secrets->put(secret, std::move(value));
    // Announced after put has started, so that listeners reading the secret get the new value, and
    // before the wait for the credential store.
    handle().changes.announce(secret.shownAs);
    co_await storing;
}

// Throws rather than returning none, so that "not read yet" is not mistaken for "logged out".
std::optional<QString> secret(const SecretSetting& secret) {
    if (!handle().secrets)
        throw StorageError("the secrets are not read yet");
    return handle().secrets->value(secret);
}

// Reads the secrets of the store just opened. They serve the reads unless another file was opened meanwhile.
QCoro::Task<void> readSecrets(std::shared_ptr<SettingsStore> store, std::shared_ptr<SecretStore> secrets,
                              std::shared_ptr<QPromise<void>> done) {
    // Everything is caught so that the promise is finished on each path; otherwise whoever awaits
    // secretsRead would wait for ever.
    try {
        auto opening = StoredSecrets::open(store, std::move(secrets),
                                           {settings::token, settings::loginToken, settings::paymentPassword});
        auto opened = co_await opening;
        // A late result for a store that has been replaced is dropped, so the secrets of one file
        // never serve another.
        if (handle().prefs == store)
            handle().secrets = std::move(opened);
    } catch (...) {
        if (handle().prefs == store)
            handle().secretsFailure = std::current_exception();
    }
    done->finish();
}

// Every setting and secret that a login writes, as they were before it.
const QList<QString> kLoginKeys{settings::dataLogin.key, settings::keepRestaurantId.key, settings::typeOrderWaiter.key};
const QList<SecretSetting> kLoginSecrets{settings::token, settings::loginToken, settings::paymentPassword};

// An empty optional means that the entry was not stored, and restoreLogin then removes it instead
// of writing a default.
struct KeptLogin {
    QHash<QString, std::optional<SettingValue>> values;
    QHash<QString, std::optional<QString>> secrets;
};

// The store is read by type, so each type is tried in turn; the raw value tells an absent setting
// from one that holds its default.
std::optional<SettingValue> storedValue(const SettingsStore& store, const QString& key) {
    if (auto text = store.text(key))
        return *text;
    if (auto number = store.integer(key))
        return *number;
    if (auto flag = store.boolean(key))
        return *flag;
    if (auto list = store.textList(key))
        return *list;
    return std::nullopt;
}

// Throws when the store is closed or the secrets are not read; saveLogin calls it before its first
// write, so nothing has changed by then.
KeptLogin keptLogin(const SettingsStore& store) {
    KeptLogin kept;
    for (const QString& key : kLoginKeys)
        kept.values.insert(key, storedValue(store, key));
    for (const SecretSetting& entry : kLoginSecrets)
        kept.secrets.insert(entry.key, secret(entry));
    return kept;
}

// Puts back what a login stored in part; a value that cannot be put back is logged.
QCoro::Task<void> restoreLogin(KeptLogin kept) {
    SettingsStore& store = *handle().prefs;
    for (const QString& key : kLoginKeys) {
        const std::optional<SettingValue> value = kept.values.value(key);
        // Entries the login did not reach are skipped, which avoids needless writes and change
        // announcements.
        if (storedValue(store, key) == value)
            continue;
        // Each entry has its own try, so one that cannot be put back does not stop the others.
        try {
            if (value)
                store.set(key, *value);
            else
                store.remove(key);
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The former login was not put back"), std::current_exception());
        }
    }
    for (const SecretSetting& entry : kLoginSecrets) {
        const std::optional<QString> value = kept.secrets.value(entry.key);
        if (secret(entry) == value)
            continue;
        try {
            // Goes through storeSecret, so listeners also hear of the restored value.
            auto storing = storeSecret(entry, value);
            co_await storing;
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The former login was not put back"), std::current_exception());
        }
    }
}

// The records every account on the server must see that earlier versions kept under the signed-in account: moved to
// the server while the login still names the account, so that the next account finds them. One the server holds
// already stays where it is. A move that fails leaves them (logged).
void movePersonKeptToServer() {
    try {
        // Both scopes are taken from the stored login and address, so this must run before either
        // is replaced or removed.
        const QString person = LocalStorage::keptScope(LocalStorage::KeptScope::person);
        const QString server = LocalStorage::keptScope(LocalStorage::KeptScope::server);
        const QString prefix = settings::pendingChangePrefix + person + QLatin1Char('/');
        QList<PendingWrite> moves;
        for (const QString& key : LocalStorage::pendingChangeKeys(prefix)) {
            const QString name = key.mid(prefix.size());
            for (const QString& kind : settings::serverKeptKinds) {
                if (!name.startsWith(kind + QLatin1Char('.')))
                    continue;
                // For the kind "abc" and the name "abc.7", mid(4) gives "7"; the record keeps its
                // kind and name and changes only its scope.
                const QString target = settings::pendingChangeIn(server, kind, name.mid(kind.size() + 1));
                const std::optional<QByteArray> text = LocalStorage::pendingChangeText(key);
                // Without a text there is nothing to move, and a record already on the server must
                // not be overwritten by the account's.
                if (!text || LocalStorage::pendingChangeText(target))
                    continue;
                // The new copy and the removal of the old one are queued together and handed over
                // in a single call.
                moves << PendingWrite{target, *text} << PendingWrite{key, std::nullopt};
            }
        }
        if (!moves.isEmpty())
            LocalStorage::writePendingChanges(moves);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The records of the account were not moved to its server"),
                   std::current_exception());
    }
}

} // namespace

// Throws before open and again after the application has shut down, when the post routine has
// released the store.
SettingsStore& LocalStorage::prefs() {
    if (!handle().prefs)
        throw StorageError("the settings store is not open");
    return *handle().prefs;
}

Subscription LocalStorage::listenChanges(std::function<void(const std::optional<QString>& key)> listener) {
    return handle().changes.listen(std::move(listener));
}

void LocalStorage::open() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    open(folder + QStringLiteral("/settings.sqlite3"), std::make_shared<KeychainSecretStore>());
}

void LocalStorage::open(QString file, std::shared_ptr<SecretStore> secrets) {
    // A static initialiser runs once, so opening several files in turn registers the post routine
    // a single time.
    static const bool closesWithTheApp = [] {
        // The SQL driver is gone by the time static objects are destroyed.
        qAddPostRoutine([] {
            handle().secrets.reset();
            handle().prefs.reset();
        });
        return true;
    }();
    Q_UNUSED(closesWithTheApp);
    // The former store is let go before the new one opens. If opening throws, no store is set and
    // prefs() reports that, instead of the old file being used on.
    handle().prefs.reset();
    handle().secrets.reset();
    handle().secretsFailure = nullptr;
    std::shared_ptr<SettingsStore> store = SettingsStore::open(file);
    store->onChange([](const QString& key) { handle().changes.announce(key); });
    // Set before readSecrets starts, because that task compares its store with this one to decide
    // whether its result still counts.
    handle().prefs = store;
    moveEarlierSelections();
    moveEarlierCheckoutAids(*store);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // A fresh future for each opening; it is in place before the read starts, so secretsRead waits
    // for this file's secrets.
    handle().secretsRead = done->future();
    startDetached(readSecrets(std::move(store), std::move(secrets), std::move(done)));
    // No key means that any setting may have changed. It comes last so that listeners find the new
    // store; the secrets may still be unread.
    handle().changes.announce(std::nullopt);
}

QCoro::Task<void> LocalStorage::initialize() {
    open();
    auto reading = secretsRead();
    co_await reading;
}

QCoro::Task<void> LocalStorage::initialize(QString file, std::shared_ptr<SecretStore> secrets) {
    open(std::move(file), std::move(secrets));
    auto reading = secretsRead();
    co_await reading;
}

QCoro::Task<void> LocalStorage::secretsRead() {
    prefs();
    // A copy of the future, so a later open that replaces the shared one does not disturb this
    // wait.
    QFuture<void> reading = handle().secretsRead;
    co_await reading;
    if (handle().secretsFailure)
        std::rethrow_exception(handle().secretsFailure);
}

void LocalStorage::initializeDeviceConfig() {
    // Generated once and then kept, so the id stays the same over restarts.
    if (prefs().get(settings::makeDeviceId).isEmpty())
        prefs().set(settings::makeDeviceId, TimeUuid::generate());
    // Asks whether the key exists, since a stored false must survive and the value alone would not
    // tell it from a missing one.
    if (!prefs().contains(settings::firebaseStatus.key))
        prefs().set(settings::firebaseStatus, true);
}

QString LocalStorage::getToken() {
    prefs();
    return secret(settings::token).value_or(QString());
}

QCoro::Task<void> LocalStorage::setToken(QString token) {
    prefs();
    // An empty token is stored as none, which matches getToken giving an empty string for none.
    std::optional<QString> value;
    if (!token.isEmpty())
        value = token;
    auto storing = storeSecret(settings::token, value);
    co_await storing;
}

// Joins the stored JSON with the secrets kept apart from it. Gives none without a login; a text
// that does not parse throws, and so does a call before the secrets are read.
std::optional<LoginResponse> LocalStorage::getDataLogin() {
    const auto text = prefs().get(settings::dataLogin);
    if (!text)
        return std::nullopt;
    auto reply = recordFromJson<LoginResponse>(parseJson(*text));
    reply.token = secret(settings::loginToken);
    if (reply.restaurant)
        reply.restaurant->redisGatewayPayment.password = secret(settings::paymentPassword);
    return reply;
}

QCoro::Task<void> LocalStorage::setDataLogin(LoginResponse reply) {
    const qint64 restaurantId = reply.restaurant ? reply.restaurant->id : -1;
    // The token and the password are moved out of the record first, so the JSON written to the
    // settings file below does not contain them.
    const auto token = std::exchange(reply.token, std::nullopt);
    std::optional<QString> password;
    if (reply.restaurant)
        password = std::exchange(reply.restaurant->redisGatewayPayment.password, std::nullopt);
    // Must precede the write of the new login: until then the scope still names the former
    // account.
    movePersonKeptToServer();
    prefs().set(settings::dataLogin, dumpJson(recordToJson(reply)));
    prefs().set(settings::keepRestaurantId, restaurantId);
    // QCoro tasks start when called, so both writes are under way before the first wait; a failure
    // of the token write does not keep the password write from starting.
    auto storingToken = storeSecret(settings::loginToken, token);
    auto storingPassword = storeSecret(settings::paymentPassword, password);
    co_await storingToken;
    co_await storingPassword;
}

qint64 LocalStorage::getKeepRestaurantId() {
    return prefs().get(settings::keepRestaurantId);
}

int LocalStorage::getTypeOrderWaiter() {
    return int(prefs().get(settings::typeOrderWaiter));
}

// A type never stored compares unequal to every number, so the first call writes even a type equal
// to the default.
void LocalStorage::setTypeOrderWaiter(int type) {
    // Stored again at every start and login: the same type is not written again.
    if (prefs().integer(settings::typeOrderWaiter.key) != type)
        prefs().set(settings::typeOrderWaiter, type);
}

// The sell mode has no setting of its own: it is the waiter's order type seen as an enum, so
// setting one changes the other.
SellMode LocalStorage::getSellMode() {
    return SellMode(getTypeOrderWaiter());
}

void LocalStorage::setSellMode(SellMode mode) {
    setTypeOrderWaiter(int(mode));
}

QString LocalStorage::getApiUrl() {
    return prefs().get(settings::apiUrlConfig);
}

void LocalStorage::setApiUrl(QString address) {
    prefs().set(settings::apiUrlConfig, address);
}

std::optional<RestaurantConfigModel> LocalStorage::getRestaurantConfig() {
    const auto text = prefs().get(settings::restaurantConfig);
    if (!text)
        return std::nullopt;
    // A text that fails with RecordError counts as no configuration; other exceptions pass on.
    try {
        return recordFromJson<RestaurantConfigModel>(parseJson(*text));
    } catch (const RecordError&) {
        return std::nullopt;
    }
}

void LocalStorage::setRestaurantConfig(std::optional<RestaurantConfigModel> entry) {
    if (entry)
        prefs().set(settings::restaurantConfig, dumpJson(recordToJson(*entry)));
    else
        prefs().remove(settings::restaurantConfig.key);
}

bool LocalStorage::getEnableOrderOnline() {
    return prefs().get(settings::enableOrderOnline);
}

void LocalStorage::setEnableOrderOnline(bool flag) {
    prefs().set(settings::enableOrderOnline, flag);
}

int LocalStorage::getStyle() {
    return int(prefs().get(settings::appStyle));
}

void LocalStorage::changeStyle(int id) {
    prefs().set(settings::appStyle, id);
}

QString LocalStorage::getLanguageLocal() {
    return prefs().get(settings::languageLocal);
}

void LocalStorage::setLanguageLocal(QString code) {
    prefs().set(settings::languageLocal, code);
}

QString LocalStorage::getMakeDeviceId() {
    return prefs().get(settings::makeDeviceId);
}

std::optional<qint64> LocalStorage::getDeviceId() {
    return prefs().get(settings::deviceId);
}

bool LocalStorage::getFirebaseStatus() {
    return prefs().get(settings::firebaseStatus);
}

std::optional<QString> LocalStorage::getDeviceAppUpdate() {
    return prefs().get(settings::checkDeviceAppUpdate);
}

void LocalStorage::setDeviceAppUpdate() {
    prefs().set(settings::checkDeviceAppUpdate, appConfig().version);
}

QString LocalStorage::getTelegramTopic() {
    return prefs().get(settings::telegramTopicLog);
}

// Restaurant 12 with topic 34 is kept as "12,34", the form that ensureTelegramTopic splits at the
// comma; -1 as the topic means that the restaurant has none.
void LocalStorage::setTelegramTopic(qint64 restaurantId, qint64 threadId) {
    prefs().set(settings::telegramTopicLog,
                QString::number(restaurantId) + QLatin1Char(',') + QString::number(threadId));
}

// With nothing stored the given moment is returned but not saved; a stored text that is not a date
// throws instead of passing for now.
DateTime LocalStorage::getLastReloadMenu(const DateTime& now) {
    const auto text = prefs().get(settings::lastReloadMenu);
    if (!text)
        return now.toLocal();
    if (auto moment = DateTime::tryParse(*text))
        return *moment;
    throw RecordError("FormatException: Invalid date format " + text->toStdString());
}

void LocalStorage::setLastReloadMenu(const DateTime& now) {
    prefs().set(settings::lastReloadMenu, now.toLocal().toText());
}

bool LocalStorage::getKdsStatus() {
    const auto login = getDataLogin();
    return login && login->restaurant && login->restaurant->posStatus;
}

// Without a login the usual Redis port is given.
qint64 LocalStorage::getPortRedis() {
    const auto login = getDataLogin();
    return login ? login->redisPort : 6379;
}

// Removes the two tokens but leaves the login data and the kept restaurant, so the person scope
// can still be worked out at the end. If a removal fails, the exception leaves before the
// selections are forgotten.
QCoro::Task<void> LocalStorage::logout() {
    prefs();
    auto removingToken = storeSecret(settings::token, std::nullopt);
    auto removingLoginToken = storeSecret(settings::loginToken, std::nullopt);
    co_await removingToken;
    co_await removingLoginToken;
    forgetSelections(keptScope(KeptScope::person));
}

QCoro::Task<void> LocalStorage::clearLogin() {
    // The account's selections go with it, as at a log-out, while the login still names their scope.
    forgetSelections(keptScope(KeptScope::person));
    // Also needs the login that the next lines remove, since the scope comes from it.
    movePersonKeptToServer();
    prefs().remove(settings::dataLogin.key);
    prefs().remove(settings::keepRestaurantId.key);
    // All three removals are started before the first wait, so a failure of one does not prevent
    // the others from being tried.
    auto removingToken = storeSecret(settings::token, std::nullopt);
    auto removingLoginToken = storeSecret(settings::loginToken, std::nullopt);
    auto removingPassword = storeSecret(settings::paymentPassword, std::nullopt);
    co_await removingToken;
    co_await removingLoginToken;
    co_await removingPassword;
}

void LocalStorage::clearCache() {
    SettingsStore& store = prefs();
    // Read before the lists are emptied: afterwards nothing would tell which photo files belonged
    // to this server.
    const QList<ImageOrderLocal> forgotten = billPhotosOfThisServer(store);
    clearCheckoutAid(store, settings::policyForCheckout.key);
    forgetSelections(keptScope(KeptScope::person));
    for (const auto* emptied : {&settings::orderTime, &settings::checkFood, &settings::customerRatingByOrder})
        clearCheckoutAid(store, emptied->key);
    clearOfflineSnapshots(store);
    clearCheckoutAid(store, settings::imageOrder.key);
    // The files go last, once no list names them; removeFile leaves alone any path outside the
    // photo folder.
    for (const auto& entry : forgotten) {
        for (const auto& image : entry.images)
            BillPhotoFolder::removeFile(image.path);
    }
}

void LocalStorage::changeServerConfig(QString address, int styleId, bool enableOrderOnline,
                                      std::optional<RestaurantConfigModel> entry) {
    // What is cleared is the server's that is left, never the one entered.
    clearCache();
    setApiUrl(address);
    // The address is also handed to ApiConfig, apart from the stored setting.
    ApiConfig::changeApi(address);
    try {
        changeStyle(styleId);
    } catch (const StorageError&) {
        // The switch goes on without the stored style.
    }
    setEnableOrderOnline(enableOrderOnline);
    setRestaurantConfig(entry);
}

// Stores a whole login or puts the former one back: values are captured first, written in steps,
// and restored if a step throws. The first failure is what the caller sees; those during the
// restoring are only logged.
QCoro::Task<void> LocalStorage::saveLogin(LoginResponse reply) {
    const KeptLogin kept = keptLogin(prefs());
    std::exception_ptr failure;
    try {
        // The reply is passed by value, so setDataLogin strips the secrets from its own copy and
        // the token is still here for setToken.
        auto storingLogin = setDataLogin(reply);
        co_await storingLogin;
        auto storingToken = setToken(reply.token.value_or(QString()));
        co_await storingToken;
        AppHelper::initTokenAndTypeOrder(true);
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch block, and the
        // restoring has to be awaited.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    auto restoring = restoreLogin(kept);
    co_await restoring;
    std::rethrow_exception(failure);
}
