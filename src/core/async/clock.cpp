#include "core/async/clock.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <vector>

namespace {

std::optional<DateTime>& fixedMoment() {
    static std::optional<DateTime> moment;
    return moment;
}

struct FixedWaiter {
    DateTime deadline;
    std::coroutine_handle<> handle;
};

std::vector<FixedWaiter>& fixedWaiters() {
    static std::vector<FixedWaiter> waiters;
    return waiters;
}

// Suspends until the fixed clock reaches the deadline.
struct FixedWait {
    DateTime deadline;

    bool await_ready() const noexcept { return !fixedMoment() || *fixedMoment() >= deadline; }
    void await_suspend(std::coroutine_handle<> handle) { fixedWaiters().push_back({deadline, handle}); }
    void await_resume() const noexcept {}
};

// Resumes, on the event loop, the waits that the clock's moment has reached.
void releaseDueWaiters() {
    auto& waiters = fixedWaiters();
    const auto notDue = [](const FixedWaiter& waiter) {
        return fixedMoment() && *fixedMoment() < waiter.deadline;
    };
    const auto due = std::stable_partition(waiters.begin(), waiters.end(), notDue);
    for (auto it = due; it != waiters.end(); ++it)
        QTimer::singleShot(0, [handle = it->handle] { handle.resume(); });
    waiters.erase(due, waiters.end());
}

} // namespace

DateTime Clock::now() {
    if (fixedMoment())
        return *fixedMoment();
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return DateTime::fromMicrosecondsSinceEpoch(micros, false);
}

void Clock::setFixed(std::optional<DateTime> moment) {
    fixedMoment() = moment;
    releaseDueWaiters();
}

void Clock::advance(qint64 microseconds) {
    fixedMoment() = now().addMicroseconds(microseconds);
    releaseDueWaiters();
}

QCoro::Task<> Clock::sleepFor(std::chrono::milliseconds duration) {
    if (!fixedMoment()) {
        co_await QCoro::sleepFor(duration);
        co_return;
    }
    co_await FixedWait{fixedMoment()->addMicroseconds(qint64(duration.count()) * 1000)};
}
