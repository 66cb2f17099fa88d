#pragma once

#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings_store.h"
#include "support/deployment_override.h"
#include "support/fake_backend.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <utility>

namespace zanthor::test {

namespace detail {

inline QCoro::Task<void> catching(QCoro::Task<void> task, std::exception_ptr& failure) {
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace detail

// Runs the task to its end and rethrows its failure (QCoro::waitFor would wait forever on one).
inline void wait(QCoro::Task<void> task) {
    std::exception_ptr failure;
    QCoro::waitFor(detail::catching(std::move(task), failure));
    if (failure)
        std::rethrow_exception(failure);
}

// A settings file in a fresh temporary folder; reopen() opens LocalStorage on it with an in-memory secret store.
class TemporarySettings {
public:
    QString file() const { return m_dir.filePath(QStringLiteral("settings.sqlite3")); }
    void reopen() const { wait(LocalStorage::initialize(file(), std::make_shared<MemorySecretStore>())); }
    // Writes one raw setting behind LocalStorage's back and opens it again.
    void store(const QString& key, const SettingValue& value) const {
        SettingsStore::open(file())->set(key, value);
        reopen();
    }
    // Makes every later removal of the key fail, as refuseWritesOf does for writes.
    bool refuseRemovalsOf(const QString& key) const {
        return addTrigger(QStringLiteral("refuse removal ") + key,
                          QStringLiteral("BEFORE DELETE ON settings WHEN OLD.key = '%1'").arg(key));
    }
    // Lets removals of the key go again.
    bool allowRemovalsOf(const QString& key) const {
        return runOnFile(QStringLiteral("allow removal ") + key,
                         QStringLiteral("DROP TRIGGER \"refuse removal %1\"").arg(key));
    }
    // Makes every later write of the key fail, through a trigger of the file; the open store notices it at
    // its next write of that key.
    bool refuseWritesOf(const QString& key) const {
        return addTrigger(QStringLiteral("refuse ") + key,
                          QStringLiteral("BEFORE INSERT ON settings WHEN NEW.key = '%1'").arg(key));
    }
    // Lets writes of the key go again.
    bool allowWritesOf(const QString& key) const {
        return runOnFile(QStringLiteral("allow ") + key, QStringLiteral("DROP TRIGGER \"refuse %1\"").arg(key));
    }

private:
    bool addTrigger(const QString& name, const QString& when) const {
        return runOnFile(
            name, QStringLiteral("CREATE TRIGGER \"%1\" %2 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(name, when));
    }

    bool runOnFile(const QString& name, const QString& statement) const {
        const QString connection = QStringLiteral("trigger-") + name;
        bool done = false;
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(file());
            QSqlQuery query(db);
            done = db.open() && query.exec(statement);
        }
        QSqlDatabase::removeDatabase(connection);
        return done;
    }

    QTemporaryDir m_dir;
};

// The maker's static JSON host served by a fake back end, over fresh settings. A container takes it as its
// host through deploymentOverride().
class StaticJsonHost {
public:
    StaticJsonHost() { settings.reopen(); }
    StaticJsonHost(const StaticJsonHost&) = delete;
    StaticJsonHost& operator=(const StaticJsonHost&) = delete;

    // Deployment settings whose static host is the fake back end.
    ProviderOverride deploymentOverride() const {
        DeploymentSettings deployment;
        deployment.staticJsonHost = backend.baseUrl();
        return zanthor::test::deploymentOverride(deployment);
    }

    TemporarySettings settings;
    FakeBackend backend;
};

namespace detail {

// Awaits the call and keeps its end.
template <typename T>
QCoro::Task<> settleInto(QCoro::Task<T> call, std::shared_ptr<Settled<T>> into) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            into->value.emplace();
        } else {
            into->value = co_await std::move(call);
        }
    } catch (...) {
        into->failure = std::current_exception();
    }
    into->done = true;
}

} // namespace detail

// Runs a call on the event loop until it ends, at most timeoutMs; each time something waits on the clock, the
// clock moves `step` on.
template <typename T>
Settled<T> settleMovingClock(QCoro::Task<T> task, ManualClock& clock, std::chrono::milliseconds step,
                             int timeoutMs = 10000) {
    auto settled = std::make_shared<Settled<T>>();
    auto running = detail::settleInto(std::move(task), settled);
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if (clock.hasWaits())
                clock.advance(std::chrono::microseconds(step).count());
            return settled->done;
        },
        timeoutMs));
    return *settled;
}

// As settleMovingClock, the clock moved no more often (at least `pause` of real time between two moves), but the
// events of the network are handled as they come, not once per pause: a call that makes many requests ends in the
// time its requests take.
template <typename T>
Settled<T> settleMovingClockPromptly(QCoro::Task<T> task, ManualClock& clock, std::chrono::milliseconds step,
                                     int timeoutMs = 10000,
                                     std::chrono::milliseconds pause = std::chrono::milliseconds(10)) {
    auto settled = std::make_shared<Settled<T>>();
    auto running = detail::settleInto(std::move(task), settled);
    // Wakes the loop while nothing else comes, to look at the clock and the deadline.
    QTimer wake;
    wake.start(std::chrono::milliseconds(1));
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer sinceMove;
    bool moved = false;
    while (!settled->done && !deadline.hasExpired()) {
        if (clock.hasWaits() && (!moved || std::chrono::milliseconds(sinceMove.elapsed()) >= pause)) {
            clock.advance(std::chrono::microseconds(step).count());
            sinceMove.start();
            moved = true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return *settled;
}

} // namespace zanthor::test
