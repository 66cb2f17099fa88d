/*
 * Writes small INI files and checks how deployment settings are read from them, which defaults
 * stand in for absent or unusable values, and which of the two search paths is used. It also
 * checks that a provider container keeps the first settings it read, and that an access code
 * matches only when one is configured. Most files go into temporary folders, but the search-path
 * test writes to the real config-folder location, which cleanup clears after each test.
 */
#include "support/test_registry.h"

#include "base/config/deployment_settings.h"
#include "base/config/deployment_settings_provider.h"
#include "base/state/provider_container.h"

#include <QTemporaryDir>

namespace {

// Creates the parent folders first, because QFile does not. Truncate replaces earlier content,
// which the second write in readsOnceFromTheFirstFileFound relies on, and the file is flushed and
// closed when the function returns, before a caller reads it.
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class TestDeploymentSettings : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void readsEveryKey();
    void missingKeysKeepDefaults();
    void readsOnceFromTheFirstFileFound();
    void accessCode_data();
    void accessCode();
};

// Removes the one file written outside a temporary folder, so later tests do not find its
// settings. When no file is there, remove() just returns false, which is ignored.
void TestDeploymentSettings::cleanup() {
    QFile::remove(DeploymentSettings::searchPaths().last());
}

void TestDeploymentSettings::readsEveryKey() {
    QTemporaryDir dir;
    const QString path = dir.filePath(DeploymentSettings::fileName());
    // Every value differs from the others, so two swapped keys cannot pass unnoticed. The rights
    // holder contains a comma and accented letters and is quoted; it must come back as one string
    // without the quotes.
    writeFile(path, "[help]\ndocument_url=https://help.example.test/guide\n"
                    "[config]\naccess_code=246810\n"
                    "[telegram]\napi_url=http://127.0.0.1:9/\nbot_token=123:abc\nchat_id=-100200\n"
                    "default_topic_id=77\n"
                    "[web]\nstatic_json_host=https://static.example.test\n"
                    "[update]\ninstaller_signer=\"Zanthor Software JSC\"\n"
                    "[firebase]\napi_key=k\napp_id=a\nmessaging_sender_id=m\nproject_id=p\nauth_domain=d\n"
                    "database_url=u\nstorage_bucket=b\nmeasurement_id=g\n"
                    "[branding]\nrights_holder=\"Công ty Zanthor, Việt Nam\"\n");

    const DeploymentSettings settings = DeploymentSettings::fromFile(path);
    QCOMPARE(settings.helpDocumentUrl, "https://help.example.test/guide");
    QCOMPARE(settings.configAccessCode, "246810");
    QCOMPARE(settings.telegramApiUrl, "http://127.0.0.1:9/");
    QCOMPARE(settings.telegramBotToken, "123:abc");
    QCOMPARE(settings.telegramChatId, "-100200");
    QCOMPARE(settings.telegramDefaultTopicId, 77);
    QCOMPARE(settings.staticJsonHost, "https://static.example.test");
    QCOMPARE(settings.installerSigner, "Zanthor Software JSC");
    // The fields are filled by position, so this order has to follow the declaration order in
    // FirebaseOptions.
    const DeploymentSettings::FirebaseOptions firebase{"k", "a", "m", "p", "d", "u", "b", "g"};
    QCOMPARE(settings.firebase, firebase);
    QCOMPARE(settings.rightsHolder, "Công ty Zanthor, Việt Nam");
}

void TestDeploymentSettings::missingKeysKeepDefaults() {
    QTemporaryDir dir;
    const QString path = dir.filePath(DeploymentSettings::fileName());
    // The topic id is not a number, so it must keep its default while the valid chat id beside it
    // is still read. That is why the expected settings differ from the defaults in the chat id
    // alone.
    writeFile(path, "[telegram]\nchat_id=42\ndefault_topic_id=not a number\n");

    DeploymentSettings expected;
    expected.telegramChatId = "42";
    QCOMPARE(DeploymentSettings::fromFile(path), expected);
    // An absent file is not an error; it gives the same settings as no keys at all.
    QCOMPARE(DeploymentSettings::fromFile(dir.filePath("absent.ini")), DeploymentSettings());
    QVERIFY(expected.telegramBotToken.isEmpty());
    QVERIFY(expected.configAccessCode.isEmpty());
}

// Only the config-folder file is written: a file beside the executable would reach every test of the folder.
void TestDeploymentSettings::readsOnceFromTheFirstFileFound() {
    const QStringList paths = DeploymentSettings::searchPaths();
    QCOMPARE(paths.size(), 2);
    QCOMPARE(paths.first(), QDir(QCoreApplication::applicationDirPath()).filePath("zanthor-deployment.ini"));
    // The path beside the executable comes first, so a file there would win over the one written
    // below and spoil the result.
    QVERIFY(!QFileInfo::exists(paths.first()));

    writeFile(paths.last(), "[web]\nstatic_json_host=https://first.test\n");
    ProviderContainer container;
    QCOMPARE(container.read(deploymentSettingsProvider).staticJsonHost, "https://first.test");

    writeFile(paths.last(), "[web]\nstatic_json_host=https://second.test\n");
    // The file now says second.test, but this container has already read the provider and keeps
    // its first value. A direct load() and a new container both read the file again.
    QCOMPARE(container.read(deploymentSettingsProvider).staticJsonHost, "https://first.test");
    QCOMPARE(DeploymentSettings::load().staticJsonHost, "https://second.test");
    QCOMPARE(ProviderContainer().read(deploymentSettingsProvider).staticJsonHost, "https://second.test");
}

void TestDeploymentSettings::accessCode_data() {
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exact") << "246810"
                           << "246810" << true;
    QTest::newRow("other digits") << "246810"
                                  << "246811" << false;
    QTest::newRow("with a space") << "246810"
                                  << " 246810" << false;
    QTest::newRow("cancelled dialog") << "246810" << QString() << false;
    // Two empty strings are equal, so plain comparison would accept this row. Without a configured
    // code, whatever is typed must be refused.
    QTest::newRow("none configured, empty typed") << QString() << QString() << false;
    QTest::newRow("none configured, digits typed") << QString() << "000000" << false;
}

void TestDeploymentSettings::accessCode() {
    QFETCH(QString, configured);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    DeploymentSettings settings;
    settings.configAccessCode = configured;
    // The typed text is compared as it stands: a leading space is not trimmed away, and a null
    // string from a cancelled dialog does not match.
    QCOMPARE(settings.isConfigAccessCode(typed), accepted);
}

ZANTHOR_TEST(TestDeploymentSettings)
#include "tst_deployment_settings.moc"
