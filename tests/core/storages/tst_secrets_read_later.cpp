#include "base/async/start_detached.h"
#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings_store.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>

#include <QCoro/QCoroFuture>

#include <functional>

using zanthor::test::wait;

namespace {

// The credential store of one start: its reads are answered only once it is released.
class HeldSecretStore : public SecretStore {
public:
    explicit HeldSecretStore(std::shared_ptr<MemorySecretStore> entries) : m_entries(std::move(entries)) {
        m_hold.start();
    }
    void release() {
        if (!m_hold.future().isFinished())
            m_hold.finish();
    }

    QCoro::Task<Read> read(QString key) override {
        QFuture<void> holding = m_hold.future();
        co_await holding;
        auto reading = m_entries->read(key);
        co_return co_await std::move(reading);
    }
    QCoro::Task<bool> write(QString key, QString value) override { return m_entries->write(key, value); }
    QCoro::Task<bool> remove(QString key) override { return m_entries->remove(key); }

private:
    std::shared_ptr<MemorySecretStore> m_entries;
    QPromise<void> m_hold;
};

// Runs a task nobody awaits; `ended` tells when it has.
QCoro::Task<void> flagging(QCoro::Task<void> task, std::shared_ptr<bool> ended) {
    co_await std::move(task);
    *ended = true;
}

std::shared_ptr<bool> started(QCoro::Task<void> task) {
    auto ended = std::make_shared<bool>(false);
    startDetached(flagging(std::move(task), ended));
    return ended;
}

} // namespace

Q_DECLARE_METATYPE(std::function<QString()>)

class SecretsReadLaterTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<MemorySecretStore> m_entries;
    std::shared_ptr<HeldSecretStore> m_held;

    QString file() const { return m_dir->filePath(QStringLiteral("settings.sqlite3")); }

private Q_SLOTS:
    // A first start keeps a login; the start under test opens the same file over a credential store that has
    // not answered yet.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_entries = std::make_shared<MemorySecretStore>();
        wait(LocalStorage::initialize(file(), m_entries));
        wait(LocalStorage::saveLogin(
            recordFromJson<LoginResponse>(Json{{"token", "tok-login"}, {"restaurant", {{"id", 42}}}})));
        wait(LocalStorage::setToken(QStringLiteral("tok-kept")));
        LocalStorage::setApiUrl(QStringLiteral("https://pos.example.vn"));
        m_held = std::make_shared<HeldSecretStore>(m_entries);
        LocalStorage::open(file(), m_held);
    }
    void cleanup() {
        m_held->release();
        wait(LocalStorage::secretsRead());
    }

    // The settings serve at once; a synchronous read of a secret before the credential store answered fails
    // rather than telling "logged out", and after the gate it reads what was stored.
    void theSecretsServeOnlyAfterTheGate_data() {
        QTest::addColumn<std::function<QString()>>("readSecret");
        QTest::addColumn<QString>("stored");
        QTest::newRow("token") << std::function<QString()>([] { return LocalStorage::getToken(); })
                               << QStringLiteral("tok-kept");
        QTest::newRow("login token") << std::function<QString()>([] {
            return LocalStorage::getDataLogin().value_or(LoginResponse{}).token.value_or(QString());
        }) << QStringLiteral("tok-login");
    }
    void theSecretsServeOnlyAfterTheGate() {
        QFETCH(std::function<QString()>, readSecret);
        QFETCH(QString, stored);

        QCOMPARE(LocalStorage::getApiUrl(), QStringLiteral("https://pos.example.vn"));
        QVERIFY_THROWS_EXCEPTION(StorageError, readSecret());
        const auto gate = started(LocalStorage::secretsRead());
        QCoreApplication::processEvents();
        QVERIFY(!*gate);

        m_held->release();
        QTRY_VERIFY(*gate);
        QCOMPARE(readSecret(), stored);
    }

    // A token written while the secrets are read waits for them, so the read does not undo it.
    void aTokenWrittenWhileTheSecretsAreReadIsKept() {
        const auto writing = started(LocalStorage::setToken(QStringLiteral("tok-new")));
        QCoreApplication::processEvents();
        QVERIFY(!*writing);

        m_held->release();
        QTRY_VERIFY(*writing);
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-new"));
        wait(LocalStorage::initialize(file(), m_entries));
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-new"));
    }
};

ZANTHOR_TEST(SecretsReadLaterTest)
#include "tst_secrets_read_later.moc"
