#pragma once

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The OS credential store, for the few values that must never reach a plain file.
// Operations never fail: a store that cannot be reached keeps its secrets in memory for the run.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Secrets kept in memory only: the fallback without a credential store, and the store of tests.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
