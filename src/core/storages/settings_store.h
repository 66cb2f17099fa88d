#pragma once

#include "core/storages/setting.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

class QSqlQuery;

// A failure of the settings: the file cannot be opened, a value cannot be persisted, or an operation
// misses the stored entry it works on.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The four kinds of stored value: text, 64-bit integer, boolean, list of texts.
using SettingValue = std::variant<QString, qint64, bool, QStringList>;

// Key-value settings kept in memory over one SQLite table (key, kind, value) in WAL mode.
// Reads come from memory; each write or removal touches only its own row, in one atomic statement,
// and is persisted before it returns. A failed write leaves memory and file as they were. Each
// persisted write or removal is announced with its key.
class SettingsStore {
public:
    // Opens the file (creating it and its folder when needed) and loads every value.
    static std::unique_ptr<SettingsStore> open(const QString& file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString file() const { return m_file; }
    bool contains(const QString& key) const { return m_values.contains(key); }

    // The value of a key, or none when it is absent or of another kind.
    std::optional<QString> text(const QString& key) const;
    // A text as its UTF-8 bytes, as kept: large texts pass without conversion.
    std::optional<QByteArray> utf8Text(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QStringList> textList(const QString& key) const;
    // The keys that begin with the prefix, in no particular order.
    QStringList keysStartingWith(const QString& prefix) const;

    void set(const QString& key, const SettingValue& value);
    void setUtf8Text(const QString& key, const QByteArray& utf8);
    void remove(const QString& key);

    // A text to write as UTF-8, or the key to remove.
    struct TextChange {
        QString key;
        std::optional<QByteArray> utf8;
    };
    // Several texts written and keys removed in one transaction: all of them are persisted or none, and
    // each is announced once all are.
    void writeTexts(const QList<TextChange>& changes);

    // A declared setting: its stored value, or what it reads as while absent or of another kind.
    template <typename T>
    T get(const Setting<T>& setting) const;
    template <typename T>
    void set(const Setting<T>& setting, const StoredKindOf<T>& value) {
        set(setting.key, SettingValue(value));
    }

    // Called with the key of every later persisted write or removal; one listener at a time.
    void onChange(std::function<void(const QString& key)> listener) { m_onChange = std::move(listener); }

private:
    SettingsStore(QString file, QString connection);
    // Texts are kept as UTF-8, the form SQLite stores.
    using Stored = std::variant<QByteArray, qint64, bool, QStringList>;

    void load();
    void exec(const QString& sql);
    // The write and the removal of one row, prepared once.
    QSqlQuery& prepared(std::unique_ptr<QSqlQuery>& statement, const QString& sql);
    QSqlQuery& writeStatement();
    QSqlQuery& removeStatement();
    void write(const QString& key, Stored value);
    void announce(const QString& key) const;

    QString m_file;
    QString m_connection;
    QHash<QString, Stored> m_values;
    std::unique_ptr<QSqlQuery> m_write;
    std::unique_ptr<QSqlQuery> m_remove;
    std::function<void(const QString& key)> m_onChange;
};

template <typename T>
T SettingsStore::get(const Setting<T>& setting) const {
    using Kind = StoredKindOf<T>;
    std::optional<Kind> stored;
    if constexpr (std::is_same_v<Kind, QString>)
        stored = text(setting.key);
    else if constexpr (std::is_same_v<Kind, qint64>)
        stored = integer(setting.key);
    else if constexpr (std::is_same_v<Kind, bool>)
        stored = boolean(setting.key);
    else
        stored = textList(setting.key);
    if constexpr (kIsOptionalSetting<T>)
        return stored;
    else
        return stored ? *std::move(stored) : setting.absent;
}
