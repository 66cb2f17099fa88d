#pragma once

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The OS credential store, for the few values that must never reach a plain file. Every operation tells
// whether it reached the store; one that did not (no back end, access refused, no answer in time) may
// still take effect later. Operations never throw.
class SecretStore {
public:
    struct Read {
        bool reached = false;
        std::optional<QString> value;
    };

    virtual ~SecretStore() = default;
    virtual QCoro::Task<Read> read(QString key) = 0;
    // Whether the store took the value.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // Whether the store has no entry for the key any more.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// Secrets kept in memory, always reached: the credential store of tests.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<Read> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
