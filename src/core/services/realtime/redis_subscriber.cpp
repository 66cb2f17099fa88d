#include "core/services/realtime/redis_subscriber.h"

#include <QHostInfo>
#include <QSocketNotifier>
#include <QTimer>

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

const QString kLookupFailed = QStringLiteral("Failed host lookup");
const QString kTimedOut = QStringLiteral("Connection timed out");
const QString kClosed = QStringLiteral("Connection closed");
const QString kConnectFailed = QStringLiteral("Connection failed");

RedisSubscriber* ownerOf(const redisAsyncContext* context) {
    return static_cast<RedisSubscriber*>(context->data);
}

} // namespace

// One lookup or connect that open() waits for. It ends exactly once, through finishStep(): with its outcome, at
// the deadline, or when the subscriber is closed or destroyed. The waiting coroutine resumes from the event loop,
// so never inside a hiredis or Qt callback, and also when the subscriber is gone by then.
class RedisSubscriber::Step {
public:
    Step(RedisSubscriber& owner, QDeadlineTimer deadline) : m_owner(owner), m_deadline(deadline) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_waiting = waiting;
        m_owner.m_step = this;
        m_owner.m_stepTimer.start(std::chrono::milliseconds(qMax<qint64>(0, m_deadline.remainingTime())));
    }
    bool await_resume() const noexcept { return m_ok; }

    void finish(bool ok) {
        m_ok = ok;
        QTimer::singleShot(0, [waiting = m_waiting] { waiting.resume(); });
    }

private:
    RedisSubscriber& m_owner;
    QDeadlineTimer m_deadline;
    std::coroutine_handle<> m_waiting;
    bool m_ok = false;
};

RedisSubscriber::RedisSubscriber(QObject* parent) : QObject(parent) {
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        m_lastError = kTimedOut;
        finishStep(false);
    });
}

RedisSubscriber::~RedisSubscriber() {
    abortLookup();
    release({}, false);
    finishStep(false);
}

QCoro::Task<bool> RedisSubscriber::open(QString host, quint16 port, std::chrono::milliseconds timeout) {
    m_opening = true;
    m_lastError.clear();
    const QDeadlineTimer deadline(timeout);
    QPointer<RedisSubscriber> self(this);
    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(host)) {
        addresses = {literal};
    } else {
        auto resolving = resolve(host, deadline);
        addresses = co_await std::move(resolving);
        if (self && addresses.isEmpty() && m_lastError.isEmpty())
            m_lastError = kLookupFailed;
    }
    for (const QHostAddress& address : addresses) {
        if (!self || !m_opening)
            co_return false;
        auto connecting = connectTo(address, port, deadline);
        if (co_await std::move(connecting)) {
            m_opening = false;
            co_return true;
        }
    }
    if (self) {
        m_opening = false;
        if (m_lastError.isEmpty())
            m_lastError = kConnectFailed;
    }
    co_return false;
}

QCoro::Task<QList<QHostAddress>> RedisSubscriber::resolve(QString host, QDeadlineTimer deadline) {
    // hiredis would resolve the name itself, blocking the UI thread for as long as the lookup takes.
    m_resolved.clear();
    m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
        if (info.lookupId() != m_lookupId)
            return;
        m_lookupId = -1;
        if (info.error() == QHostInfo::NoError)
            m_resolved = info.addresses();
        finishStep(true);
    });
    QPointer<RedisSubscriber> self(this);
    Step lookup(*this, deadline);
    const bool finished = co_await lookup;
    if (!self)
        co_return {};
    abortLookup();
    if (!finished)
        co_return {};
    co_return std::exchange(m_resolved, {});
}

QCoro::Task<bool> RedisSubscriber::connectTo(QHostAddress address, quint16 port, QDeadlineTimer deadline) {
    redisAsyncContext* context = redisAsyncConnect(address.toString().toUtf8().constData(), port);
    if (!context)
        co_return false;
    if (context->err) {
        m_lastError = QString::fromUtf8(context->errstr);
        redisAsyncFree(context);
        co_return false;
    }
    m_context = context;
    context->data = this;
    new RedisEventAdapter(context);
    redisAsyncSetConnectCallback(context, &RedisSubscriber::onConnect);
    redisAsyncSetDisconnectCallback(context, &RedisSubscriber::onDisconnect);

    QPointer<RedisSubscriber> self(this);
    Step connecting(*this, deadline);
    const bool finished = co_await connecting;
    if (!self)
        co_return false;
    if (finished && isOpen()) {
        redisEnableKeepAlive(&m_context->c);
        co_return true;
    }
    release({}, false);
    co_return false;
}

QCoro::Task<std::optional<QString>> RedisSubscriber::auth(QString password, std::chrono::milliseconds timeout) {
    const QString notConnected = QStringLiteral("Connection closed");
    if (!isOpen())
        co_return notConnected;
    const QByteArray secret = password.toUtf8();
    const char* argv[] = {"AUTH", secret.constData()};
    const size_t lengths[] = {4, size_t(secret.size())};
    m_authError.reset();
    if (redisAsyncCommandArgv(m_context, &RedisSubscriber::onAuthReply, nullptr, 2, argv, lengths) != REDIS_OK)
        co_return notConnected;
    QPointer<RedisSubscriber> self(this);
    Step answer(*this, QDeadlineTimer(timeout));
    const bool answered = co_await answer;
    if (!self || !isOpen())
        co_return notConnected;
    if (!answered)
        co_return QStringLiteral("Connection timed out");
    co_return std::exchange(m_authError, std::nullopt);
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

QCoro::Task<std::optional<QString>> RedisSubscriber::subscribeConfirmed(QStringList channels,
                                                                        std::chrono::milliseconds timeout) {
    m_lastError.clear();
    m_unconfirmed.clear();
    for (const QString& channel : channels)
        m_unconfirmed.insert(channel.toUtf8());
    if (!subscribe(channels))
        co_return kClosed;
    QPointer<RedisSubscriber> self(this);
    m_confirming = true;
    Step confirmation(*this, QDeadlineTimer(timeout));
    const bool confirmed = co_await confirmation;
    if (!self)
        co_return kClosed;
    m_confirming = false;
    if (confirmed && isOpen())
        co_return std::nullopt;
    co_return m_lastError.isEmpty() ? kClosed : m_lastError;
}

void RedisSubscriber::close() {
    abortLookup();
    release({}, false);
    m_opening = false;
    finishStep(false);
}

void RedisSubscriber::finishStep(bool ok) {
    m_stepTimer.stop();
    if (Step* step = std::exchange(m_step, nullptr))
        step->finish(ok);
}

void RedisSubscriber::abortLookup() {
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(std::exchange(m_lookupId, -1));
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
        self->m_lastError = QString::fromUtf8(context->errstr);
        self->finishStep(false);
        return;
    }
    self->m_connected = true;
    self->finishStep(true);
}

void RedisSubscriber::onDisconnect(const redisAsyncContext* context, int status) {
    RedisSubscriber* self = ownerOf(context);
    if (!self)
        return;
    // hiredis frees the context after this callback.
    self->m_context = nullptr;
    self->m_connected = false;
    QString reason = status == REDIS_OK ? QStringLiteral("connection closed")
                                        : QString::fromUtf8(context->errstr ? context->errstr : "error");
    if (self->m_replyError)
        reason = *std::exchange(self->m_replyError, std::nullopt);
    self->m_lastError = reason;
    self->finishStep(false);
    QTimer::singleShot(0, self, [self, reason] { Q_EMIT self->failed(reason); });
}

void RedisSubscriber::onAuthReply(redisAsyncContext* context, void* reply, void*) {
    RedisSubscriber* self = ownerOf(context);
    if (!self)
        return;
    // No reply: the connection went down before the answer.
    const auto* answer = static_cast<const redisReply*>(reply);
    if (answer && answer->type == REDIS_REPLY_ERROR)
        self->m_authError = QString::fromUtf8(answer->str, int(answer->len));
    self->finishStep(answer != nullptr);
}

void RedisSubscriber::onReply(redisAsyncContext* context, void* reply, void*) {
    RedisSubscriber* self = ownerOf(context);
    if (!self || !reply)
        return;
    const auto* answer = static_cast<const redisReply*>(reply);
    if (answer->type == REDIS_REPLY_ERROR) {
        // A refused subscription (a server that wants a password, say) ends the connection with its reply.
        self->m_replyError = QString::fromUtf8(answer->str, int(answer->len));
        redisAsyncDisconnect(context);
        return;
    }
    const QVariant item = replyToVariant(answer);
    if (item.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList list = item.toList();
    if (list.size() >= 2 && list.at(0).toByteArray() == "subscribe") {
        self->m_unconfirmed.remove(list.at(1).toByteArray());
        if (self->m_confirming && self->m_unconfirmed.isEmpty())
            self->finishStep(true);
    }
    Q_EMIT self->itemReceived(list);
}
