#pragma once

#include <QProcess>

#include <chrono>
#include <coroutine>
#include <memory>

// Awaits the moment a process is no longer running (it ended, was killed or failed to start), for at most
// the limit; yields whether it stopped. The waiting coroutine resumes from the event loop, never inside a
// signal of the process, so it may destroy the process.
class ProcessStopped {
public:
    ProcessStopped(QProcess& process, std::chrono::milliseconds limit);

    bool await_ready() const noexcept { return m_process->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> waiting);
    bool await_resume() const noexcept { return m_process->state() == QProcess::NotRunning; }

private:
    struct Wait;

    QProcess* m_process;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<Wait> m_wait;
};
