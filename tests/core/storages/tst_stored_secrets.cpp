/*
 * Checks what happens to login tokens when the credential store fails during a run and recovers by
 * the next one. The tests share one fake store and one temporary settings file, so calling start()
 * again stands for a restart of the app over the same data. The init step leaves a working run
 * with "tok-old" saved, and a test then switches the fake's mode, starts or changes something, and
 * reads back through the static LocalStorage calls. The mode has to be set before the step it is
 * meant to disturb, and set back to working before the restart that shows what survived.
 */
#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings_store.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using zanthor::test::wait;

namespace {

// A credential store that outlives the runs of the app, and fails on demand: unreachable (no call is
// answered), slow (no call is answered in time, yet each lands afterwards) or refusing writes only.
class FlakySecretStore : public SecretStore {
public:
    enum class Mode { working, unreachable, slow, refusingWrites };
    Mode mode = Mode::working;
    QHash<QString, QString> entries;

    // A failed read is a default Read, which differs from the answer for a missing key: that one
    // carries true with an empty optional. Callers can thus tell "no answer" from "nothing kept".
    QCoro::Task<Read> read(QString key) override {
        if (mode == Mode::unreachable || mode == Mode::slow)
            co_return Read{};
        const auto found = entries.constFind(key);
        co_return Read{true, found == entries.cend() ? std::nullopt : std::optional(*found)};
    }
    // In slow mode the entry is stored although the result is false, so a caller that trusts the
    // result believes nothing was written. This is how a late write leaves a secret behind.
    QCoro::Task<bool> write(QString key, QString value) override {
        if (mode == Mode::working || mode == Mode::slow)
            entries.insert(key, value);
        co_return mode == Mode::working;
    }
    // Refusing writes still allows removal, and reports it as done. Slow mode removes the entry
    // but reports failure, and unreachable mode leaves the entries as they were.
    QCoro::Task<bool> remove(QString key) override {
        if (mode != Mode::unreachable)
            entries.remove(key);
        co_return mode == Mode::working || mode == Mode::refusingWrites;
    }

    // Looks for the secret anywhere inside a value, so a token embedded in a longer entry is found
    // too, whatever key it is under.
    bool holds(const QString& secret) const {
        for (const QString& entry : entries) {
            if (entry.contains(secret))
                return true;
        }
        return false;
    }
};

// Builds the record through the JSON reader, giving a login with just a token and a restaurant id.
// The id is no secret, so tests can use it to see which login survived.
LoginResponse login(const char* token, qint64 restaurantId) {
    return recordFromJson<LoginResponse>(Json{{"token", token}, {"restaurant", {{"id", restaurantId}}}});
}

} // namespace

// QFETCH and addColumn pass the mode through QVariant, which needs the enum known as a meta type.
// The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FlakySecretStore::Mode)

class StoredSecretsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FlakySecretStore> m_store;

    // Makes the settings file refuse, or take again, every write of the secret epoch.
    void refuseEpochWrites(bool refuse) {
        {
            // The inner block destroys the query and the database handle before removeDatabase
            // runs, since Qt warns about a connection still in use when it is removed.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
            db.setDatabaseName(m_dir->filePath(QStringLiteral("settings.sqlite3")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The trigger is part of the settings file, so it outlasts this connection and applies
            // to the app's own connection until it is dropped. It aborts only inserts of the epoch
            // key; other rows can still be written.
            QVERIFY(
                query.exec(refuse ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN "
                                                   "NEW.key = 'secret_epoch' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                  : QStringLiteral("DROP TRIGGER refuse")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    }

    // One start of the app over the same settings file and credential store.
    void start() { wait(LocalStorage::initialize(m_dir->filePath(QStringLiteral("settings.sqlite3")), m_store)); }

private Q_SLOTS:
    // Runs before each test, so every data row begins with a new folder, an empty store and then
    // "tok-old" for restaurant 1, saved while the store works.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_shared<FlakySecretStore>();
        start();
        wait(LocalStorage::saveLogin(login("tok-old", 1)));
    }

    void aSecretKeptWhileTheStoreFailedIsNeverReadLater_data() {
        QTest::addColumn<FlakySecretStore::Mode>("mode");
        QTest::addColumn<bool>("failsFromTheStart");
        QTest::addColumn<bool>("logsOut");
        const std::pair<const char*, FlakySecretStore::Mode> modes[] = {
            {"unreachable", FlakySecretStore::Mode::unreachable},
            {"slow", FlakySecretStore::Mode::slow},
            {"refusing writes", FlakySecretStore::Mode::refusingWrites}};
        // Three modes, two moments of failure and two kinds of change give twelve rows, with names
        // such as "slow at the call, logout".
        for (const auto& [name, mode] : modes) {
            for (const bool fromStart : {true, false}) {
                for (const bool logsOut : {false, true}) {
                    QTest::addRow("%s %s, %s", name, fromStart ? "from the start" : "at the call",
                                  logsOut ? "logout" : "new login")
                        << mode << fromStart << logsOut;
                }
            }
        }
    }
    void aSecretKeptWhileTheStoreFailedIsNeverReadLater() {
        QFETCH(FlakySecretStore::Mode, mode);
        QFETCH(bool, failsFromTheStart);
        QFETCH(bool, logsOut);
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-old"));

        // Failing from the start also disturbs the reads made while opening; otherwise the run
        // opens normally and only the logout or login meets the failure.
        if (failsFromTheStart)
            m_store->mode = mode;
        start();
        m_store->mode = mode;
        if (logsOut)
            wait(LocalStorage::logout());
        else
            wait(LocalStorage::saveLogin(login("tok-new", 2)));
        // The run goes on with its secrets in memory.
        const QString token = logsOut ? QString() : QStringLiteral("tok-new");
        QCOMPARE(LocalStorage::getToken(), token);
        QCOMPARE(LocalStorage::getDataLogin()->token.value_or(QString()), token);

        m_store->mode = FlakySecretStore::Mode::working;
        start();
        // The token is gone after the restart, but the rest of the login was kept: restaurant 1
        // after a logout, 2 after the new login.
        QCOMPARE(LocalStorage::getToken(), QString());
        QCOMPARE(LocalStorage::getDataLogin()->token, std::nullopt);
        QCOMPARE(LocalStorage::getDataLogin()->restaurant->id, logsOut ? 1 : 2);
        // An unreachable store kept "tok-old" through the failed run, and a slow one took in
        // "tok-new" late. Both have to be gone once a start finds the store working.
        QVERIFY(!m_store->holds(QStringLiteral("tok-old")));
        QVERIFY(!m_store->holds(QStringLiteral("tok-new")));
    }

    // A start that could not read the credential store, and changed nothing, leaves what it holds good.
    void aRunThatOnlyFailedToReadKeepsTheSecretsForTheNextStart_data() {
        QTest::addColumn<FlakySecretStore::Mode>("mode");
        QTest::newRow("unreachable") << FlakySecretStore::Mode::unreachable;
        QTest::newRow("slow") << FlakySecretStore::Mode::slow;
    }
    void aRunThatOnlyFailedToReadKeepsTheSecretsForTheNextStart() {
        QFETCH(FlakySecretStore::Mode, mode);
        m_store->mode = mode;
        start();
        // The failed read shows as an empty token. It must not be taken for a logout, or the next
        // start would have nothing to bring back.
        QCOMPARE(LocalStorage::getToken(), QString());

        m_store->mode = FlakySecretStore::Mode::working;
        start();
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-old"));
        QCOMPARE(LocalStorage::getDataLogin()->token, QStringLiteral("tok-old"));
    }

    // A change whose new epoch the settings file refused fails; the next change stores the epoch, so the
    // secret the store still holds is never read again.
    void anEpochTheFileRefusedIsStoredAtTheNextChange() {
        m_store->mode = FlakySecretStore::Mode::unreachable;
        start();
        refuseEpochWrites(true);
        // The empty token counts as a change, so it needs a new epoch, and the trigger blocks
        // that. The error has to reach the caller.
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(LocalStorage::setToken(QString())));
        refuseEpochWrites(false);
        wait(LocalStorage::setToken(QStringLiteral("tok-new")));

        m_store->mode = FlakySecretStore::Mode::working;
        start();
        // The unreachable store still held "tok-old" and never received "tok-new", so an empty
        // token shows that the old entry was rejected by its epoch.
        QCOMPARE(LocalStorage::getToken(), QString());
    }

    void aStoreThatRefusesWritesIsClearedAtOnce() {
        m_store->mode = FlakySecretStore::Mode::refusingWrites;
        wait(LocalStorage::setToken(QStringLiteral("tok-new")));
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-new"));
        // The old secrets go as well as the refused one: had "tok-old" stayed, a later start could
        // have found a token that was already replaced.
        QVERIFY(m_store->entries.isEmpty());
    }

    void secretsOutliveARestartWhileTheStoreWorks() {
        wait(LocalStorage::setToken(QStringLiteral("tok-2")));
        start();
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-2"));
        // setToken changes the current token alone; the token inside the saved login keeps its own
        // value.
        QCOMPARE(LocalStorage::getDataLogin()->token, QStringLiteral("tok-old"));
    }

    // The store still holds the secrets from init while the new folder has no settings file.
    // Opening must clear them instead of attaching them to settings they don't belong to.
    void aNewSettingsFileStartsWithoutSecrets() {
        m_dir = std::make_unique<QTemporaryDir>();
        start();
        QCOMPARE(LocalStorage::getToken(), QString());
        QCOMPARE(LocalStorage::getDataLogin(), std::nullopt);
        QVERIFY(m_store->entries.isEmpty());
    }
};

ZANTHOR_TEST(StoredSecretsTest)
#include "tst_stored_secrets.moc"
