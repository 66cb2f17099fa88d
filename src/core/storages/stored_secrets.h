#pragma once

#include "core/platform/secret_store.h"
#include "core/storages/setting.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SettingsStore;

// The secrets of one settings file: read from the OS credential store when opened, then kept in memory
// so that reads never wait. Each entry of the credential store carries the epoch that the settings file
// keeps (settings::secretEpoch); an entry of another epoch is stale, never read, and cleared.
// After one call that does not reach the credential store, the secrets of the run live in memory only.
// Once memory differs from the store (that call was a write or a removal, or a value changes later), the
// file gets a new epoch, so that nothing the credential store still holds, or takes late, is read at a
// later start, and the store's entries are cleared as far as it can be reached. A run that only failed to
// read leaves the epoch as it was until its first change.
class StoredSecrets {
public:
    // Reads `secrets` of the epoch of `prefs`; gives the file an epoch when it has none.
    static QCoro::Task<std::shared_ptr<StoredSecrets>>
    open(std::shared_ptr<SettingsStore> prefs, std::shared_ptr<SecretStore> store, QList<SecretSetting> secrets);

    std::optional<QString> value(const SecretSetting& secret) const;
    // Keeps the value in memory at once (none removes it); ends when the credential store has it, or
    // when the run has fallen back to memory. Fails only when the new epoch cannot be stored.
    QCoro::Task<void> put(SecretSetting secret, std::optional<QString> value);
    // Whether the run has fallen back to memory.
    bool inMemoryOnly() const { return m_inMemoryOnly; }

private:
    StoredSecrets(std::shared_ptr<SettingsStore> prefs, std::shared_ptr<SecretStore> store,
                  QList<SecretSetting> secrets);

    void fallBack();
    // Gives the file a new epoch and clears the credential store's entries.
    void retireEpoch();
    QString tied(const QString& value) const;
    std::optional<QString> untied(const QString& entry) const;

    std::shared_ptr<SettingsStore> m_prefs;
    std::shared_ptr<SecretStore> m_store;
    QList<SecretSetting> m_secrets;
    QString m_epoch;
    QHash<QString, QString> m_values;
    bool m_inMemoryOnly = false;
    bool m_epochRetired = false;
};
