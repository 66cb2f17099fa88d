/*
 * Checks how a server address is cut down to its host and to its host with port, first for
 * addresses passed in, then for the address kept in LocalStorage. The table fixes the exact text
 * returned, including the forms that come back with their scheme or unchanged. The last test opens
 * a store in a temporary folder, because the calls without an argument take the address from
 * there.
 */
#include "support/test_registry.h"

#include "core/platform/secret_store.h"
#include "core/storages/ip_config_helper.h"
#include "core/storages/local_storage.h"

#include <QTemporaryDir>

class TestIpConfigHelper : public QObject {
    Q_OBJECT

private slots:
    void hostAndPort_data();
    void hostAndPort();
    void storedAddress();
};

void TestIpConfigHelper::hostAndPort_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("ipWithPort");
    QTest::newRow("port and path") << "http://192.168.1.20:8000/api"
                                   << "192.168.1.20"
                                   << "192.168.1.20:8000";
    QTest::newRow("port, no path") << "http://192.168.1.20:8000"
                                   << "192.168.1.20"
                                   << "http://192.168.1.20:8000";
    QTest::newRow("path, no port") << "https://pos.example.vn/api/v1"
                                   << "pos.example.vn"
                                   << "pos.example.vn";
    QTest::newRow("neither port nor path") << "http://10.0.0.5"
                                           << "10.0.0.5"
                                           << "http://10.0.0.5";
    QTest::newRow("trailing slash") << "http://10.0.0.5/"
                                    << "10.0.0.5"
                                    << "10.0.0.5";
    // The first result runs up to the colon, giving "host/a"; the second stops at the slash,
    // giving "host".
    QTest::newRow("colon only in the path") << "http://host/a:b"
                                            << "host/a"
                                            << "host";
    QTest::newRow("no scheme") << "10.0.0.5:8000/api"
                               << "10.0.0.5:8000/api"
                               << "10.0.0.5:8000/api";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestIpConfigHelper::hostAndPort() {
    QFETCH(QString, address);
    QFETCH(QString, ip);
    QFETCH(QString, ipWithPort);
    QCOMPARE(IPConfigHelper::getIP(address), ip);
    QCOMPARE(IPConfigHelper::getIPWithPort(address), ipWithPort);
}

void TestIpConfigHelper::storedAddress() {
    QTemporaryDir folder;
    // Waits for the opening to finish, since the address can only be set on an open store.
    QCoro::waitFor(LocalStorage::initialize(folder.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
    LocalStorage::setApiUrl("http://10.1.2.3:8000/api");
    QCOMPARE(IPConfigHelper::getIP(), "10.1.2.3");
    QCOMPARE(IPConfigHelper::getIPWithPort(), "10.1.2.3:8000");
}

ZANTHOR_TEST(TestIpConfigHelper)
#include "tst_ip_config_helper.moc"
