#pragma once

#include <QByteArray>
#include <QString>

struct redisContext;

namespace demo {

// Publishes realtime events on the demo's Redis over one blocking connection, opened on first use and
// opened again after a failure. A Redis that cannot be reached drops the event: the demo goes on.
class RedisPublisher {
public:
    explicit RedisPublisher(quint16 port);
    ~RedisPublisher();
    RedisPublisher(const RedisPublisher&) = delete;
    RedisPublisher& operator=(const RedisPublisher&) = delete;

    quint16 port() const { return port_; }
    // True when Redis took the message.
    bool publish(const QString& channel, const QByteArray& message);

private:
    quint16 port_;
    redisContext* context_ = nullptr;
};

} // namespace demo
