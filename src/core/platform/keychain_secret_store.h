#pragma once

#include "base/config/app_profile.h"
#include "core/platform/secret_store.h"

// Secrets in the OS credential store (Windows Credential Manager, Secret Service, macOS Keychain)
// through QtKeychain, without blocking the UI thread. Nothing is ever written in the clear: without a
// reachable store, operations report so and keep nothing.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = AppProfile::secretService());

    QCoro::Task<Read> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
};
