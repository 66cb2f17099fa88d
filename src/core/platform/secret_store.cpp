#include "core/platform/secret_store.h"

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> MemorySecretStore::write(QString key, QString value) {
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(QString key) {
    m_values.remove(key);
    co_return;
}
