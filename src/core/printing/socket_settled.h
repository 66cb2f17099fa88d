#pragma once

#include <QAbstractSocket>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// Awaits the moment `done` holds for the socket, checked whenever its state changes, it has written bytes
// or it fails, for at most the limit; yields whether it holds. The waiting coroutine resumes from the event
// loop, never inside a signal of the socket, so it may destroy the socket.
class SocketSettled {
public:
    SocketSettled(QAbstractSocket& socket, std::function<bool()> done, std::chrono::milliseconds limit);

    bool await_ready() const { return m_done(); }
    void await_suspend(std::coroutine_handle<> waiting);
    bool await_resume() const { return m_done(); }

private:
    struct Wait;

    QAbstractSocket* m_socket;
    std::function<bool()> m_done;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<Wait> m_wait;
};
