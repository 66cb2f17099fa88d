/*
 * Runs LocalStorage against an SQLite file and an in-memory secret store, covering defaults,
 * reopening, login, logout, cache clearing, a change of server and the photo folder. Each test
 * starts with a new folder and empty secrets, opened by init. Tests plant raw values with seed,
 * act through LocalStorage, and read the file back with persisted, so a value held only in memory
 * does not pass. Failures come from a database trigger that refuses one key, which reveals the
 * order of the writes and what is left after an error.
 */
#include "base/config/api_config.h"
#include "base/config/app_config.h"
#include "core/platform/secret_store.h"
#include "core/storages/app_helper.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "core/storages/stored_login_context.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using zanthor::test::wait;

namespace {

// Holds two secrets, the token and the Redis password, beside a restaurant name that may be stored
// openly. The port 7000 differs from both the default 6379 and the 6380 of the payment entry, so a
// test can tell which one was read.
const Json kFullLogin = Json::parse(R"({"status": 200, "message": "ok",
    "data": {"id": 7, "name": "Lan", "username": "lan.nguyen"},
    "token": "tok-SECRET-login",
    "restaurant": {"id": 42, "name": "Zanthor-Marker-Restaurant", "pos_status": true,
        "redis_production": {"host": "10.0.0.9", "port": 6380, "username": "pay", "password": "pw-SECRET-pay"}},
    "waiter_id": 3, "redis_port": 7000})");

LoginResponse login(const Json& json) {
    return recordFromJson<LoginResponse>(json);
}

// Joins the database with its "-wal" and "-shm" companions, because in SQLite's write-ahead mode
// recent writes may still sit in "-wal". The empty suffix stands for the database itself, and a
// part that cannot be opened is skipped.
QByteArray fileBytes(const QString& file) {
    QByteArray bytes;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile part(file + suffix);
        if (part.open(QIODevice::ReadOnly))
            bytes += part.readAll();
    }
    return bytes;
}

} // namespace

class LocalStorageTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept outside the store so that the same secrets are handed over at each reopen, as a
    // credential store outlives a run. Replacing it before a reopen plays the loss of those
    // secrets.
    std::shared_ptr<MemorySecretStore> m_secrets;

    QString file() const { return m_dir->filePath(QStringLiteral("settings.sqlite3")); }
    // Plays a restart: the same file and the same secrets are opened again, and wait blocks until
    // the asynchronous opening is done.
    void reopen() { wait(LocalStorage::initialize(file(), m_secrets)); }
    // Writes a raw value beside the open store, as an older run would have left it, and reopens.
    void seed(const QString& key, const SettingValue& value) {
        SettingsStore::open(file())->set(key, value);
        // The value was written past LocalStorage, so the store is opened again to start from the
        // changed file.
        reopen();
    }
    // What the file holds for a key, read through a connection of its own.
    std::optional<SettingValue> persisted(const QString& key) const {
        // Tries text, list, integer and flag in turn, and the first reader that yields a value
        // decides the type. Comparisons with the result therefore check the kind as well: the text
        // "[]" and an empty list are different values. A key that no reader finds gives nullopt.
        const auto store = SettingsStore::open(file());
        if (auto text = store->text(key))
            return *text;
        if (auto list = store->textList(key))
            return *list;
        if (auto number = store->integer(key))
            return *number;
        if (auto flag = store->boolean(key))
            return *flag;
        return std::nullopt;
    }
    // Makes every later write of the key fail.
    // The list of the orders that have a selection on this server and account.
    static QString scopedOrders() {
        // The scope is read at the moment of the call, so a test must set its server address and
        // login before asking for this key.
        return settings::productsSelectingOrdersIn(LocalStorage::keptScope(LocalStorage::KeptScope::person));
    }
    // The key of a checkout aid on this server.
    static QString aidKey(const QString& aid) {
        return settings::checkoutAidIn(aid, LocalStorage::keptScope(LocalStorage::KeptScope::server));
    }
    // Adds a trigger that aborts each insert into settings for this key, while other keys are
    // still written and deletes still work. The trigger is part of the database, so it also holds
    // after a reopen. The key is pasted into the SQL text and must not contain a single quote.
    void refuseWritesOf(const QString& key) {
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
            db.setDatabaseName(file());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = '%1' "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                   .arg(key)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    }

private Q_SLOTS:
    // Qt Test calls this once before the first init, so this class has not opened a store yet.
    // Reading must throw just as writing does, instead of returning a default.
    void initTestCase() {
        QVERIFY_THROWS_EXCEPTION(StorageError, LocalStorage::getApiUrl());
        QVERIFY_THROWS_EXCEPTION(StorageError, LocalStorage::setApiUrl(QStringLiteral("http://a")));
    }

    // Runs before each test and each data row. The folder and the secrets must exist before
    // reopen, which uses both; assigning a new QTemporaryDir also deletes the former one with its
    // contents.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_secrets = std::make_shared<MemorySecretStore>();
        reopen();
    }

    void anEmptyStoreGivesTheDefaults() {
        // A fixed moment, passed to getLastReloadMenu as the value to return when no time is
        // stored.
        const DateTime now = DateTime::local(2026, 3, 3, 14, 9, 5);
        QCOMPARE(LocalStorage::getToken(), QString());
        QCOMPARE(LocalStorage::getDataLogin(), std::nullopt);
        QCOMPARE(LocalStorage::getKeepRestaurantId(), -1);
        QCOMPARE(LocalStorage::getTypeOrderWaiter(), 2);
        QCOMPARE(LocalStorage::getApiUrl(), QString());
        QCOMPARE(LocalStorage::getRestaurantConfig(), std::nullopt);
        QCOMPARE(LocalStorage::getEnableOrderOnline(), false);
        QCOMPARE(LocalStorage::getStyle(), 0);
        QCOMPARE(LocalStorage::getLanguageLocal(), QStringLiteral("vi"));
        QCOMPARE(LocalStorage::getMakeDeviceId(), QString());
        QCOMPARE(LocalStorage::getDeviceId(), std::nullopt);
        QCOMPARE(LocalStorage::getFirebaseStatus(), true);
        QCOMPARE(LocalStorage::getDeviceAppUpdate(), std::nullopt);
        // The two topic numbers are kept as one text joined by a comma, so -1 and -1 read "-1,-1",
        // just as 12 and 345 give "12,345" below.
        QCOMPARE(LocalStorage::getTelegramTopic(), QStringLiteral("-1,-1"));
        QCOMPARE(LocalStorage::getLastReloadMenu(now), now);
        QCOMPARE(LocalStorage::getKdsStatus(), false);
        QCOMPARE(LocalStorage::getPortRedis(), 6379);
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
        QVERIFY(LocalStorage::getCheckFoods().isEmpty());
        QVERIFY(LocalStorage::getAllImageOrder().isEmpty());
        QVERIFY(LocalStorage::getOrderTimes().isEmpty());
        QVERIFY(LocalStorage::getPolicyCheckout().isEmpty());
        QVERIFY(LocalStorage::getOrderOffline().isEmpty());
    }

    void singleKeysSurviveReopening() {
        wait(LocalStorage::setToken(QStringLiteral("tok-1")));
        LocalStorage::setTypeOrderWaiter(1);
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5:8000/api"));
        LocalStorage::setEnableOrderOnline(true);
        LocalStorage::changeStyle(6);
        LocalStorage::setLanguageLocal(QStringLiteral("ja"));
        LocalStorage::setDeviceAppUpdate();
        LocalStorage::setTelegramTopic(12, 345);
        // Comes last among the writes because seed reopens the store, so the values set above are
        // then read back as after a restart.
        seed(QStringLiteral("device_id"), qint64(17));

        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-1"));
        QCOMPARE(LocalStorage::getTypeOrderWaiter(), 1);
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("http://10.0.0.5:8000/api"));
        QCOMPARE(LocalStorage::getEnableOrderOnline(), true);
        QCOMPARE(LocalStorage::getStyle(), 6);
        QCOMPARE(LocalStorage::getLanguageLocal(), QStringLiteral("ja"));
        QCOMPARE(LocalStorage::getDeviceAppUpdate(), QStringLiteral("V3.0.2"));
        QCOMPARE(LocalStorage::getTelegramTopic(), QStringLiteral("12,345"));
        QCOMPARE(LocalStorage::getDeviceId(), 17);
    }

    void theLoginDataKeepsItsRestaurantId_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("keptId");
        QTest::addColumn<bool>("kds");
        QTest::addColumn<qint64>("redisPort");
        QTest::newRow("full") << QByteArray(kFullLogin.dump().c_str()) << qint64(42) << true << qint64(7000);
        // Without a restaurant the id falls back to -1, the kitchen display counts as off and the
        // port is the default 6379.
        QTest::newRow("no restaurant") << QByteArray(R"({"token": "t", "restaurant": null})") << qint64(-1) << false
                                       << qint64(6379);
        // A null "pos_status" reads as off, while the id 5 of the same restaurant is still kept.
        QTest::newRow("kitchen display off")
            << QByteArray(R"({"restaurant": {"id": 5, "pos_status": null}})") << qint64(5) << false << qint64(6379);
    }
    void theLoginDataKeepsItsRestaurantId() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, keptId);
        QFETCH(bool, kds);
        QFETCH(qint64, redisPort);
        const LoginResponse stored = login(parseJson(reply));
        wait(LocalStorage::setDataLogin(stored));
        reopen();
        // The whole record must be equal, token and password included, although these two are not
        // in the settings file and have to be put back from the secret store.
        QCOMPARE(LocalStorage::getDataLogin(), stored);
        QCOMPARE(LocalStorage::getKeepRestaurantId(), keptId);
        QCOMPARE(LocalStorage::getKdsStatus(), kds);
        QCOMPARE(LocalStorage::getPortRedis(), redisPort);
    }

    void unreadableLoginDataFailsItsReaders() {
        // The id is the text "42" where a number is expected. Stored login data that cannot be
        // read throws instead of counting as absent, and the kitchen display status fails with it
        // because it depends on the same record.
        seed(QStringLiteral("data_login"), QStringLiteral("{\"restaurant\": {\"id\": \"42\"}}"));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::getDataLogin());
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::getKdsStatus());
    }

    void secretsNeverReachTheSettingsFile() {
        wait(LocalStorage::setDataLogin(login(kFullLogin)));
        wait(LocalStorage::setToken(QStringLiteral("tok-SECRET-token")));
        const QByteArray bytes = fileBytes(file());
        // Proves that the bytes really hold the stored login. If nothing had been read, the checks
        // below for absent secrets would pass without meaning anything.
        QVERIFY(bytes.contains("Zanthor-Marker-Restaurant"));
        // All secret values are joined into one text, so the search does not depend on the keys
        // they are filed under.
        const QString credentials = m_secrets->values().values().join(QLatin1Char('\n'));
        for (const char* secret : {"tok-SECRET-login", "pw-SECRET-pay", "tok-SECRET-token"}) {
            QVERIFY2(!bytes.contains(secret), secret);
            QVERIFY2(credentials.contains(QString::fromLatin1(secret)), secret);
        }
        // After the reopen the getters must return the full record again, with both secrets back
        // in their fields.
        reopen();
        const auto back = LocalStorage::getDataLogin();
        QCOMPARE(back->token, QStringLiteral("tok-SECRET-login"));
        QCOMPARE(back->restaurant->redisGatewayPayment.password, QStringLiteral("pw-SECRET-pay"));
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-SECRET-token"));
    }

    void withoutTheCredentialStoreSecretsLastOnlyForTheRun() {
        wait(LocalStorage::setDataLogin(login(kFullLogin)));
        wait(LocalStorage::setToken(QStringLiteral("tok-1")));
        // An empty secret store takes the place of the one that holds the token and the password,
        // so only the settings file is left to read from.
        m_secrets = std::make_shared<MemorySecretStore>();
        reopen();
        LoginResponse expected = login(kFullLogin);
        // In the login record the lost secrets are absent, not empty texts, whereas getToken turns
        // a missing token into an empty text.
        expected.token.reset();
        expected.restaurant->redisGatewayPayment.password.reset();
        QCOMPARE(LocalStorage::getDataLogin(), expected);
        QCOMPARE(LocalStorage::getToken(), QString());
    }

    void aNewLoginWithoutSecretsDropsTheOldOnes() {
        wait(LocalStorage::setDataLogin(login(kFullLogin)));
        // This reply has neither token nor password. The secrets of restaurant 42 must be deleted,
        // or they would be joined to the login data of restaurant 9 when it is read.
        wait(LocalStorage::setDataLogin(login(Json::parse(R"({"restaurant": {"id": 9}})"))));
        QVERIFY(m_secrets->values().isEmpty());
        QCOMPARE(LocalStorage::getDataLogin()->token, std::nullopt);
    }

    void logoutForgetsTheTokenAndTheSelectionOnly() {
        wait(LocalStorage::setDataLogin(login(kFullLogin)));
        wait(LocalStorage::setToken(QStringLiteral("tok-1")));
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        // Planted under the key without a scope, after the login and the address are set, so that
        // the reopen finds the server and account the selection belongs to.
        seed(QStringLiteral("products_selecting_key"), QStringLiteral(R"([{"order_id": 1, "products": []}])"));
        seed(QStringLiteral("check_food"), QStringLiteral(R"([{"order_id": 1, "product_id": 2}])"));

        wait(LocalStorage::logout());

        QCOMPARE(LocalStorage::getToken(), QString());
        // The old key and its per-order key must be gone, while the scoped list of orders stays as
        // an empty "[]". A removed key and an emptied one are thus told apart.
        QCOMPARE(persisted(QStringLiteral("products_selecting_key")), std::nullopt);
        QCOMPARE(persisted(QStringLiteral("products_selecting_key.1")), std::nullopt);
        QCOMPARE(persisted(scopedOrders()), SettingValue(QStringLiteral("[]")));
        QCOMPARE(persisted(QStringLiteral("products_selecting_orders")), std::nullopt);
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
        // The checked foods are not part of what logout forgets, so the one planted entry remains.
        QCOMPARE(LocalStorage::getCheckFoods().size(), 1);
        QCOMPARE(LocalStorage::getKeepRestaurantId(), 42);
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("http://10.0.0.5"));
        // Only the token leaves the login record. The Redis password is still expected, which
        // shows that logout does not wipe all secrets.
        LoginResponse expected = login(kFullLogin);
        expected.token.reset();
        QCOMPARE(LocalStorage::getDataLogin(), expected);
        // Looks into the secret store itself, since an empty result from getToken would not prove
        // that the stored token was deleted.
        QVERIFY(!m_secrets->values().contains(QStringLiteral("token")));
    }

    void aFailedLogoutStopsAfterTheToken() {
        wait(LocalStorage::setToken(QStringLiteral("tok-1")));
        seed(QStringLiteral("products_selecting_key"), QStringLiteral(R"([{"order_id": 1, "products": []}])"));
        // Confirms that the selection was there to begin with, so the same count after the failed
        // logout means that it was kept.
        QCOMPARE(LocalStorage::getProductsSelecting().size(), 1);
        refuseWritesOf(scopedOrders());
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(LocalStorage::logout()));
        // The token goes first, so it is already gone when the refused write of the order list
        // throws. The selection must then still be readable, which means it may not be dropped
        // before its write succeeds.
        QCOMPARE(LocalStorage::getToken(), QString());
        QCOMPARE(LocalStorage::getProductsSelecting().size(), 1);
    }

    void restaurantConfigIsStoredOrRemoved_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("readable");
        QTest::newRow("entry") << "{\"address\": \"1 Lê Lợi\", \"ip\": \"http://10.0.0.5\", \"name\": \"Sen\", "
                                  "\"order_online\": true, \"style\": 3}"
                               << true;
        // Unreadable text counts as no entry and does not throw, unlike unreadable login data. A
        // list in place of an object or one missing field is enough for that.
        QTest::newRow("not JSON") << "Sen" << false;
        QTest::newRow("a list") << "[]" << false;
        QTest::newRow("missing name") << R"({"address": "a", "ip": "b", "order_online": true, "style": 1})" << false;
    }
    void restaurantConfigIsStoredOrRemoved() {
        QFETCH(QString, stored);
        QFETCH(bool, readable);
        seed(QStringLiteral("restaurant_config"), stored);
        QCOMPARE(LocalStorage::getRestaurantConfig().has_value(), readable);
        // The unreadable rows end here, as they give no entry to remove and write back.
        if (!readable)
            return;
        const auto entry = *LocalStorage::getRestaurantConfig();
        QCOMPARE(entry.name, QStringLiteral("Sen"));
        // Passing nullopt removes the key itself, which persisted confirms in the file. The entry
        // is then written again to show that removal does not block a later write.
        LocalStorage::setRestaurantConfig(std::nullopt);
        QCOMPARE(LocalStorage::getRestaurantConfig(), std::nullopt);
        QCOMPARE(persisted(QStringLiteral("restaurant_config")), std::nullopt);
        LocalStorage::setRestaurantConfig(entry);
        reopen();
        QCOMPARE(LocalStorage::getRestaurantConfig(), entry);
    }

    void deviceConfigKeepsWhatIsStored_data() {
        QTest::addColumn<std::optional<QString>>("deviceId");
        QTest::addColumn<std::optional<bool>>("firebase");
        QTest::addColumn<bool>("expectedFirebase");
        // An empty optional means that the key is not planted at all, which differs from planting
        // an empty text or false.
        QTest::newRow("nothing stored") << std::optional<QString>() << std::optional<bool>() << true;
        // An empty device id is treated like a missing one, so a new id is expected.
        QTest::newRow("empty device id") << std::optional<QString>(QString()) << std::optional<bool>(true) << true;
        // A stored false must survive: only a missing flag becomes true.
        QTest::newRow("both stored") << std::optional<QString>(QStringLiteral("keep-me")) << std::optional<bool>(false)
                                     << false;
    }
    void deviceConfigKeepsWhatIsStored() {
        QFETCH(std::optional<QString>, deviceId);
        QFETCH(std::optional<bool>, firebase);
        QFETCH(bool, expectedFirebase);
        if (deviceId)
            seed(QStringLiteral("make_device_id"), *deviceId);
        if (firebase)
            seed(QStringLiteral("firebase_status"), *firebase);
        LocalStorage::initializeDeviceConfig();
        // The reopen shows that a newly made id was written to the store and is not just held for
        // the run.
        reopen();
        QCOMPARE(LocalStorage::getFirebaseStatus(), expectedFirebase);
        if (deviceId && !deviceId->isEmpty()) {
            QCOMPARE(LocalStorage::getMakeDeviceId(), *deviceId);
        } else {
            // A version 1 UUID in lower case without braces: the third group starts with 1, and
            // the fourth with 8, 9, a or b, which marks the standard variant.
            static const QRegularExpression versionOne(
                QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
            QVERIFY2(versionOne.match(LocalStorage::getMakeDeviceId()).hasMatch(),
                     qPrintable(LocalStorage::getMakeDeviceId()));
        }
    }

    void theOrderTypeIsWrittenOnlyWhenItDiffers_data() {
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing stored") << std::optional<qint64>() << true;
        QTest::newRow("another type stored") << std::optional<qint64>(1) << true;
        // Takes the type from appConfig, so the planted value equals the one that
        // initTokenAndTypeOrder would write and the write can be skipped.
        QTest::newRow("the same type stored") << std::optional<qint64>(appConfig().typeOrderAtRestaurant) << false;
    }
    void theOrderTypeIsWrittenOnlyWhenItDiffers() {
        QFETCH(std::optional<qint64>, stored);
        QFETCH(bool, written);
        if (stored)
            seed(QStringLiteral("type_order_waiter"), *stored);
        // All three rows end with the same stored value, so only the announcement of the key tells
        // a write from a skipped one. Listening starts after the planting so that this is not
        // recorded; "*" stands for a change announced without a key.
        QStringList announced;
        const Subscription listening = LocalStorage::listenChanges(
            [&](const std::optional<QString>& key) { announced.append(key.value_or(QStringLiteral("*"))); });
        AppHelper::initTokenAndTypeOrder(true);
        QCOMPARE(announced.contains(QStringLiteral("type_order_waiter")), written);
        QCOMPARE(persisted(QStringLiteral("type_order_waiter")),
                 std::optional<SettingValue>(qint64(appConfig().typeOrderAtRestaurant)));
    }

    void lastMenuLoadIsWrittenInLocalTime_data() {
        QTest::addColumn<DateTime>("moment");
        QTest::addColumn<QString>("text");
        // Whole milliseconds give three digits, so 120 becomes ".120". In the next row 7
        // microseconds need six digits and become ".000007".
        QTest::newRow("milliseconds") << DateTime::local(2026, 3, 3, 14, 9, 5, 120) << "2026-03-03 14:09:05.120";
        QTest::newRow("microseconds") << DateTime::local(2026, 12, 31, 23, 59, 59, 0, 7)
                                      << "2026-12-31 23:59:59.000007";
    }
    void lastMenuLoadIsWrittenInLocalTime() {
        QFETCH(DateTime, moment);
        QFETCH(QString, text);
        LocalStorage::setLastReloadMenu(moment);
        QCOMPARE(persisted(QStringLiteral("last_reload_menu")), SettingValue(text));
        // The value passed for a missing time lies two days later, so getting the moment back
        // proves that it came from the store, with its fraction intact.
        QCOMPARE(LocalStorage::getLastReloadMenu(moment.addDays(2)), moment);
    }

    void anUnreadableMenuTimeFails() {
        // Text that is no date must throw. The moment passed in is used only when nothing is
        // stored, not to cover up a damaged value.
        seed(QStringLiteral("last_reload_menu"), QStringLiteral("yesterday"));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::getLastReloadMenu(DateTime::local(2026, 3, 3, 14, 0)));
    }

    void clearCacheResetsThePerOrderKeysOnly() {
        wait(LocalStorage::setDataLogin(login(kFullLogin)));
        wait(LocalStorage::setToken(QStringLiteral("tok-1")));
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        LocalStorage::changeStyle(4);
        LocalStorage::setLanguageLocal(QStringLiteral("en"));
        const QString mine = BillPhotoFolder::path() + QStringLiteral("/bill-1.jpg");
        const QString users = m_dir->filePath(QStringLiteral("gallery.jpg"));
        // This path starts with the photo folder but climbs out of it through "..", so comparing
        // the beginnings of the texts would wrongly take it for a photo of the app.
        const QString escaping = BillPhotoFolder::path() + QStringLiteral("/../escaping.jpg");
        for (const QString& photo : {mine, users, escaping}) {
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("jpeg");
        }
        // All three photos are recorded for order 1, so clearCache comes across each of them and
        // has to decide by its location which one it may delete.
        LocalStorage::updateImageByOrder(1, {ImageNoteLocal{QString(), mine}, ImageNoteLocal{QString(), users},
                                             ImageNoteLocal{QString(), escaping}});
        // Offline orders are kept as a list of texts, unlike the other per-order keys, so clearing
        // leaves an empty list here and not the text "[]".
        seed(aidKey(QStringLiteral("order_offline")), QStringList{QStringLiteral("{}")});
        // What an earlier version kept and could not be moved goes too.
        seed(QStringLiteral("order_offline"), QStringLiteral("stale"));
        seed(QStringLiteral("check_food"), QStringLiteral(R"([{"order_id": 1, "product_id": 2}])"));

        LocalStorage::clearCache();

        // The keys are emptied, not removed, so each must still hold "[]" in the file.
        for (const QString& key :
             {aidKey(QStringLiteral("policy_for_checkout")), scopedOrders(), aidKey(QStringLiteral("order_time")),
              aidKey(QStringLiteral("check_food")), aidKey(QStringLiteral("customer_rating_by_order")),
              aidKey(QStringLiteral("image_order"))})
            QCOMPARE(persisted(key), SettingValue(QStringLiteral("[]")));
        QCOMPARE(persisted(aidKey(QStringLiteral("order_offline"))), SettingValue(QStringList()));
        QCOMPARE(persisted(QStringLiteral("order_offline")), std::nullopt);
        QVERIFY(!QFile::exists(mine));
        QVERIFY(QFile::exists(users));
        QVERIFY(QFile::exists(escaping));
        // The file lies beside the photo folder and clearCache has to leave it, so the test
        // deletes it itself.
        QFile::remove(escaping);
        // What belongs to the login and the device stays: token, login data, address, style and
        // language.
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-1"));
        QCOMPARE(LocalStorage::getDataLogin(), login(kFullLogin));
        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("http://10.0.0.5"));
        QCOMPARE(LocalStorage::getStyle(), 4);
        QCOMPARE(LocalStorage::getLanguageLocal(), QStringLiteral("en"));
    }

    void clearCacheWritesInItsOrderAndStopsAtAFailure_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("resetBefore");
        // The sequence is part of what is tested, because each row expects exactly the keys before
        // its own to be reset. For "check_food" at index 3, the first three are reset, while it
        // and the three after it keep their old value.
        const QStringList order{"policy_for_checkout", "products_selecting_orders", "order_time",
                                "check_food",          "customer_rating_by_order",  "order_offline",
                                "image_order"};
        for (int i = 0; i < order.size(); ++i)
            QTest::newRow(qPrintable(order[i])) << order[i] << i;
    }
    void clearCacheWritesInItsOrderAndStopsAtAFailure() {
        QFETCH(QString, failing);
        QFETCH(int, resetBefore);
        QStringList order{"policy_for_checkout", "products_selecting_orders", "order_time",
                          "check_food",          "customer_rating_by_order",  "order_offline",
                          "image_order"};
        // Of this server: its selections, its checkout aids and its offline snapshots.
        const QString snapshots = aidKey(QStringLiteral("order_offline"));
        // The table holds plain names because Qt Test runs the data function before init opens the
        // store for the row. Here the store is open, and the names can be turned into the keys of
        // the present scope.
        for (QString& key : order)
            key = key == QLatin1String("products_selecting_orders") ? scopedOrders() : aidKey(key);
        failing = failing == QLatin1String("products_selecting_orders") ? scopedOrders() : aidKey(failing);
        for (const auto& key : order) {
            // The snapshots are planted as a list, the type this key is kept in; the others hold
            // text.
            if (key == snapshots)
                seed(key, QStringList{QStringLiteral("stale")});
            else
                seed(key, QStringLiteral("stale"));
        }
        // Must follow the planting, which writes the same key and would be refused as well.
        refuseWritesOf(failing);
        QVERIFY_THROWS_EXCEPTION(StorageError, LocalStorage::clearCache());
        for (int i = 0; i < order.size(); ++i) {
            const auto value = persisted(order[i]);
            const bool reset = value == SettingValue(QStringLiteral("[]")) || value == SettingValue(QStringList());
            // Checks both directions: a key before the failing one has to be reset, and the
            // failing one and those after it must not be.
            QVERIFY2(reset == (i < resetBefore), qPrintable(order[i]));
        }
    }

    void changingTheServerWritesInItsOrder_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<QString>("written"); // address, style, switch, entry, cache cleared
        QTest::newRow("all written") << "" << false << "11111";
        // Here the fourth digit means that the old restaurant entry was removed, as an address
        // typed by hand comes without an entry.
        QTest::newRow("typed by hand") << "" << true << "11111";
        // The cache of the server left is cleared first.
        QTest::newRow("address refused") << "api_url_config" << false << "00001";
        // A refused style does not throw and the later writes still happen, so only its own digit
        // is 0.
        QTest::newRow("style refused, not awaited") << "app_style" << false << "10111";
        // The writes run in the order cache, address, style, switch, entry. When the switch is
        // refused, the first three are done and the entry is not reached, which gives "11001".
        QTest::newRow("switch refused") << "enable_order_online" << false << "11001";
        QTest::newRow("entry refused") << "restaurant_config" << false << "11101";
        // The cache is cleared first, so a failure there leaves the old server configuration fully
        // in place.
        QTest::newRow("cache refused") << "policy_for_checkout" << false << "00000";
    }
    void changingTheServerWritesInItsOrder() {
        QFETCH(QString, failing);
        QFETCH(bool, byHand);
        QFETCH(QString, written);
        const auto oldEntry = recordFromJson<RestaurantConfigModel>(
            Json::parse(R"({"address": "a", "ip": "old", "name": "Old", "order_online": false, "style": 0})"));
        auto newEntry = oldEntry;
        newEntry.name = QStringLiteral("New");
        LocalStorage::setApiUrl(QStringLiteral("http://old"));
        LocalStorage::setRestaurantConfig(oldEntry);
        seed(QStringLiteral("policy_for_checkout"), QStringLiteral("[{\"order_id\": 1}]"));
        // ApiConfig::baseUrl is static and may hold a value from an earlier row. Setting it to the
        // old address makes the comparison below show whether this change moved it.
        ApiConfig::changeApi(QStringLiteral("http://old"));
        // The discounts of the server left.
        const QString leftPolicies = aidKey(QStringLiteral("policy_for_checkout"));
        if (failing == QLatin1String("policy_for_checkout"))
            failing = leftPolicies;
        if (!failing.isEmpty())
            refuseWritesOf(failing);

        const QString address = QStringLiteral("http://10.0.0.8:3000");
        auto change = [&] {
            LocalStorage::changeServerConfig(address, 7, true, byHand ? std::nullopt : std::optional(newEntry));
        };
        // The style row belongs with the successful ones, because its refused write must not reach
        // the caller as an exception.
        if (written == QLatin1String("11111") || failing == QLatin1String("app_style"))
            change();
        else
            QVERIFY_THROWS_EXCEPTION(StorageError, change());

        // Each check compares "has the new value" with its digit, so a 0 also fails the test if
        // the value was written after all. The stored address and the one in use must change
        // together.
        QCOMPARE(LocalStorage::getApiUrl() == address, written[0] == QLatin1Char('1'));
        QCOMPARE(ApiConfig::baseUrl == address, written[0] == QLatin1Char('1'));
        QCOMPARE(LocalStorage::getStyle() == 7, written[1] == QLatin1Char('1'));
        QCOMPARE(LocalStorage::getEnableOrderOnline(), written[2] == QLatin1Char('1'));
        const auto expectedEntry = byHand ? std::nullopt : std::optional(newEntry);
        QCOMPARE(LocalStorage::getRestaurantConfig() == expectedEntry, written[3] == QLatin1Char('1'));
        QCOMPARE(persisted(leftPolicies) == SettingValue(QStringLiteral("[]")), written[4] == QLatin1Char('1'));
    }

    // A login is kept whole or not at all: when one of its writes fails, the former account's token, login
    // data and order type stay together, also after a restart.
    void aLoginIsKeptWholeOrNotAtAll_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("all written") << "";
        // Each row refuses a different write of the same login, and all of them must end in the
        // same state, however far the saving had come.
        QTest::newRow("login data refused") << "data_login";
        QTest::newRow("restaurant id refused") << "keep_restaurant_id";
        QTest::newRow("order type refused") << "type_order_waiter";
    }
    void aLoginIsKeptWholeOrNotAtAll() {
        QFETCH(QString, failing);
        // The former login differs from the new one in each value compared below, such as
        // restaurant 9 against 42 and order type 1 against 2, so a mixture of the two would show.
        const LoginResponse former = login(Json::parse(R"({"data": {"id": 2, "username": "minh"},
            "token": "tok-former-login", "restaurant": {"id": 9, "name": "Former"}})"));
        wait(LocalStorage::setDataLogin(former));
        // Differs from the token inside the former login data, because the two are kept apart and
        // both must come back unchanged after a failure.
        wait(LocalStorage::setToken(QStringLiteral("tok-former")));
        LocalStorage::setTypeOrderWaiter(1);
        if (!failing.isEmpty())
            refuseWritesOf(failing);
        const LoginResponse reply = login(kFullLogin);
        auto save = [&] {
            wait(LocalStorage::saveLogin(reply));
        };
        if (failing.isEmpty())
            save();
        else
            QVERIFY_THROWS_EXCEPTION(StorageError, save());
        // Secrets live outside the database, so undoing the database writes cannot restore them.
        // After a reopen the file and the secret store must still agree on one account.
        reopen();
        const bool saved = failing.isEmpty();
        // A saved login takes its token from the reply itself, with no separate call to setToken.
        QCOMPARE(LocalStorage::getToken(), saved ? QStringLiteral("tok-SECRET-login") : QStringLiteral("tok-former"));
        QCOMPARE(LocalStorage::getDataLogin(), saved ? reply : former);
        QCOMPARE(LocalStorage::getKeepRestaurantId(), saved ? 42 : 9);
        QCOMPARE(LocalStorage::getTypeOrderWaiter(), saved ? 2 : 1);
        // The login context must give the same token and order type as the getters, also after a
        // failed save.
        const LoginContext context = StoredLoginContext()();
        QCOMPARE(context.token, LocalStorage::getToken());
        QCOMPARE(context.typeOrder, saved ? 2 : 1);
    }

    void onlyFilesInsideThePhotoFolderAreTheApps_data() {
        QTest::addColumn<QString>("path"); // relative to the photo folder, "~" for the test's own folder
        QTest::addColumn<bool>("inside");
        QTest::newRow("a photo") << "bill-1.jpg" << true;
        QTest::newRow("a photo in a sub-folder") << "sub/bill-2.jpg" << true;
        QTest::newRow("climbing out") << "../escaping.jpg" << false;
        // The path is judged after ".." is resolved, so this one is bill-1.jpg directly in the
        // folder.
        QTest::newRow("climbing out and back") << "sub/../bill-1.jpg" << true;
        // Shares the beginning of its name with the photo folder, so the check must compare whole
        // folder names and not just leading characters.
        QTest::newRow("a sibling with the same prefix") << "../bill_photos_other/x.jpg" << false;
        // The link itself lies in the folder, but its target decides.
        QTest::newRow("a link to a file outside") << "link.jpg" << false;
        QTest::newRow("the folder itself") << "." << false;
        QTest::newRow("elsewhere") << "~/gallery.jpg" << false;
        QTest::newRow("relative") << "relative.jpg" << false;
    }
    void onlyFilesInsideThePhotoFolderAreTheApps() {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        const QString folder = BillPhotoFolder::path();
        QDir(folder).mkpath(QStringLiteral("sub"));
        QDir(folder).mkpath(QStringLiteral("../bill_photos_other"));
        const QString outside = m_dir->filePath(QStringLiteral("gallery.jpg"));
        // The files are created first, so that a refusal comes from where a file lies and not from
        // its absence.
        for (const QString& file : {folder + QStringLiteral("/bill-1.jpg"), folder + QStringLiteral("/sub/bill-2.jpg"),
                                    folder + QStringLiteral("/../bill_photos_other/x.jpg"), outside}) {
            QFile touch(file);
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        // QFile::link fails when the name is taken, and a link left by an earlier row would point
        // into a temporary folder that has since been deleted.
        QFile::remove(folder + QStringLiteral("/link.jpg"));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/link.jpg")));
        QString file = path;
        // Replaces "~" with the test's own folder, so "~/gallery.jpg" becomes the outside file
        // created above. The relative path is passed on as it is, and the others are put under the
        // photo folder.
        if (path.startsWith(QLatin1Char('~')))
            file = m_dir->path() + path.mid(1);
        else if (path != QLatin1String("relative.jpg"))
            file = folder + QLatin1Char('/') + path;
        QCOMPARE(BillPhotoFolder::contains(file), inside);
        // Deleting must follow the same rule as contains, returning true and removing the file
        // only for paths inside. The outside file has to survive each row, also when it is reached
        // through the link.
        QCOMPARE(BillPhotoFolder::removeFile(file), inside);
        QVERIFY(QFile::exists(outside));
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a source file
// needs its generated code in the same translation unit.
ZANTHOR_TEST(LocalStorageTest)
#include "tst_local_storage.moc"
