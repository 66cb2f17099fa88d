#pragma once

#include "base/async/clock.h"
#include "base/state/provider_container.h"

#include <QPointer>

#include <coroutine>
#include <memory>
#include <vector>

namespace zanthor::test {

// A clock that stands still until the test moves it. A wait on it ends once the clock reaches the wait's end;
// waits still pending when the clock goes end at once with an error, so that nothing stays suspended. A
// periodic tick runs once for each period that a move passes, while its owner lives; a delayed call runs once
// the clock passes its delay, if its owner lives.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime moment) : m_moment(moment) {}
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    using Clock::sleepFor;

    DateTime now() const override { return m_moment; }
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override;
    void every(std::chrono::milliseconds period, QObject* owner, std::function<void()> tick) override;
    void after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fn) override;

    // Sets the time and ends every wait that it has reached.
    void set(DateTime moment);
    void advance(qint64 microseconds) { set(m_moment.addMicroseconds(microseconds)); }
    // Whether something waits on the clock.
    bool hasWaits() const { return !m_waiters.empty(); }

private:
    struct Wait;
    struct Waiter {
        DateTime deadline;
        std::coroutine_handle<> handle;
        Wait* wait;
    };
    // A delayed call is a repeat whose period is zero.
    struct Repeat {
        DateTime next;
        qint64 periodMicros;
        QPointer<QObject> owner;
        std::function<void()> tick;
    };

    DateTime m_moment;
    std::vector<Waiter> m_waiters;
    std::vector<Repeat> m_repeats;
};

// Hands the clock to a container's screens.
ProviderOverride clockAt(const std::shared_ptr<ManualClock>& clock);

} // namespace zanthor::test
