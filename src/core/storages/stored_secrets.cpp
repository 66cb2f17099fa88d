/*
 * Keeps secrets in m_values for reading and mirrors them to the credential store as "epoch:value"
 * texts. open fills the memory from entries of the current epoch, value answers from memory, and
 * put changes memory first and the store second. The first call that misses the store sets
 * m_inMemoryOnly, which is never reset; retireEpoch then cuts the old entries off by changing the
 * epoch in the settings file.
 */
#include "core/storages/stored_secrets.h"

#include "base/async/start_detached.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"

#include <QRandomGenerator>

namespace {

constexpr QChar kEpochSeparator = u':';

// Four 32-bit words are 16 bytes, so an epoch is 32 hex digits. Hex holds no ':', which lets
// untied take the first separator as the end of the epoch.
QString newEpoch() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

// Holds the store until its answer, whatever becomes of the secrets that asked.
QCoro::Task<void> clearEntry(std::shared_ptr<SecretStore> store, QString key) {
    auto removing = store->remove(key);
    co_await std::move(removing);
}

} // namespace

StoredSecrets::StoredSecrets(std::shared_ptr<SettingsStore> prefs, std::shared_ptr<SecretStore> store,
                             QList<SecretSetting> secrets)
    : m_prefs(std::move(prefs)), m_store(std::move(store)), m_secrets(std::move(secrets)) {}

QCoro::Task<std::shared_ptr<StoredSecrets>> StoredSecrets::open(std::shared_ptr<SettingsStore> prefs,
                                                                std::shared_ptr<SecretStore> store,
                                                                QList<SecretSetting> secrets) {
    std::shared_ptr<StoredSecrets> self(new StoredSecrets(std::move(prefs), std::move(store), std::move(secrets)));
    self->m_epoch = self->m_prefs->get(settings::secretEpoch);
    // A file without an epoch gets one before the first read, so entries left under these keys by
    // an earlier file fail untied and count as stale.
    if (self->m_epoch.isEmpty()) {
        self->m_epoch = newEpoch();
        self->m_prefs->set(settings::secretEpoch, self->m_epoch);
    }
    QList<QString> stale;
    for (const SecretSetting& secret : self->m_secrets) {
        auto reading = self->m_store->read(secret.key);
        const SecretStore::Read read = co_await std::move(reading);
        if (!read.reached) {
            // Nothing has changed since the credential store was last reached: its entries stay good
            // until the run's first change.
            self->m_inMemoryOnly = true;
            // Values read before this point stay usable. Stale entries found so far are not
            // removed, but they still carry a foreign epoch.
            co_return self;
        }
        if (!read.value)
            continue;
        if (auto value = self->untied(*read.value))
            self->m_values.insert(secret.key, *value);
        else
            stale.append(secret.key);
    }
    for (const QString& key : stale) {
        auto removing = self->m_store->remove(key);
        if (!co_await std::move(removing)) {
            self->fallBack();
            break;
        }
    }
    co_return self;
}

std::optional<QString> StoredSecrets::value(const SecretSetting& secret) const {
    const auto found = m_values.constFind(secret.key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

QCoro::Task<void> StoredSecrets::put(SecretSetting secret, std::optional<QString> value) {
    if (value)
        m_values.insert(secret.key, *value);
    else
        m_values.remove(secret.key);
    if (m_inMemoryOnly) {
        if (!m_epochRetired)
            retireEpoch();
        co_return;
    }
    // tied runs before the wait, with the epoch of that moment. If another put retires the epoch
    // meanwhile, this entry arrives already stale.
    auto storing = value ? m_store->write(secret.key, tied(*value)) : m_store->remove(secret.key);
    const bool reached = co_await std::move(storing);
    // The flag is tested again because another put may have fallen back during the wait; a second
    // fallback would change the epoch and clear the entries once more.
    if (!reached && !m_inMemoryOnly)
        fallBack();
}

void StoredSecrets::fallBack() {
    // Set before retireEpoch, which fails when the epoch cannot be stored: the next put then takes
    // the memory branch and retries.
    m_inMemoryOnly = true;
    retireEpoch();
}

void StoredSecrets::retireEpoch() {
    for (const SecretSetting& secret : m_secrets)
        startDetached(clearEntry(m_store, secret.key));
    m_epoch = newEpoch();
    m_prefs->set(settings::secretEpoch, m_epoch);
    // Only once stored: a change after a failed write tries again.
    m_epochRetired = true;
}

QString StoredSecrets::tied(const QString& value) const {
    return m_epoch + kEpochSeparator + value;
}

std::optional<QString> StoredSecrets::untied(const QString& entry) const {
    const qsizetype separator = entry.indexOf(kEpochSeparator);
    if (separator < 0 || QStringView(entry).left(separator) != m_epoch)
        return std::nullopt;
    // Cuts at the first separator, so a value may itself contain ':'. With epoch "ab12", the entry
    // "ab12:x:y" gives "x:y".
    return entry.mid(separator + 1);
}
