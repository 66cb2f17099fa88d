/*
 * Settles a late reply once: the first call wins, and state and reply are set before the signal,
 * so slots read final values.
 */
#include "core/network/late_reply.h"

void LateReply::arrive(RestReply reply) {
    if (m_state != State::pending)
        return;
    m_state = State::arrived;
    m_reply = std::move(reply);
    Q_EMIT settled();
}

void LateReply::end() {
    if (m_state != State::pending)
        return;
    m_state = State::ended;
    Q_EMIT settled();
}
