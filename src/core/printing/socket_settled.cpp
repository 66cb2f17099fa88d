/*
 * Suspends a coroutine until a condition on a socket holds or a timer runs out. State changes,
 * written bytes and errors each run the condition again. The first success or the timeout calls
 * finish, which queues the resumption, so the coroutine continues from the event loop and not
 * inside a socket signal.
 */
#include "core/printing/socket_settled.h"

#include <QCoreApplication>
#include <QTimer>

// The timer and the connections of one wait; it ends once, when `done` holds or at the limit.
struct SocketSettled::Wait {
    QTimer timer;
    QList<QMetaObject::Connection> connections;
    std::coroutine_handle<> waiting;
    bool finished = false;

    void finish() {
        // Resuming the same handle twice would be undefined behaviour, so later calls do nothing.
        if (finished)
            return;
        finished = true;
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
        timer.stop();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [resume = waiting] { resume.resume(); }, Qt::QueuedConnection);
    }
};

SocketSettled::SocketSettled(QAbstractSocket& socket, std::function<bool()> done, std::chrono::milliseconds limit)
    : m_socket(&socket), m_done(std::move(done)), m_limit(limit), m_wait(std::make_shared<Wait>()) {}

void SocketSettled::await_suspend(std::coroutine_handle<> waiting) {
    Wait* wait = m_wait.get();
    wait->waiting = waiting;
    wait->timer.setSingleShot(true);
    QObject::connect(&wait->timer, &QTimer::timeout, &wait->timer, [wait] { wait->finish(); });
    // The closure has its own copy of the condition but a plain pointer to the Wait. The timer as
    // context object breaks the connections when the Wait is destroyed.
    const auto check = [wait, done = m_done] {
        if (done())
            wait->finish();
    };
    wait->connections = {QObject::connect(m_socket, &QAbstractSocket::stateChanged, &wait->timer, check),
                         QObject::connect(m_socket, &QAbstractSocket::bytesWritten, &wait->timer, check),
                         QObject::connect(m_socket, &QAbstractSocket::errorOccurred, &wait->timer, check)};
    wait->timer.start(m_limit);
}
