/*
 * Moves time by hand for code that sleeps or sets timers. Sleeps become suspended coroutines and
 * timers become entries in a second list, and set() compares both with the new moment. Whatever is
 * due is posted to the event loop rather than run inside set(), so a test has to let the loop turn
 * before it sees the effect.
 */
#include "support/manual_clock.h"

#include "base/async/clock_provider.h"

#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zanthor::test {

// Suspends until the clock reaches the deadline; fails when the clock goes first.
struct ManualClock::Wait {
    ManualClock& clock;
    DateTime deadline;
    bool stopped = false;

    bool await_ready() const noexcept { return clock.m_moment >= deadline; }
    void await_suspend(std::coroutine_handle<> handle) { clock.m_waiters.push_back({deadline, handle, this}); }
    void await_resume() const {
        if (stopped)
            throw std::runtime_error("the clock stopped");
    }
};

ManualClock::~ManualClock() {
    // The list is taken out first because a resumed coroutine runs at once and may reach the clock
    // again.
    for (const Waiter& waiter : std::exchange(m_waiters, {})) {
        waiter.wait->stopped = true;
        waiter.handle.resume();
    }
}

QCoro::Task<> ManualClock::sleepFor(std::chrono::milliseconds duration) {
    co_await Wait{*this, m_moment.addMicroseconds(qint64(duration.count()) * 1000)};
}

void ManualClock::every(std::chrono::milliseconds period, QObject* owner, std::function<void()> tick) {
    const qint64 micros = qint64(period.count()) * 1000;
    m_repeats.push_back({m_moment.addMicroseconds(micros), micros, owner, std::move(tick)});
}

void ManualClock::after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fn) {
    m_repeats.push_back({m_moment.addMicroseconds(qint64(delay.count()) * 1000), 0, owner, std::move(fn)});
}

void ManualClock::set(DateTime moment) {
    m_moment = moment;
    std::erase_if(m_repeats, [](const Repeat& repeat) { return !repeat.owner; });
    for (Repeat& repeat : m_repeats) {
        if (repeat.periodMicros == 0) {
            // Taking the tick out leaves it empty, which marks the call as spent for the erase
            // below.
            if (repeat.next <= m_moment)
                QTimer::singleShot(0, repeat.owner, std::exchange(repeat.tick, nullptr));
            continue;
        }
        // With a period of 1 s and the next tick at 1 s, a move to 3.5 s posts three ticks and
        // leaves the next at 4 s.
        for (; repeat.next <= m_moment; repeat.next = repeat.next.addMicroseconds(repeat.periodMicros))
            QTimer::singleShot(0, repeat.owner, repeat.tick);
    }
    std::erase_if(m_repeats, [](const Repeat& repeat) { return !repeat.tick; });
    // Waits not yet due stay in front; the due ones follow in the order they began and are posted
    // in that order.
    const auto due = std::stable_partition(m_waiters.begin(), m_waiters.end(),
                                           [&](const Waiter& waiter) { return m_moment < waiter.deadline; });
    for (auto it = due; it != m_waiters.end(); ++it)
        QTimer::singleShot(0, [handle = it->handle] { handle.resume(); });
    m_waiters.erase(due, m_waiters.end());
}

ProviderOverride clockAt(const std::shared_ptr<ManualClock>& clock) {
    return override(clockProvider, [clock](Ref&) { return std::shared_ptr<Clock>(clock); });
}

} // namespace zanthor::test
