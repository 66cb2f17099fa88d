/*
 * Suspends a coroutine until a process reaches NotRunning or a timer runs out, whichever comes
 * first. Both signals lead to finish, which silences the two sources and queues the resumption on
 * the application's event loop. The result is read from the process state after resuming, not from
 * which signal fired.
 */
#include "core/platform/process_stopped.h"

#include <QCoreApplication>
#include <QTimer>

// The timer and the connection of one wait; it ends once, at the stop or at the limit.
struct ProcessStopped::Wait {
    QTimer timer;
    QMetaObject::Connection stateChange;
    std::coroutine_handle<> waiting;

    void finish() {
        QObject::disconnect(stateChange);
        timer.stop();
        // The call holds a copy of the handle, not the Wait, which the resumed coroutine may
        // destroy.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [resume = waiting] { resume.resume(); }, Qt::QueuedConnection);
    }
};

ProcessStopped::ProcessStopped(QProcess& process, std::chrono::milliseconds limit)
    : m_process(&process), m_limit(limit), m_wait(std::make_shared<Wait>()) {}

void ProcessStopped::await_suspend(std::coroutine_handle<> waiting) {
    Wait* wait = m_wait.get();
    wait->waiting = waiting;
    wait->timer.setSingleShot(true);
    QObject::connect(&wait->timer, &QTimer::timeout, &wait->timer, [wait] { wait->finish(); });
    wait->stateChange =
        QObject::connect(m_process, &QProcess::stateChanged, &wait->timer, [wait](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                wait->finish();
        });
    wait->timer.start(m_limit);
}
