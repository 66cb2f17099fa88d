#pragma once

#include "core/network/rest_reply.h"

#include <QObject>

// The reply of a change that came after the client's time limit, shared between the client that still listens
// for it and the code that settles the change: pending until it comes, then arrived with its status and body, or
// ended without an answer (the connection failed, or the client stopped listening at its bound).
class LateReply : public QObject {
    Q_OBJECT
public:
    enum class State { pending, arrived, ended };

    State state() const { return m_state; }
    // The reply once arrived.
    const RestReply& reply() const { return m_reply; }

    // The reply came: a pending one becomes arrived and tells it.
    void arrive(RestReply reply);
    // No reply will come: a pending one becomes ended and tells it.
    void end();

Q_SIGNALS:
    // Arrived or ended, once.
    void settled();

private:
    State m_state = State::pending;
    RestReply m_reply;
};
