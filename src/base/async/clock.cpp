/*
 * Implements the system clock on Qt and QCoro timers, and a sleep that ends early when its owner
 * dies. That sleep uses only the virtual after(), so it follows the time of whichever clock it is
 * called on. Its two possible wake-ups share one coroutine handle, and the first to arrive takes
 * it.
 */
#include "base/async/clock.h"

#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <coroutine>
#include <utility>

namespace {

class SystemClock final : public Clock {
public:
    using Clock::sleepFor;

    DateTime now() const override {
        // Wall-clock time, which can jump when the computer's time is set; the timers below do not
        // follow such a jump.
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        return DateTime::fromMicrosecondsSinceEpoch(micros, false);
    }

    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override {
        auto waiting = QCoro::sleepFor(duration);
        co_await std::move(waiting);
    }

    void every(std::chrono::milliseconds period, QObject* owner, std::function<void()> tick) override {
        // As a child of the owner the timer is deleted with it, which ends the ticks.
        auto* timer = new QTimer(owner);
        QObject::connect(timer, &QTimer::timeout, owner, std::move(tick));
        timer->start(period);
    }

    void after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fn) override {
        // With the owner as context, Qt drops the call if the owner dies before the delay ends.
        QTimer::singleShot(delay, owner, std::move(fn));
    }
};

// Resumes its coroutine once: when the clock's delay ends or when the owner goes, whichever comes first.
class OwnedWait {
public:
    OwnedWait(Clock& clock, std::chrono::milliseconds duration, QObject* owner)
        : m_clock(clock), m_duration(duration), m_owner(owner) {}

    // An owner that is already gone means no suspension: the wait ends at once.
    bool await_ready() const noexcept { return !m_owner; }
    void await_suspend(std::coroutine_handle<> handle) {
        auto pending = std::make_shared<Pending>(handle);
        // Runs inside the owner's destructor, when every QPointer to the owner is already null, so
        // the resumed coroutine can tell that it is gone.
        pending->ownerGone = QObject::connect(m_owner, &QObject::destroyed, [pending] { pending->resume(); });
        m_clock.after(m_duration, m_owner, [pending] {
            // Without this each finished wait would leave a connection, and the state it holds, on
            // the owner for the rest of its life.
            QObject::disconnect(pending->ownerGone);
            pending->resume();
        });
    }
    void await_resume() const noexcept {}

private:
    struct Pending {
        explicit Pending(std::coroutine_handle<> waiting) : handle(waiting) {}
        void resume() {
            // The handle is emptied before resuming, so a second wake-up finds null and does
            // nothing.
            if (const auto waiting = std::exchange(handle, nullptr))
                waiting.resume();
        }

        std::coroutine_handle<> handle;
        QMetaObject::Connection ownerGone;
    };

    Clock& m_clock;
    std::chrono::milliseconds m_duration;
    QPointer<QObject> m_owner;
};

} // namespace

QCoro::Task<> Clock::sleepFor(std::chrono::milliseconds duration, QObject* owner) {
    OwnedWait waiting(*this, duration, owner);
    co_await waiting;
}

const std::shared_ptr<Clock>& Clock::system() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
