#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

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
// and is persisted before it returns. A failed write leaves memory and file as they were.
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

    void set(const QString& key, const SettingValue& value);
    void setUtf8Text(const QString& key, const QByteArray& utf8);
    void remove(const QString& key);

private:
    SettingsStore(QString file, QString connection);
    // Texts are kept as UTF-8, the form SQLite stores.
    using Stored = std::variant<QByteArray, qint64, bool, QStringList>;

    void load();
    void exec(const QString& sql);
    void write(const QString& key, Stored value);

    QString m_file;
    QString m_connection;
    QHash<QString, Stored> m_values;
};
