#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// Runs one kind of work at most once at a time. A request while it runs queues one more run after it; more
// requests meanwhile join the queued one. So a burst of requests gives at most two runs, the last of which
// starts after the last request. A failed run is logged. Destroying the owner lets a running run end and
// starts no queued one.
class CoalescedRun {
public:
    // Makes the task of one run; a plain function (not a coroutine lambda) that starts a member coroutine.
    using Work = std::function<QCoro::Task<>()>;

    explicit CoalescedRun(Work work);
    ~CoalescedRun();
    CoalescedRun(const CoalescedRun&) = delete;
    CoalescedRun& operator=(const CoalescedRun&) = delete;

    void request();
    bool isRunning() const { return m_shared->running; }

private:
    struct Shared {
        Work work;
        bool running = false;
        bool queued = false;
    };
    static QCoro::Task<> runWhileQueued(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
};
