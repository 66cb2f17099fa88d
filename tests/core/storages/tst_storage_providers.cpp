/*
 * Checks that the providers in a ProviderContainer show what LocalStorage holds, both on a first
 * read and after a later write. Most tests read a provider, change a setting and read again
 * through the same container, so a value that was kept and not refreshed makes them fail.
 * Providers that finish later are polled with QTRY_VERIFY, which runs the event loop until they
 * have a value or an error. Each test and data row starts on new temporary settings made by
 * init(), and Wi-Fi answers come from a fake.
 */
#include "base/config/api_config.h"
#include "core/storages/ip_config_provider.h"
#include "core/storages/order_offline_service.h"
#include "core/storages/settings_store.h"
#include "core/storages/storage_providers.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

namespace zanthor::test {
namespace {

// A container whose Wi-Fi query is a fake.
struct WifiFixture {
    // The test keeps this handle to set the answers before the provider asks for them.
    std::shared_ptr<FakeWifiInfo> wifi = std::make_shared<FakeWifiInfo>();
    // Counts how often the container builds the Wi-Fi object, as opposed to how often that object
    // is queried.
    int wifiObjects = 0;
    // The override captures this, so the fixture must stay where it was built and not be copied.
    // The container is declared last because its override uses the two members above: they are
    // built before it and destroyed after it.
    ProviderContainer container{{override(wifiInfoProvider, [this](Ref&) -> std::shared_ptr<WifiInfo> {
        ++wifiObjects;
        return wifi;
    })}};
};

// What a provider shows before and after a write of a setting it reads.
struct FollowCase {
    // Turns the provider's value into text, so providers of different types fit one table and one
    // comparison.
    std::function<QString(ProviderContainer&)> shown;
    std::function<void()> write;
    QString before;
    QString after;
};

// Builds the case for one provider name. The names must match the rows of
// eachProviderFollowsTheSettingsItReads_data().
FollowCase followCase(const QString& provider) {
    // One reply serves two cases: redis_port moves userInfo from 6379 to 6400, and the restaurant
    // data turns checkUseKDS from false to true.
    const auto login = [] {
        wait(LocalStorage::setDataLogin(recordFromJson<LoginResponse>(
            Json::parse(R"({"restaurant": {"id": 4, "pos_status": true}, "redis_port": 6400})"))));
    };
    const auto address = [] {
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5:8000/api"));
    };
    const auto flag = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    if (provider == QLatin1String("languageLocal"))
        return {[](ProviderContainer& c) { return c.read(languageLocalProvider).languageCode; },
                [] { LocalStorage::setLanguageLocal(QStringLiteral("ja")); }, "vi", "ja"};
    if (provider == QLatin1String("userInfo"))
        return {[](ProviderContainer& c) { return QString::number(c.read(userInfoProvider).redisPort); }, login, "6379",
                "6400"};
    if (provider == QLatin1String("checkUseKDS"))
        return {[flag](ProviderContainer& c) { return flag(c.read(checkUseKDSProvider)); }, login, "false", "true"};
    if (provider == QLatin1String("checkConfigApi"))
        return {[flag](ProviderContainer& c) { return flag(c.read(checkConfigApiProvider)); }, address, "false",
                "true"};
    if (provider == QLatin1String("configIpWithPort"))
        return {[](ProviderContainer& c) { return c.read(configIpWithPortProvider); }, address, "", "10.0.0.5:8000"};
    if (provider == QLatin1String("restaurantConfigLocal"))
        return {[](ProviderContainer& c) {
                    // The entry is optional. "none" stands for no stored configuration, so it
                    // differs from an entry whose name is empty.
                    const auto entry = c.read(restaurantConfigLocalProvider);
                    return entry ? entry->name : QStringLiteral("none");
                },
                [] {
                    RestaurantConfigModel entry;
                    entry.name = QStringLiteral("Sen");
                    LocalStorage::setRestaurantConfig(entry);
                },
                "none", "Sen"};
    if (provider == QLatin1String("typeOrderWaiter"))
        return {[](ProviderContainer& c) { return QString::number(int(c.read(typeOrderWaiterProvider))); },
                [] { LocalStorage::setTypeOrderWaiter(1); }, QString::number(int(SellMode::atRestaurant)),
                QString::number(int(SellMode::online))};
    // Any name not matched above ends here, not just "styleApp". A new row without its own branch
    // would therefore test the style again.
    return {[](ProviderContainer& c) { return QString::number(int(c.read(styleAppProvider))); },
            [] { LocalStorage::changeStyle(3); }, QString::number(int(RestaurantStyle::other)),
            QString::number(int(RestaurantStyle::dunesk))};
}

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class StorageProvidersTest : public QObject {
    Q_OBJECT
private:
    // Holds the settings that LocalStorage works on during a test.
    std::unique_ptr<TemporarySettings> m_settings;

private Q_SLOTS:
    void init() {
        // The new settings are built before the assignment destroys the previous ones, so reopen()
        // runs only once the old object is gone.
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }

    void withoutLoginTheUserIsAnEmptyReply() {
        ProviderContainer container;
        const LoginResponse user = container.read(userInfoProvider);
        // With no login stored the provider still gives a usable reply, with status 200 and the
        // default port, so readers need no separate case for a missing user.
        QCOMPARE(user.status, 200);
        QCOMPARE(user.redisPort, 6379);
        QCOMPARE(user.restaurant, std::nullopt);
        QVERIFY(user.questionRatings.isEmpty());
        QCOMPARE(container.read(checkUseKDSProvider), false);

        // The container has already read both providers, so the checks below pass only if the
        // login refreshes those values.
        wait(LocalStorage::setDataLogin(recordFromJson<LoginResponse>(
            Json::parse(R"({"restaurant": {"id": 4, "pos_status": true}, "redis_port": 6400})"))));
        QCOMPARE(container.read(userInfoProvider).redisPort, 6400);
        QCOMPARE(container.read(checkUseKDSProvider), true);
    }

    // The mode keeps the stored type; only 1 sells online.
    void sellModeOfTheStoredType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << 1 << true;
        QTest::newRow("at the restaurant") << 2 << false;
        // 3 must stay 3 in the enum and not be turned into the restaurant mode, which the
        // comparison of int(mode) with the type checks.
        QTest::newRow("anything else") << 3 << false;
    }
    void sellModeOfTheStoredType() {
        QFETCH(int, type);
        QFETCH(bool, online);
        LocalStorage::setTypeOrderWaiter(type);
        ProviderContainer container;
        const SellMode mode = container.read(typeOrderWaiterProvider);
        QCOMPARE(int(mode), type);
        QCOMPARE(mode == SellMode::online, online);
        // The provider and the direct getter must agree on the mode for the same stored type.
        QCOMPARE(LocalStorage::getSellMode(), mode);
    }

    void styleOfTheStoredId_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<RestaurantStyle>("style");
        QTest::newRow("0") << 0 << RestaurantStyle::other;
        QTest::newRow("1") << 1 << RestaurantStyle::fistrel;
        QTest::newRow("5") << 5 << RestaurantStyle::osmeric;
        QTest::newRow("8") << 8 << RestaurantStyle::varro;
        // 0, 9 and -1 lie just outside the named styles 1 to 8 or below them and give other.
        // Unlike the sell mode, an unknown id is not carried through.
        QTest::newRow("9") << 9 << RestaurantStyle::other;
        QTest::newRow("-1") << -1 << RestaurantStyle::other;
    }
    void styleOfTheStoredId() {
        QFETCH(int, id);
        QFETCH(RestaurantStyle, style);
        LocalStorage::changeStyle(id);
        ProviderContainer container;
        QCOMPARE(container.read(styleAppProvider), style);
    }

    void configurationProviders() {
        ProviderContainer container;
        QCOMPARE(container.read(checkConfigApiProvider), false);
        QCOMPARE(container.read(restaurantConfigLocalProvider), std::nullopt);
        // The extra parentheses keep the commas inside the braces from being taken as further
        // macro arguments.
        QCOMPARE(container.read(languageLocalProvider), (Locale{QStringLiteral("vi"), std::nullopt, std::nullopt}));
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5:8000/api"));
        LocalStorage::setLanguageLocal(QStringLiteral("ja"));
        QCOMPARE(container.read(checkConfigApiProvider), true);
        QCOMPARE(container.read(languageLocalProvider).languageCode, QStringLiteral("ja"));
        // This provider is read here for the first time, after the write, while the two above had
        // to replace a value read earlier.
        QCOMPARE(container.read(configIpWithPortProvider), QStringLiteral("10.0.0.5:8000"));
    }

    void eachProviderFollowsTheSettingsItReads_data() {
        QTest::addColumn<QString>("provider");
        for (const char* name : {"languageLocal", "userInfo", "checkUseKDS", "checkConfigApi", "configIpWithPort",
                                 "restaurantConfigLocal", "typeOrderWaiter", "styleApp"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void eachProviderFollowsTheSettingsItReads() {
        QFETCH(QString, provider);
        const FollowCase follow = followCase(provider);
        ProviderContainer container;
        // This read matters beyond its check: it makes the container compute the value before the
        // write, so the second read shows whether the provider followed.
        QCOMPARE(follow.shown(container), follow.before);
        follow.write();
        QCOMPARE(follow.shown(container), follow.after);
    }

    void listenersHearEveryChangeOnce() {
        ProviderContainer container;
        // Declared before the subscription, whose callback refers to it, so it is destroyed after
        // it.
        QStringList heard;
        const Subscription listening =
            container.listen(languageLocalProvider, [&](const Locale& locale) { heard << locale.languageCode; });
        // Of these four writes two are heard. The second "en" changes nothing and the address is
        // not read by this provider. The starting "vi" is not reported either.
        LocalStorage::setLanguageLocal(QStringLiteral("en"));
        LocalStorage::setLanguageLocal(QStringLiteral("en"));
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        LocalStorage::setLanguageLocal(QStringLiteral("ja"));
        QCOMPARE(heard, (QStringList{"en", "ja"}));

        // Other settings opened: every value may differ.
        TemporarySettings other;
        // Moving to the other settings is heard as one step from "ja" to "zh", with no default
        // language in between.
        other.store(QStringLiteral("language_local"), QStringLiteral("zh"));
        QCOMPARE(heard, (QStringList{"en", "ja", "zh"}));
    }

    void theLoginDataShowsItsNewSecrets() {
        ProviderContainer container;
        const Subscription listening = container.listen(userInfoProvider, [](const LoginResponse&) {});
        // The second login differs from the first only in its token, so the provider has to notice
        // a change of the token alone.
        for (const char* token : {"tok-1", "tok-2"}) {
            wait(LocalStorage::setDataLogin(
                recordFromJson<LoginResponse>(Json{{"token", token}, {"restaurant", {{"id", 4}}}})));
            QCOMPARE(container.read(userInfoProvider).token, QString::fromLatin1(token));
        }
        wait(LocalStorage::logout());
        QCOMPARE(container.read(userInfoProvider).token, std::nullopt);
    }

    void checkLoginFollowsTheToken() {
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5:8000"));
        ProviderContainer container;
        const Subscription listening = container.listen(checkLoginProvider, [](const auto&) {});
        QTRY_VERIFY(container.read(checkLoginProvider).hasValue());
        QCOMPARE(container.read(checkLoginProvider).value(), false);
        wait(LocalStorage::setToken(QStringLiteral("tok-1")));
        // While it works again after the token change, the provider may still show its earlier
        // value. Waiting for hasValue() alone could therefore stop at the old false.
        QTRY_VERIFY(container.read(checkLoginProvider).hasValue() && !container.read(checkLoginProvider).isLoading());
        QCOMPARE(container.read(checkLoginProvider).value(), true);
    }

    void deviceNetworkInfo_data() {
        QTest::addColumn<std::optional<qint64>>("deviceId");
        QTest::addColumn<std::optional<QString>>("ip");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QStringList>("expected");
        // The result lists device id, address and network name in this order. The quotes in the
        // name must come through unchanged.
        QTest::newRow("all known") << std::optional<qint64>(12) << std::optional<QString>("192.168.1.20")
                                   << std::optional<QString>("Sen \"5G\"")
                                   << QStringList{"12", "192.168.1.20", "Sen \"5G\""};
        // A missing id or address becomes an empty text, while a missing name gets a readable
        // placeholder.
        QTest::newRow("nothing known") << std::optional<qint64>() << std::optional<QString>()
                                       << std::optional<QString>() << QStringList{"", "", "Không xác định"};
    }
    void deviceNetworkInfo() {
        QFETCH(std::optional<qint64>, deviceId);
        QFETCH(std::optional<QString>, ip);
        QFETCH(std::optional<QString>, name);
        QFETCH(QStringList, expected);
        // The key is written only when there is an id, so the other row tests a setting that is
        // absent.
        if (deviceId)
            m_settings->store(QStringLiteral("device_id"), *deviceId);
        WifiFixture fixture;
        fixture.wifi->ip = ip;
        fixture.wifi->name = name;
        const Subscription watching = fixture.container.listen(deviceNetworkInfoProvider, [](const auto&) {});
        QTRY_VERIFY(fixture.container.read(deviceNetworkInfoProvider).hasValue());
        QCOMPARE(fixture.container.read(deviceNetworkInfoProvider).value(), expected);
        // Forces a second computation, so that the counts below can tell a repeated query from a
        // rebuilt Wi-Fi object.
        fixture.container.invalidate(deviceNetworkInfoProvider);
        QTRY_VERIFY(!fixture.container.read(deviceNetworkInfoProvider).isLoading());
        // Two computations with two queries each make 4. The object count stays at 1, because
        // invalidating the network info does not rebuild the Wi-Fi provider it depends on.
        QCOMPARE(fixture.wifi->queries, 4);
        QCOMPARE(fixture.wifiObjects, 1);
    }

    void aFailedWifiQueryFailsTheNetworkInfo() {
        WifiFixture fixture;
        // Set before listening, which may already start the query. The failure must surface as an
        // error and not as the placeholder used for an unknown name.
        fixture.wifi->failing = true;
        const Subscription watching = fixture.container.listen(deviceNetworkInfoProvider, [](const auto&) {});
        QTRY_VERIFY(fixture.container.read(deviceNetworkInfoProvider).hasError());
    }

    void checkLoginAppliesTheStoredServer_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expected");
        QTest::newRow("token stored") << "tok-1" << true;
        QTest::newRow("no token") << "" << false;
    }
    void checkLoginAppliesTheStoredServer() {
        QFETCH(QString, token);
        QFETCH(bool, expected);
        wait(LocalStorage::setToken(token));
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5:8000"));
        // Must follow setApiUrl(): it replaces the address in use while the stored one stays, so
        // the last check passes only if checkLogin applies the stored address.
        ApiConfig::changeApi(QString());
        ProviderContainer container;
        QTRY_VERIFY(!container.read(checkLoginProvider).isLoading());
        QCOMPARE(container.read(checkLoginProvider).value(), expected);
        // Expected in both rows, so the server is applied whether or not the user counts as logged
        // in.
        QCOMPARE(ApiConfig::baseUrl, QStringLiteral("http://10.0.0.5:8000"));
    }

    void offlineHistoryIsNewestFirst() {
        QStringList stored;
        // The times are 14:05, 14:50 and 14:20 for orders 1, 2 and 3. Newest first gives 2, 3, 1,
        // which is neither the stored order nor a sort by id.
        for (const auto& [orderId, minute] : {std::pair{1, 5}, {2, 50}, {3, 20}}) {
            OrderOffline kept;
            kept.order.id = orderId;
            kept.lastUpdate = DateTime::local(2026, 3, 3, 14, minute);
            // Each order is a JSON text of its own in the list, written straight to the setting so
            // that the test controls lastUpdate.
            stored.append(dumpJson(recordToJson(kept)));
        }
        m_settings->store(QStringLiteral("order_offline"), stored);
        ProviderContainer container;
        const Subscription watching = container.listen(orderOfflineLocalProvider, [](const auto&) {});
        QTRY_VERIFY(container.read(orderOfflineLocalProvider).hasValue());
        // Kept in a variable so that the list stays alive while the loop below walks through it.
        const auto history = container.read(orderOfflineLocalProvider);
        QList<qint64> ids;
        for (const auto& kept : history.value())
            ids.append(kept.order.id);
        QCOMPARE(ids, (QList<qint64>{2, 3, 1}));
    }
};

ZANTHOR_TEST(StorageProvidersTest)
#include "tst_storage_providers.moc"
