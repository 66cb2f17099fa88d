#include "redis_publisher.h"

#include <hiredis/hiredis.h>

#include <QDebug>

namespace demo {

RedisPublisher::RedisPublisher(quint16 port) : port_(port) {}

RedisPublisher::~RedisPublisher() {
    if (context_)
        redisFree(context_);
}

bool RedisPublisher::publish(const QString& channel, const QByteArray& message) {
    if (!context_) {
        const timeval timeout{2, 0};
        context_ = redisConnectWithTimeout("127.0.0.1", port_, timeout);
        if (!context_ || context_->err) {
            qWarning() << "demo: no Redis on port" << port_;
            if (context_)
                redisFree(context_);
            context_ = nullptr;
            return false;
        }
    }
    const QByteArray name = channel.toUtf8();
    auto* reply = static_cast<redisReply*>(redisCommand(
        context_, "PUBLISH %b %b", name.constData(), size_t(name.size()), message.constData(), size_t(message.size())));
    if (!reply) {
        redisFree(context_);
        context_ = nullptr;
        return false;
    }
    const bool taken = reply->type == REDIS_REPLY_INTEGER;
    freeReplyObject(reply);
    return taken;
}

} // namespace demo
