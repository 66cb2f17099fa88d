/*
 * Repeats a read on a timer and passes on only changed results. follow() creates a watch that
 * nobody else owns, starts its timer and the first reload(), and returns a Subscription that can
 * stop it. stop() is also how a failed first read ends the watch, and it frees the object.
 */
#include "core/services/firestore_watch.h"

#include "base/async/start_detached.h"
#include "base/records/json_value.h"

#include <QPointer>

FirestoreWatch::FirestoreWatch(Load load, std::function<void(const Json&)> onSnapshot,
                               std::function<void(std::exception_ptr)> onError, std::chrono::milliseconds interval)
    : m_load(std::move(load)), m_onSnapshot(std::move(onSnapshot)), m_onError(std::move(onError)) {
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { startDetached(reload()); });
}

Subscription FirestoreWatch::follow(Load load, std::function<void(const Json&)> onSnapshot,
                                    std::function<void(std::exception_ptr)> onError,
                                    std::chrono::milliseconds interval) {
    QPointer<FirestoreWatch> watch =
        new FirestoreWatch(std::move(load), std::move(onSnapshot), std::move(onError), interval);
    watch->m_timer.start();
    startDetached(watch->reload());
    return Subscription([watch] {
        if (watch)
            watch->stop();
    });
}

void FirestoreWatch::stop() {
    if (m_stopped)
        return;
    m_stopped = true;
    m_timer.stop();
    // Later, since a callback of this watch may be what stops it.
    deleteLater();
}

QCoro::Task<> FirestoreWatch::reload() {
    // A tick that comes while a read is still running is skipped, so results cannot overtake each
    // other.
    if (m_loading || m_stopped)
        co_return;
    m_loading = true;
    const QPointer<FirestoreWatch> self(this);
    Json result;
    std::exception_ptr failure;
    try {
        auto loading = m_load();
        result = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The watch may have been deleted or stopped during the await; self is tested first because
    // m_stopped is a member.
    if (!self || m_stopped)
        co_return;
    m_loading = false;
    if (failure) {
        if (!m_loaded) {
            // Copied so that the call does not depend on the watch, which stop() has given up.
            const auto onError = m_onError;
            stop();
            if (onError)
                onError(failure);
        }
        co_return;
    }
    if (m_loaded && jsonDeepEquals(result, m_last))
        co_return;
    m_loaded = true;
    m_last = std::move(result);
    m_onSnapshot(m_last);
}
