/*
 * Runs each secret operation as one QtKeychain job and awaits its end through runJob, which also
 * settles who frees the job. Read, write and remove differ in how they judge the answer: a missing
 * entry is a valid answer for a read and a success for a remove, but a write needs NoError.
 */
#include "core/platform/keychain_secret_store.h"

#include "base/async/signal_within.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroTask>

#include <chrono>

namespace {

constexpr std::chrono::seconds kAnswerTimeout{10};

// Starts the job and waits for its end without blocking: its error, or none when no answer came in
// time. After an answer the caller owns the job; after none the job frees itself whenever it ends.
QCoro::Task<std::optional<QKeychain::Error>> runJob(QKeychain::Job* job) {
    // A job that deleted itself on finishing would leave the caller reading its error and text
    // from freed memory.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    SignalWithin finishing(job, &QKeychain::Job::finished, kAnswerTimeout);
    const bool finished = co_await finishing;
    if (!finished) {
        // From here the caller must not touch the job; an empty result tells it so.
        job->setAutoDelete(true);
        co_return std::nullopt;
    }
    co_return job->error();
}

// A missing entry still proves that the store answered, unlike a timeout or any other error.
bool reached(const std::optional<QKeychain::Error>& error) {
    return error && (*error == QKeychain::NoError || *error == QKeychain::EntryNotFound);
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<SecretStore::Read> KeychainSecretStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    auto running = runJob(job);
    const auto error = co_await std::move(running);
    if (!error)
        co_return Read{};
    // With EntryNotFound the store counts as reached but the value stays empty, which keeps "no
    // such secret" apart from "no store".
    Read result{reached(error), std::nullopt};
    if (*error == QKeychain::NoError)
        result.value = job->textData();
    job->deleteLater();
    co_return result;
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    auto running = runJob(job);
    const auto error = co_await std::move(running);
    if (error)
        job->deleteLater();
    // An empty optional compares unequal to NoError, so a timeout reports false.
    co_return error == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    auto running = runJob(job);
    const auto error = co_await std::move(running);
    if (error)
        job->deleteLater();
    co_return reached(error);
}
