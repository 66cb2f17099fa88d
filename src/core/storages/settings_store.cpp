/*
 * Keeps the settings in a hash in memory, backed by one SQLite table. Opening a store sets up its
 * own connection, creates the table if needed and loads the rows; from then on reads look only at
 * the hash. A change goes to the database first, then to the hash, then to the listener, so a
 * failed statement throws before memory differs from the file, and a listener that reads back
 * finds the new value. Single and batched changes share the same two prepared statements.
 */
#include "core/storages/settings_store.h"

#include "base/records/json.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// These numbers are saved in the kind column, so an existing one must keep its meaning; a new kind
// needs a new number and a case in load().
enum Kind : int { kText = 0, kInteger = 1, kBoolean = 2, kTextList = 3 };

// Qt finds connections by name, and adding one under a name in use replaces it; the counter gives
// each store opened in this process a name of its own.
QString nextConnectionName() {
    static int counter = 0;
    return QStringLiteral("zanthor_settings_%1").arg(++counter);
}

// A list becomes one JSON array, such as ["a","b"], and an empty list becomes [], which differs
// from an absent key. The replace handler keeps dump() from throwing on bytes that are not valid
// UTF-8.
QByteArray encodeList(const QStringList& list) {
    Json array = Json::array();
    for (const auto& text : list)
        array.push_back(text.toStdString());
    return QByteArray::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// All or nothing: ["a","b"] gives two texts, while ["a",1] or an object gives none, so a partly
// readable list is never passed off as the whole.
std::optional<QStringList> decodeList(const QByteArray& text) {
    try {
        const Json array = parseJson(text);
        if (!array.is_array())
            return std::nullopt;
        QStringList list;
        list.reserve(qsizetype(array.size()));
        for (const auto& element : array) {
            if (!element.is_string())
                return std::nullopt;
            list.append(toQString(element.get_ref<const std::string&>()));
        }
        return list;
    } catch (const RecordError&) {
        return std::nullopt;
    }
}

[[noreturn]] void fail(const QString& what, const QSqlError& error) {
    throw StorageError((what + QStringLiteral(": ") + error.text()).toStdString());
}

} // namespace

SettingsStore::SettingsStore(QString file, QString connection)
    : m_file(std::move(file)), m_connection(std::move(connection)) {}

// Qt wants no query or database handle left on a connection when it is removed. The statements go
// first, and the inner block ends the local handle before removeDatabase().
SettingsStore::~SettingsStore() {
    m_write.reset();
    m_remove.reset();
    {
        auto db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::unique_ptr<SettingsStore> SettingsStore::open(const QString& file) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw StorageError(("cannot create the folder of " + file).toStdString());
    // Declared before the handle below: if a later step throws, the handle is destroyed first and
    // the store's destructor can then remove the connection.
    std::unique_ptr<SettingsStore> store(new SettingsStore(file, nextConnectionName()));
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), store->m_connection);
    db.setDatabaseName(file);
    if (!db.open())
        fail(QStringLiteral("cannot open ") + file, db.lastError());
    store->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // In WAL mode a commit is atomic and survives a crash of the app once written; only a power cut
    // can take back the last commits, never half of one. Syncing every commit would double the cost
    // of writing the selection.
    store->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The selection is rewritten at every tap: letting the log grow to 32 MB before it is copied back
    // copies each of its pages once for many writes.
    store->exec(QStringLiteral("PRAGMA wal_autocheckpoint=8192"));
    // The value column has no declared type, so SQLite keeps bytes as bytes and integers as
    // integers; NOT NULL is why an empty text must be bound as an empty, non-null array.
    store->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                               "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)"));
    store->load();
    return store;
}

void SettingsStore::exec(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(sql))
        fail(sql, query.lastError());
}

QSqlQuery& SettingsStore::prepared(std::unique_ptr<QSqlQuery>& statement, const QString& sql) {
    // The statement is stored only once it has been prepared, so after a failure the next call
    // tries again.
    if (!statement) {
        auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        if (!query->prepare(sql))
            fail(QStringLiteral("cannot prepare ") + sql, query->lastError());
        statement = std::move(query);
    }
    return *statement;
}

QSqlQuery& SettingsStore::writeStatement() {
    return prepared(m_write, QStringLiteral("INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?, ?, ?)"));
}

QSqlQuery& SettingsStore::removeStatement() {
    return prepared(m_remove, QStringLiteral("DELETE FROM settings WHERE key = ?"));
}

// Fills the hash from the table without announcing anything. A row of an unknown kind, or a list
// that does not decode, is skipped: it reads as absent but stays in the file until its key is
// written or removed.
void SettingsStore::load() {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Rows are read once in order, so Qt need not cache them.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, kind, value FROM settings")))
        fail(QStringLiteral("cannot read ") + m_file, query.lastError());
    while (query.next()) {
        const QString key = query.value(0).toString();
        const QVariant value = query.value(2);
        switch (query.value(1).toInt()) {
        case kText:
            m_values.insert(key, value.toByteArray());
            break;
        case kInteger:
            m_values.insert(key, value.toLongLong());
            break;
        case kBoolean:
            m_values.insert(key, value.toLongLong() != 0);
            break;
        case kTextList:
            if (auto list = decodeList(value.toByteArray()))
                m_values.insert(key, *list);
            break;
        default:
            break;
        }
    }
}

// Converts from UTF-8 at each call; utf8Text() spares large texts that work.
std::optional<QString> SettingsStore::text(const QString& key) const {
    if (auto bytes = utf8Text(key))
        return QString::fromUtf8(*bytes);
    return std::nullopt;
}

// Visits every key, so its cost grows with the whole store and not with the number of matches.
QStringList SettingsStore::keysStartingWith(const QString& prefix) const {
    QStringList keys;
    for (auto entry = m_values.cbegin(); entry != m_values.cend(); ++entry)
        if (entry.key().startsWith(prefix))
            keys.append(entry.key());
    return keys;
}

// A key holding another kind gives none, as an absent key does; the other typed readers keep the
// same rule, so a mismatch never throws.
std::optional<QByteArray> SettingsStore::utf8Text(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || !std::holds_alternative<QByteArray>(*found))
        return std::nullopt;
    return std::get<QByteArray>(*found);
}

std::optional<qint64> SettingsStore::integer(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || !std::holds_alternative<qint64>(*found))
        return std::nullopt;
    return std::get<qint64>(*found);
}

std::optional<bool> SettingsStore::boolean(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || !std::holds_alternative<bool>(*found))
        return std::nullopt;
    return std::get<bool>(*found);
}

std::optional<QStringList> SettingsStore::textList(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || !std::holds_alternative<QStringList>(*found))
        return std::nullopt;
    return std::get<QStringList>(*found);
}

void SettingsStore::set(const QString& key, const SettingValue& value) {
    std::visit(
        [&](const auto& v) {
            // The hash has no QString form, so a text is turned into UTF-8 here; the other kinds
            // pass unchanged.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                write(key, v.toUtf8());
            else
                write(key, v);
        },
        value);
}

void SettingsStore::setUtf8Text(const QString& key, const QByteArray& utf8) {
    write(key, utf8);
}

// Replaces the whole row, kind included, so a key may change kind: after an integer is written
// over a text, text() gives none.
void SettingsStore::write(const QString& key, Stored value) {
    QSqlQuery& query = writeStatement();
    query.bindValue(0, key);
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QByteArray>) {
                query.bindValue(1, int(kText));
                // Bound as bytes, SQLite keeps them without converting; an empty text must not be NULL.
                query.bindValue(2, v.isNull() ? QByteArray("") : v);
            } else if constexpr (std::is_same_v<V, qint64>) {
                query.bindValue(1, int(kInteger));
                query.bindValue(2, v);
            } else if constexpr (std::is_same_v<V, bool>) {
                query.bindValue(1, int(kBoolean));
                query.bindValue(2, v ? 1 : 0);
            } else {
                query.bindValue(1, int(kTextList));
                query.bindValue(2, encodeList(v));
            }
        },
        value);
    const bool written = query.exec();
    // Resets the statement before the outcome is checked, so that it is ready for its next use on
    // failure too.
    query.finish();
    if (!written)
        fail(QStringLiteral("cannot write ") + key, query.lastError());
    m_values.insert(key, std::move(value));
    announce(key);
}

// Deleting a key that has no row still succeeds, and is announced like any other removal.
void SettingsStore::remove(const QString& key) {
    QSqlQuery& query = removeStatement();
    query.bindValue(0, key);
    const bool removed = query.exec();
    query.finish();
    if (!removed)
        fail(QStringLiteral("cannot remove ") + key, query.lastError());
    m_values.remove(key);
    announce(key);
}

// Changes apply in list order, so for a key listed twice the last one wins and the key is
// announced twice. The hash is untouched until the commit succeeds.
void SettingsStore::writeTexts(const QList<TextChange>& changes) {
    // Both statements are prepared before the transaction starts, so a failure to prepare cannot
    // throw with one left open.
    QSqlQuery& write = writeStatement();
    QSqlQuery& remove = removeStatement();
    auto db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        fail(QStringLiteral("cannot start a transaction"), db.lastError());
    for (const TextChange& change : changes) {
        QSqlQuery& query = change.utf8 ? write : remove;
        query.bindValue(0, change.key);
        if (change.utf8) {
            query.bindValue(1, int(kText));
            query.bindValue(2, change.utf8->isNull() ? QByteArray("") : *change.utf8);
        }
        const bool done = query.exec();
        query.finish();
        if (!done) {
            // The error is copied first, because the rollback is a further database operation that
            // may replace it.
            const QSqlError error = query.lastError();
            db.rollback();
            fail(QStringLiteral("cannot write ") + change.key, error);
        }
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(QStringLiteral("cannot commit"), error);
    }
    for (const TextChange& change : changes) {
        if (change.utf8)
            m_values.insert(change.key, *change.utf8);
        else
            m_values.remove(change.key);
    }
    // A separate pass, so that a listener called for the first key already sees the values of the
    // whole batch.
    for (const TextChange& change : changes)
        announce(change.key);
}

void SettingsStore::announce(const QString& key) const {
    if (m_onChange)
        m_onChange(key);
}
