/*
 * Checks how device and network listings in NetworkManager's text form are turned into a Wi-Fi
 * address and a network name, and how the keychain store behaves with and without a credential
 * service. The parser tests feed fixed bytes to static functions, so they need no network. The
 * store test talks to the machine's own service and accepts that there may be none.
 */
#include "core/platform/keychain_secret_store.h"
#include "core/platform/network_manager_wifi_info.h"
#include "support/test_registry.h"

class PlatformLayerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wifiAddressOfNetworkManager_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<std::optional<QString>>("address");
        const QByteArray ethernet = "GENERAL.DEVICE:enp3s0\nGENERAL.TYPE:ethernet\nGENERAL.STATE:100 (connected)\n"
                                    "IP4.ADDRESS[1]:10.0.0.7/8\n\n";
        const QByteArray wifi = "GENERAL.DEVICE:wlp2s0\nGENERAL.TYPE:wifi\nGENERAL.HWADDR:AA\\:BB\\:CC\\:DD\\:EE\\:FF\n"
                                "GENERAL.STATE:100 (connected)\nGENERAL.CONNECTION:Sen 5G\n"
                                "IP4.ADDRESS[1]:192.168.1.23/24\nIP4.ADDRESS[2]:192.168.1.99/24\n"
                                "IP4.GATEWAY:192.168.1.1\n";
        QTest::newRow("wifi after ethernet") << ethernet + wifi << std::optional<QString>("192.168.1.23");
        QTest::newRow("ethernet only") << ethernet << std::optional<QString>();
        QTest::newRow("wifi disconnected")
            << QByteArray("GENERAL.DEVICE:wlan0\nGENERAL.TYPE:wifi\nGENERAL.STATE:30 (disconnected)\n"
                          "IP4.ADDRESS[1]:192.168.1.5/24\n")
            << std::optional<QString>();
        QTest::newRow("wifi without address")
            << QByteArray("GENERAL.DEVICE:wlan0\nGENERAL.TYPE:wifi\nGENERAL.STATE:100 (connected)\nIP4.GATEWAY:\n") +
                   ethernet
            << std::optional<QString>();
        // No blank line parts the two devices, so a new GENERAL.DEVICE line has to end the first
        // one. The second also ends its lines with \r\n, and no \r may stay in the state or the
        // address.
        QTest::newRow("the connected one of two")
            << QByteArray("GENERAL.DEVICE:wlan0\nGENERAL.TYPE:wifi\nGENERAL.STATE:20 (unavailable)\n"
                          "GENERAL.DEVICE:wlan1\r\nGENERAL.TYPE:wifi\r\nGENERAL.STATE:100 (connected)\r\n"
                          "IP4.ADDRESS[1]:172.16.0.4/16\r\n")
            << std::optional<QString>("172.16.0.4");
        QTest::newRow("nothing") << QByteArray() << std::optional<QString>();
    }
    void wifiAddressOfNetworkManager() {
        QFETCH(QByteArray, output);
        QFETCH(std::optional<QString>, address);
        QCOMPARE(NetworkManagerWifiInfo::parseWifiAddress(output), address);
    }

    void wifiNameOfNetworkManager_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("the active one") << QByteArray("no:Other\nyes:Sen 5G\nno:Sen 5G\n")
                                        << std::optional<QString>("Sen 5G");
        QTest::newRow("escaped colon and backslash")
            << QByteArray("yes:Cafe\\:Sen\\\\2\n") << std::optional<QString>("Cafe:Sen\\2");
        QTest::newRow("Vietnamese") << QByteArray("yes:Nhà hàng Sen\n") << std::optional<QString>("Nhà hàng Sen");
        QTest::newRow("none active") << QByteArray("no:A\nno:B\n") << std::optional<QString>();
        // An active network with an empty name gives no name at all, not an empty string.
        QTest::newRow("hidden network") << QByteArray("yes:\n") << std::optional<QString>();
    }
    void wifiNameOfNetworkManager() {
        QFETCH(QByteArray, output);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(NetworkManagerWifiInfo::parseActiveSsid(output), name);
    }

    void credentialStoreKeepsSecretsOrSaysItCannot() {
        // Secret store operations never fail, so waiting for them cannot hang.
        KeychainSecretStore store(QStringLiteral("Zanthor Pos test %1").arg(QCoreApplication::applicationPid()));
        // The process id in the store's name above keeps runs at the same time from sharing this
        // key.
        const QString key = QStringLiteral("token");
        // A refused write must leave nothing to read; the rest of the test needs a working store,
        // so it ends here.
        if (!QCoro::waitFor(store.write(key, QStringLiteral("tok-1")))) {
            QCOMPARE(QCoro::waitFor(store.read(key)).value, std::nullopt);
            qInfo() << "no credential store here";
            return;
        }
        QCOMPARE(QCoro::waitFor(store.read(key)).value, QStringLiteral("tok-1"));
        QVERIFY(QCoro::waitFor(store.write(key, QStringLiteral("tok-2"))));
        QCOMPARE(QCoro::waitFor(store.read(key)).value, QStringLiteral("tok-2"));
        QVERIFY(QCoro::waitFor(store.remove(key)));
        const SecretStore::Read removed = QCoro::waitFor(store.read(key));
        // An empty value alone could also mean that the store gave no answer, so reached is
        // checked first.
        QVERIFY(removed.reached);
        QCOMPARE(removed.value, std::nullopt);
    }
};

ZANTHOR_TEST(PlatformLayerTest)
#include "tst_platform_layer.moc"
