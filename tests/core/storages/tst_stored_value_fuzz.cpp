/*
 * Feeds damaged rows to the settings file and checks that LocalStorage still opens and that the
 * damage stays within the values that depend on the row. A second SQLite connection writes each
 * row directly, then LocalStorage is initialized again and its values are read into a snapshot of
 * texts. That snapshot is compared with one taken from undamaged data, so the setup has to store
 * every valid row before taking it. Each data row damages one key in many ways and puts the valid
 * value back at the end, because the later rows share the same file.
 */
#include "support/async_test_helpers.h"
#include "support/json_mutations.h"
#include "support/test_registry.h"

#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "models/responses/orders_response.h"
#include "models/responses/product_response.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using zanthor::test::fixture;
using zanthor::test::jsonMutations;
using zanthor::test::wait;

namespace {

// Name of the connection that goes around LocalStorage. It is opened once in initTestCase and
// stays open until cleanupTestCase.
const QString kOutside = QStringLiteral("outside");

// The kinds of row in the settings file.
enum RowKind { kTextRow = 0, kIntegerRow = 1, kListRow = 3 };

// One damaged row to store, with a name for failure messages. The flag is set when the damage
// touches one list element only, so the intact neighbour must still be readable.
struct DamagedRow {
    QString name;
    int kind;
    QByteArray value;
    bool keepsIntactSnapshot = false;
};
const QString kKeptAddress = QStringLiteral("http://10.0.0.5:8080");

Json fixtureJson(const char* file) {
    return parseJson(fixture(QStringLiteral("restaurant/") + QLatin1String(file)));
}

// Compact output with a fixed form, so equal records give equal bytes and can be compared
// directly. The replace handler substitutes invalid UTF-8 where the default one would throw.
QByteArray dumped(const Json& json) {
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A list of texts as the store keeps it: a JSON list of strings.
QByteArray encodedList(const QList<QByteArray>& texts) {
    Json list = Json::array();
    for (const QByteArray& text : texts)
        list.push_back(text.toStdString());
    return dumped(list);
}

// The values LocalStorage reads, each read once; a getter's own failure is the text "failure".
struct Snapshot {
    QString login;
    QString config;
    QString selection;
    QString snapshots;
    QString kitchenDisplay;
    QString redisPort;
    QString address;
};

// Turns any getter's result into text so that snapshots compare as plain strings. An optional
// record becomes its text or "none"; other types go through their ValueCodec. Only RecordError is
// turned into "failure", so any other exception escapes and fails the test.
template <class Read>
QString textOf(Read read) {
    try {
        const auto value = read();
        if constexpr (requires { value.has_value(); })
            return value ? recordToString(*value) : QStringLiteral("none");
        else
            return ValueCodec<std::decay_t<decltype(value)>>::text(value);
    } catch (const RecordError&) {
        return QStringLiteral("failure");
    }
}

// The order of the calls must follow the order of the Snapshot fields, since this is positional
// initialization of seven strings and a swap would still compile.
Snapshot readEverything() {
    return {textOf(&LocalStorage::getDataLogin),
            textOf(&LocalStorage::getRestaurantConfig),
            textOf(&LocalStorage::getProductsSelecting),
            textOf(&LocalStorage::getOrderOffline),
            textOf(&LocalStorage::getKdsStatus),
            textOf(&LocalStorage::getPortRedis),
            LocalStorage::getApiUrl()};
}

} // namespace

// Damaged, huge and deeply nested stored values: the store always opens, each value reads as a value,
// its default or the app's own failure, and no other value is lost or rewritten.
class TestStoredValueFuzz : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString file() const { return folder.filePath(QStringLiteral("settings.sqlite3")); }
    // The undamaged bytes for each key. For the offline snapshots this is a single list element,
    // not the whole list, which damagedValues builds with encodedList.
    QHash<QString, QByteArray> valid;
    Snapshot intact;
    // The second element of the snapshot list. It is left undamaged when the first one is mutated.
    QByteArray intactSnapshot;
    QString selectionKey;
    QString ordersKey;
    // The offline snapshots of the kept address's server.
    QString snapshotsKey;

    // Writes one raw row behind LocalStorage's back, as a damaged file would hold it, and opens the store.
    void storeRaw(const QString& key, int kind, const QByteArray& value) {
        // Replacing the row and initializing again makes the store meet the damage while opening.
        // A failed QVERIFY leaves only this helper, so a caller that must stop has to check the
        // test state itself.
        QSqlQuery query(QSqlDatabase::database(kOutside));
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?, ?, ?)"));
        query.addBindValue(key);
        query.addBindValue(kind);
        query.addBindValue(value);
        QVERIFY(query.exec());
        wait(LocalStorage::initialize(file(), std::make_shared<MemorySecretStore>()));
    }
    // Reads the bytes from the outside connection, without LocalStorage's decoding. A failed query
    // and a missing row both give an empty array.
    QByteArray rawValue(const QString& key) {
        QSqlQuery query(QSqlDatabase::database(kOutside));
        query.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
        query.addBindValue(key);
        if (!query.exec() || !query.next())
            return {};
        return query.value(0).toByteArray();
    }

private slots:
    void initTestCase() {
        const LoginResponse login = recordFromJson<LoginResponse>(fixtureJson("login.json"));
        const auto menu = recordFromJson<ProductResponse>(fixtureJson("products.json"));
        const auto orders = recordFromJson<OrdersResponse>(fixtureJson("list_table_using.json"));
        QVERIFY(orders.data.userUsing.size() >= 2);
        // The fixed time keeps the serialized bytes the same at each call and run, which the later
        // byte comparison relies on.
        const auto snapshot = [&](qsizetype index) {
            return dumped(recordToJson(
                OrderOffline{.order = orders.data.userUsing[index], .lastUpdate = DateTime::local(2026, 3, 5, 14, 7)}));
        };
        valid[settings::dataLogin.key] = dumped(recordToJson(login));
        valid[settings::restaurantConfig.key] =
            "{\"address\": \"1 Lê Lợi\", \"ip\": \"http://10.0.0.5\", \"name\": \"Sen\", "
            "\"order_online\": true, \"style\": 3}";
        intactSnapshot = snapshot(1);

        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOutside);
        db.setDatabaseName(file());
        QVERIFY(db.open());
        // Nothing here has to survive a power cut.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF")));
        // Rows are written before LocalStorage first opens the file, so the table has to be made
        // here, with the columns that storeRaw fills.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                                                  "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                                                  "value NOT NULL)")));
        // The address goes in first because the key of the offline snapshots depends on the
        // server; asking for that key earlier would give one for another address.
        storeRaw(settings::apiUrlConfig.key, kTextRow, kKeptAddress.toUtf8());
        snapshotsKey = LocalStorage::orderOfflineKey();
        valid[snapshotsKey] = snapshot(0);
        storeRaw(settings::dataLogin.key, kTextRow, valid[settings::dataLogin.key]);
        // The selection is kept under the server and the account of the login.
        const QString scope = LocalStorage::keptScope(LocalStorage::KeptScope::person);
        // The scope is computed only after the login has been stored, as it depends on the
        // account. The number 15 has to agree in the key, in the model and in the list "[15]", or
        // the selection would not be found again.
        selectionKey = settings::productsSelectingIn(scope, 15);
        ordersKey = settings::productsSelectingOrdersIn(scope);
        valid[selectionKey] = dumped(recordToJson(ProductSelectingModel{15, menu.data.data->mid(0, 2)}));
        valid[ordersKey] = "[15]";
        for (const QString& key : {settings::restaurantConfig.key, selectionKey, ordersKey})
            storeRaw(key, kTextRow, valid[key]);
        // Two elements are needed here: the first is the one to damage and the second shows that
        // its neighbour survives.
        storeRaw(snapshotsKey, kListRow, encodedList({valid[snapshotsKey], intactSnapshot}));
        intact = readEverything();
        QCOMPARE(intact.address, kKeptAddress);
        // Without this check, a baseline of "none" or "failure" would let a value that was lost
        // later compare as equal.
        for (const QString& value : {intact.login, intact.config, intact.selection})
            QVERIFY2(value != QLatin1String("none") && value != QLatin1String("failure"), qPrintable(value));
        QCOMPARE(LocalStorage::getOrderOffline().size(), 2);
    }

    void cleanupTestCase() {
        // The connection is closed through a temporary handle that is gone by the next statement,
        // so no handle is in use when the name is removed.
        QSqlDatabase::database(kOutside).close();
        QSqlDatabase::removeDatabase(kOutside);
    }

    void damagedValues_data() {
        // The second column picks the level of damage: "text" mutates a whole text row, "element"
        // mutates one entry inside a valid list, and "list" mutates the encoded list itself.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("damaged");
        QTest::newRow("login data") << settings::dataLogin.key << "text";
        QTest::newRow("restaurant configuration") << settings::restaurantConfig.key << "text";
        QTest::newRow("selection of an order") << selectionKey << "text";
        QTest::newRow("orders with a selection") << ordersKey << "text";
        QTest::newRow("one offline snapshot") << snapshotsKey << "element";
        QTest::newRow("the list of offline snapshots") << snapshotsKey << "list";
    }
    void damagedValues() {
        QFETCH(QString, key);
        QFETCH(QString, damaged);
        // What is put back at the end is the full row, while the source is the part to mutate. For
        // "element" they differ: the source is one snapshot, and the row is a list of that
        // snapshot and the intact one.
        const QByteArray stored =
            damaged == QLatin1String("text") ? valid[key] : encodedList({valid[key], intactSnapshot});
        const QByteArray source = damaged == QLatin1String("list") ? stored : valid[key];
        const int kind = damaged == QLatin1String("text") ? kTextRow : kListRow;
        QList<DamagedRow> rows;
        for (const auto& mutation : jsonMutations(source, 6)) {
            // An element is kept as text, so bytes that are no UTF-8 were already replaced when it was stored.
            const QByteArray value = damaged == QLatin1String("element")
                                         ? encodedList({QString::fromUtf8(mutation.text).toUtf8(), intactSnapshot})
                                         : mutation.text;
            rows << DamagedRow{mutation.name, kind, value, damaged == QLatin1String("element")};
        }
        // Besides broken JSON, each key also gets rows of another shape: the integer 5, and a list
        // whose only text, "x", is no JSON.
        rows << DamagedRow{QStringLiteral("an integer row"), kIntegerRow, "5"}
             << DamagedRow{QStringLiteral("a list row"), kListRow, encodedList({"x"})};

        for (const auto& [name, rowKind, row, keepsIntactSnapshot] : rows) {
            try {
                storeRaw(key, rowKind, row);
            } catch (const std::exception& error) {
                QFAIL(qPrintable(name + QStringLiteral(": the store did not open: ") + error.what()));
            }
            // Picks up a failed QVERIFY inside storeRaw, which returned from there without ending
            // this function.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(name));

            const Snapshot read = readEverything();
            // Only the damaged key may read otherwise; the kitchen switch and the port come from the login data.
            const auto keeps = [&](const QString& readKey, const QString& value, const QString& expected) {
                return readKey == key || value == expected;
            };
            QVERIFY2(keeps(settings::dataLogin.key, read.login, intact.login), qPrintable(name));
            QVERIFY2(keeps(settings::dataLogin.key, read.kitchenDisplay, intact.kitchenDisplay), qPrintable(name));
            QVERIFY2(keeps(settings::dataLogin.key, read.redisPort, intact.redisPort), qPrintable(name));
            QVERIFY2(keeps(settings::restaurantConfig.key, read.config, intact.config), qPrintable(name));
            // The login names the account the selection is kept for.
            QVERIFY2(keeps(selectionKey, read.selection, intact.selection) ||
                         keeps(ordersKey, read.selection, intact.selection) ||
                         keeps(settings::dataLogin.key, read.selection, intact.selection),
                     qPrintable(name));
            QVERIFY2(keeps(snapshotsKey, read.snapshots, intact.snapshots), qPrintable(name));
            QCOMPARE(read.address, kKeptAddress);
            if (keepsIntactSnapshot) {
                // The intact snapshot was stored last, so it is looked up from the end: its index
                // could shift if the damaged element before it is dropped.
                const auto snapshots = LocalStorage::getOrderOffline();
                QVERIFY2(!snapshots.isEmpty() && dumped(recordToJson(snapshots.last())) == intactSnapshot,
                         qPrintable(name));
            }
            // Opening and reading must leave the damaged bytes as they are, neither repaired nor
            // deleted.
            QCOMPARE(rawValue(key), row);
        }
        // Restores the valid row for the next data row. A login left damaged would change the
        // selection, the kitchen switch and the port there too.
        storeRaw(key, kind, stored);
    }
};

ZANTHOR_TEST(TestStoredValueFuzz)
#include "tst_stored_value_fuzz.moc"
