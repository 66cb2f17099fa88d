#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

// Awaits the sender's signal for at most `limit`: true when the signal came first. Whichever comes first ends the
// wait, and both connections are gone before the awaiting coroutine runs on, so the other one never resumes it a
// second time. A sender destroyed while waiting never resumes it, as with no signal at all.
template <typename Sender, typename Signal>
class SignalWithin {
public:
    SignalWithin(Sender* sender, Signal signal, std::chrono::milliseconds limit)
        : m_sender(sender), m_signal(signal), m_limit(limit) {}
    // A copy (the compiler may make one to await) takes what to wait for, never a wait under way.
    SignalWithin(const SignalWithin& other) : SignalWithin(other.m_sender.data(), other.m_signal, other.m_limit) {}
    SignalWithin& operator=(const SignalWithin&) = delete;
    ~SignalWithin() {
        QObject::disconnect(m_signalConnection);
        QObject::disconnect(m_timeoutConnection);
        // The timer may be the sender of the call that ended the wait.
        if (m_timer)
            m_timer.release()->deleteLater();
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_signalConnection = QObject::connect(m_sender.data(), m_signal, m_sender.data(),
                                              [this, waiting](auto&&...) { wake(waiting, true); });
        m_timeoutConnection = QObject::connect(m_timer.get(), &QTimer::timeout, m_sender.data(),
                                               [this, waiting] { wake(waiting, false); });
        m_timer->start(m_limit);
    }
    bool await_resume() const noexcept { return m_signalled; }

private:
    void wake(std::coroutine_handle<> waiting, bool signalled) {
        QObject::disconnect(m_signalConnection);
        QObject::disconnect(m_timeoutConnection);
        m_timer->stop();
        m_signalled = signalled;
        waiting.resume();
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_limit;
    std::unique_ptr<QTimer> m_timer;
    QMetaObject::Connection m_signalConnection;
    QMetaObject::Connection m_timeoutConnection;
    bool m_signalled = false;
};
