/*
 * Checks that settings written through one SettingsStore are what a second one finds in the same
 * SQLite file. Most tests write, let the store go out of scope and open the file again, so the
 * later reads come from disk and not from memory. Where a test needs a state the store would not
 * write itself, a second connection plants a trigger or odd rows. The tests share one temporary
 * folder, and init() deletes the file between them.
 */
#include "core/storages/settings_store.h"
#include "support/test_registry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

// QTest::addColumn and QFETCH carry values through the meta-type system, which has to know this
// type. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(SettingValue)

namespace {

// Runs SQL on the store's file through a connection of its own, as another program would.
void execOnFile(const QString& file, const QString& sql) {
    {
        // The connection has its own name so it leaves other connections alone. The block ends the
        // lives of db and query before removeDatabase(), which must not run while either still
        // uses the connection.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
}

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Nothing in init() creates "nested", so opening the store has to create the missing folder.
    QString file() const { return m_dir.filePath(QStringLiteral("nested/settings.sqlite3")); }

private Q_SLOTS:
    // Runs before each test and each data row. On the first run there is no file, and the failed
    // removal is ignored.
    void init() { QFile::remove(file()); }

    void valuesSurviveReopening_data() {
        QTest::addColumn<SettingValue>("value");
        QTest::newRow("text") << SettingValue(QStringLiteral("Bàn 1 – \"ít cay\"\n"));
        QTest::newRow("empty text") << SettingValue(QString());
        // This is -(2^53 + 1). A detour through double would round it to -9007199254740992, so the
        // row fails unless all 64 bits are kept.
        QTest::newRow("integer") << SettingValue(qint64(-9'007'199'254'740'993));
        QTest::newRow("true") << SettingValue(true);
        QTest::newRow("false") << SettingValue(false);
        // A comma, quotes, braces and an empty item would all be damaged by simply joining the
        // items with a separator.
        QTest::newRow("text list") << SettingValue(QStringList{QStringLiteral("{\"a\":1}"), QString(), "x,y"});
        QTest::newRow("empty list") << SettingValue(QStringList());
    }
    void valuesSurviveReopening() {
        QFETCH(SettingValue, value);
        {
            auto store = SettingsStore::open(file());
            store->set(QStringLiteral("key"), value);
            store->set(QStringLiteral("other"), QStringLiteral("kept"));
        }
        auto reopened = SettingsStore::open(file());
        QVERIFY(reopened->contains(QStringLiteral("key")));
        // The held type picks the getter. The branches must be if constexpr, because comparing a
        // getter's result with another type would not compile.
        std::visit(
            [&](const auto& expected) {
                using V = std::decay_t<decltype(expected)>;
                if constexpr (std::is_same_v<V, QString>)
                    QCOMPARE(reopened->text(QStringLiteral("key")), expected);
                else if constexpr (std::is_same_v<V, qint64>)
                    QCOMPARE(reopened->integer(QStringLiteral("key")), expected);
                else if constexpr (std::is_same_v<V, bool>)
                    QCOMPARE(reopened->boolean(QStringLiteral("key")), expected);
                else
                    QCOMPARE(reopened->textList(QStringLiteral("key")), expected);
            },
            value);
        QCOMPARE(reopened->text(QStringLiteral("other")), QStringLiteral("kept"));
    }

    void aValueOfAnotherKindReadsAsAbsent() {
        auto store = SettingsStore::open(file());
        store->set(QStringLiteral("number"), qint64(2));
        // The stored 2 is not converted: it reads neither as "2" nor as true.
        QCOMPARE(store->text(QStringLiteral("number")), std::nullopt);
        QCOMPARE(store->boolean(QStringLiteral("number")), std::nullopt);
        QCOMPARE(store->textList(QStringLiteral("number")), std::nullopt);
        QCOMPARE(store->integer(QStringLiteral("missing")), std::nullopt);
    }

    void overwritingAndRemovingReachTheFile() {
        {
            auto store = SettingsStore::open(file());
            store->set(QStringLiteral("kind"), QStringLiteral("text first"));
            // The second write changes the kind as well as the value, so the old text must not
            // survive beside the 7.
            store->set(QStringLiteral("kind"), qint64(7));
            store->set(QStringLiteral("gone"), true);
            store->remove(QStringLiteral("gone"));
            QVERIFY(!store->contains(QStringLiteral("gone")));
        }
        auto reopened = SettingsStore::open(file());
        QCOMPARE(reopened->integer(QStringLiteral("kind")), 7);
        QCOMPARE(reopened->text(QStringLiteral("kind")), std::nullopt);
        QVERIFY(!reopened->contains(QStringLiteral("gone")));
    }

    void aRefusedWriteLeavesMemoryAndFileAsTheyWere() {
        auto store = SettingsStore::open(file());
        store->set(QStringLiteral("boom"), QStringLiteral("old"));
        // The trigger comes after "old" is stored, since it aborts every later insert of this key,
        // including one that would replace the row.
        execOnFile(file(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'boom' "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY_THROWS_EXCEPTION(StorageError, store->set(QStringLiteral("boom"), QStringLiteral("new")));
        QCOMPARE(store->text(QStringLiteral("boom")), QStringLiteral("old"));
        // Another key passes the trigger's condition, so this shows the store still writes after a
        // failure.
        store->set(QStringLiteral("other"), qint64(1));
        store.reset();
        QCOMPARE(SettingsStore::open(file())->text(QStringLiteral("boom")), QStringLiteral("old"));
    }

    void rowsOfAnUnknownKindAreSkipped() {
        // The temporary store creates the table and closes at the end of the statement, before the
        // outside insert.
        SettingsStore::open(file())->set(QStringLiteral("fine"), true);
        execOnFile(file(), QStringLiteral("INSERT INTO settings VALUES ('odd', 9, 'x'), ('bad list', 3, '{')"));
        auto store = SettingsStore::open(file());
        QVERIFY(!store->contains(QStringLiteral("odd")));
        QVERIFY(!store->contains(QStringLiteral("bad list")));
        QCOMPARE(store->boolean(QStringLiteral("fine")), true);
    }

    void aFileThatIsNotADatabaseFailsToOpen() {
        // When this test runs alone, no store has created the folder yet.
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile garbage(file());
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'z'));
        garbage.close();
        // SQLite reads the header only when a statement first needs it, so open() has to touch the
        // content to fail here.
        QVERIFY_THROWS_EXCEPTION(StorageError, SettingsStore::open(file()));
    }
};

ZANTHOR_TEST(SettingsStoreTest)
#include "tst_settings_store.moc"
