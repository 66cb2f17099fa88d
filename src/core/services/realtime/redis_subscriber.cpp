#include "core/services/realtime/redis_subscriber.h"

#include <QSocketNotifier>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

// Drives a hiredis context from the Qt event loop with two socket notifiers.
class RedisEventAdapter {
public:
    explicit RedisEventAdapter(redisAsyncContext* context) : m_context(context) {
        const int fd = context->c.fd;
        m_read = new QSocketNotifier(fd, QSocketNotifier::Read);
        m_write = new QSocketNotifier(fd, QSocketNotifier::Write);
        m_read->setEnabled(false);
        m_write->setEnabled(false);
        QObject::connect(m_read, &QSocketNotifier::activated, [this] {
            if (m_context)
                redisAsyncHandleRead(m_context);
        });
        QObject::connect(m_write, &QSocketNotifier::activated, [this] {
            if (m_context)
                redisAsyncHandleWrite(m_context);
        });
        context->ev.data = this;
        context->ev.addRead = [](void* self) {
            static_cast<RedisEventAdapter*>(self)->m_read->setEnabled(true);
        };
        context->ev.delRead = [](void* self) {
            static_cast<RedisEventAdapter*>(self)->m_read->setEnabled(false);
        };
        context->ev.addWrite = [](void* self) {
            static_cast<RedisEventAdapter*>(self)->m_write->setEnabled(true);
        };
        context->ev.delWrite = [](void* self) {
            static_cast<RedisEventAdapter*>(self)->m_write->setEnabled(false);
        };
        context->ev.cleanup = [](void* self) {
            static_cast<RedisEventAdapter*>(self)->cleanup();
        };
    }

private:
    // Called by hiredis when it frees the context, possibly from inside a notifier's handler.
    void cleanup() {
        m_context = nullptr;
        m_read->setEnabled(false);
        m_write->setEnabled(false);
        m_read->deleteLater();
        m_write->deleteLater();
        delete this;
    }

    redisAsyncContext* m_context;
    QSocketNotifier* m_read;
    QSocketNotifier* m_write;
};

namespace {

QVariant replyToVariant(const redisReply* reply) {
    switch (reply->type) {
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
        return QByteArray(reply->str, int(reply->len));
    case REDIS_REPLY_INTEGER:
        return qint64(reply->integer);
    case REDIS_REPLY_ARRAY: {
        QVariantList list;
        for (size_t i = 0; i < reply->elements; ++i)
            list << replyToVariant(reply->element[i]);
        return list;
    }
    default:
        return {};
    }
}

RedisSubscriber* ownerOf(const redisAsyncContext* context) {
    return static_cast<RedisSubscriber*>(context->data);
}

} // namespace

RedisSubscriber::RedisSubscriber(QObject* parent) : QObject(parent) {}

RedisSubscriber::~RedisSubscriber() {
    release({}, false);
}

QCoro::Task<bool> RedisSubscriber::open(QString host, quint16 port, std::chrono::milliseconds timeout) {
    release({}, false);
    redisAsyncContext* context = redisAsyncConnect(host.toUtf8().constData(), port);
    if (!context)
        co_return false;
    if (context->err) {
        redisAsyncFree(context);
        co_return false;
    }
    m_context = context;
    context->data = this;
    new RedisEventAdapter(context);
    redisAsyncSetConnectCallback(context, &RedisSubscriber::onConnect);
    redisAsyncSetDisconnectCallback(context, &RedisSubscriber::onDisconnect);

    QPointer<RedisSubscriber> self(this);
    const auto result = co_await qCoro(this, &RedisSubscriber::connectFinished, timeout);
    if (!self)
        co_return false;
    if (!result || !*result) {
        release({}, false);
        co_return false;
    }
    redisEnableKeepAlive(&m_context->c);
    co_return true;
}

bool RedisSubscriber::subscribe(const QStringList& channels) {
    if (!isOpen())
        return false;
    QList<QByteArray> words{QByteArrayLiteral("SUBSCRIBE")};
    for (const QString& channel : channels)
        words << channel.toUtf8();
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const QByteArray& word : words) {
        argv.push_back(word.constData());
        lengths.push_back(size_t(word.size()));
    }
    return redisAsyncCommandArgv(m_context, &RedisSubscriber::onReply, nullptr, int(argv.size()), argv.data(),
                                 lengths.data()) == REDIS_OK;
}

void RedisSubscriber::close() {
    release({}, false);
}

void RedisSubscriber::release(const QString& reason, bool notify) {
    redisAsyncContext* context = m_context;
    m_context = nullptr;
    m_connected = false;
    if (context) {
        context->data = nullptr;
        redisAsyncFree(context);
    }
    if (notify)
        Q_EMIT failed(reason);
}

void RedisSubscriber::onConnect(const redisAsyncContext* context, int status) {
    RedisSubscriber* self = ownerOf(context);
    if (!self)
        return;
    if (status != REDIS_OK) {
        // hiredis frees the context after this callback.
        self->m_context = nullptr;
        Q_EMIT self->connectFinished(false);
        return;
    }
    self->m_connected = true;
    Q_EMIT self->connectFinished(true);
}

void RedisSubscriber::onDisconnect(const redisAsyncContext* context, int status) {
    RedisSubscriber* self = ownerOf(context);
    if (!self)
        return;
    // hiredis frees the context after this callback.
    self->m_context = nullptr;
    self->m_connected = false;
    const QString reason = status == REDIS_OK ? QStringLiteral("connection closed")
                                              : QString::fromUtf8(context->errstr ? context->errstr : "error");
    QTimer::singleShot(0, self, [self, reason] { Q_EMIT self->failed(reason); });
}

void RedisSubscriber::onReply(redisAsyncContext* context, void* reply, void*) {
    RedisSubscriber* self = ownerOf(context);
    if (!self || !reply)
        return;
    const QVariant item = replyToVariant(static_cast<redisReply*>(reply));
    if (item.typeId() == QMetaType::QVariantList)
        Q_EMIT self->itemReceived(item.toList());
}
