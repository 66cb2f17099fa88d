#pragma once

#include "core/async/clock.h"
#include "core/state/provider_container.h"

#include <coroutine>
#include <memory>
#include <vector>

namespace zanthor::test {

// A clock that stands still until the test moves it. A wait on it ends once the clock reaches the wait's end;
// waits still pending when the clock goes never resume.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime moment) : m_moment(moment) {}

    DateTime now() const override { return m_moment; }
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override;

    // Sets the time and ends every wait that it has reached.
    void set(DateTime moment);
    void advance(qint64 microseconds) { set(m_moment.addMicroseconds(microseconds)); }

private:
    struct Waiter {
        DateTime deadline;
        std::coroutine_handle<> handle;
    };
    struct Wait;

    DateTime m_moment;
    std::vector<Waiter> m_waiters;
};

// Hands the clock to a container's screens.
ProviderOverride clockAt(const std::shared_ptr<ManualClock>& clock);

} // namespace zanthor::test
