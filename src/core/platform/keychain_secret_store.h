#pragma once

#include "configs/app_profile.h"
#include "core/platform/secret_store.h"

// Secrets in the OS credential store (Windows Credential Manager, Secret Service, macOS Keychain)
// through QtKeychain, without blocking the UI thread. When the store cannot be reached (no back end,
// access refused, no answer in time) this and every later operation of the run use memory; nothing is
// ever written in the clear.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = AppProfile::secretService());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    bool usesMemory() const { return m_useMemory; }

private:
    QString m_service;
    bool m_useMemory = false;
    MemorySecretStore m_memory;
};
