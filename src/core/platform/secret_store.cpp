/*
 * Serves the store from a hash, without suspending.
 */
#include "core/platform/secret_store.h"

QCoro::Task<SecretStore::Read> MemorySecretStore::read(QString key) {
    const auto found = m_values.constFind(key);
    // A missing key still counts as reached, so callers can tell it from a store that did not
    // answer.
    if (found == m_values.cend())
        co_return Read{true, std::nullopt};
    co_return Read{true, *found};
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value) {
    m_values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key) {
    m_values.remove(key);
    co_return true;
}
