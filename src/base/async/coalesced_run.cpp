/*
 * Keeps the run state in a block shared by the owner and the running loop, so the loop can finish
 * after the owner is gone.
 */
#include "base/async/coalesced_run.h"

#include "base/async/start_detached.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"

CoalescedRun::CoalescedRun(Work work) : m_shared(std::make_shared<Shared>(Shared{.work = std::move(work)})) {}

CoalescedRun::~CoalescedRun() {
    m_shared->work = nullptr;
    m_shared->queued = false;
}

void CoalescedRun::request() {
    if (!m_shared->work)
        return;
    if (m_shared->running) {
        m_shared->queued = true;
        return;
    }
    // Set before the start because the task runs at once up to its first suspension; a request
    // made in there must queue.
    m_shared->running = true;
    startDetached(runWhileQueued(m_shared));
}

QCoro::Task<> CoalescedRun::runWhileQueued(std::shared_ptr<Shared> shared) {
    do {
        // Cleared before the run, so a request made during it survives to the loop's check.
        shared->queued = false;
        try {
            auto run = shared->work();
            co_await std::move(run);
        } catch (...) {
            logFailure(lcBase, QStringLiteral("A coalesced run failed"), std::current_exception());
        }
    } while (shared->queued && shared->work);
    shared->running = false;
}
