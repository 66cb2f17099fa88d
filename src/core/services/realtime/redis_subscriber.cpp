/*
 * Holds one TCP connection to Redis and turns its byte stream into push items. open() looks the
 * host up and tries its addresses, then auth() and subscribeConfirmed() may follow; each of them
 * waits on a Step, and the single m_step means that these calls must run one after another.
 * Incoming bytes go through the reader to onReply(), which answers the waiting step or emits
 * itemReceived. Trouble on a connected socket ends in drop(), which releases the connection and
 * emits failed, whereas close() emits nothing.
 */
#include "core/services/realtime/redis_subscriber.h"

#include "base/logging/log_categories.h"

#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

const QString kLookupFailed = QStringLiteral("Failed host lookup");
const QString kTimedOut = QStringLiteral("Connection timed out");
const QString kClosed = QStringLiteral("Connection closed");
const QString kConnectFailed = QStringLiteral("Connection failed");

constexpr auto kDefaultStallTimeout = std::chrono::seconds(10);
// The socket hands the reader at most this much per turn of the event loop: a flood is refused before much of it
// is held, and a burst of messages is handled a slice at a time, so the UI thread stays responsive.
constexpr qint64 kReadSlice = 8 * 1024;

// A dead peer is noticed after about half a minute without an answer to the probes.
void enableKeepAlive(QTcpSocket& socket) {
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const qintptr fd = socket.socketDescriptor();
    // Without a descriptor the three options below cannot be set, and the system's own keep-alive
    // timing stays.
    if (fd < 0)
        return;
    const int idle = 15;
    const int interval = 5;
    const int count = 3;
    // The first probe leaves after 15 s of silence and three go unanswered 5 s apart: 15 + 3 * 5 =
    // 30 s.
    setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// The answer to a PING in subscribed mode: "pong" and the PING's text.
bool isPong(const RespValue& reply) {
    // Two items tell a pong from a push item, which has three, so onPush() must test for it before
    // pushItem() refuses the shape.
    return reply.items.size() == 2 && reply.items[0].isBulk() && reply.items[0].text == "pong" &&
           reply.items[1].isBulk();
}

// The push item as the signal carries it, or a RespError naming what is wrong with its shape.
QVariantList pushItem(const RespValue& reply) {
    const auto wrong = [](const std::string& what) {
        throw RespError("A push item " + what);
    };
    if (reply.items.size() != 3 || !reply.items[0].isBulk() || !reply.items[1].isBulk())
        wrong("that is not a kind and a channel with one value");
    const QByteArray& kind = reply.items[0].text;
    const RespValue& value = reply.items[2];
    if (kind == "message") {
        if (!value.isBulk())
            wrong("whose message is not a text");
        return {kind, reply.items[1].text, value.text};
    }
    if (kind == "subscribe" || kind == "unsubscribe") {
        if (value.kind != RespValue::Kind::integer)
            wrong("whose count is not an integer");
        return {kind, reply.items[1].text, value.integer};
    }
    wrong("of an unknown kind: " + respPrintable(kind, 64).toStdString());
    // Not reached, since wrong() throws every time; it only gives the last path a return value.
    return {};
}

} // namespace

// One lookup or connect that open() waits for. It ends exactly once, through finishStep(): with its outcome, at
// the deadline, or when the subscriber is closed or destroyed. The waiting coroutine resumes from the event loop,
// so never inside a socket's signal, and also when the subscriber is gone by then.
class RedisSubscriber::Step {
public:
    Step(RedisSubscriber& owner, QDeadlineTimer deadline) : m_owner(owner), m_deadline(deadline) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_waiting = waiting;
        m_owner.m_step = this;
        // An expired deadline gives 0, so the step still suspends and then times out on a later
        // turn of the event loop. Steps of one open() share a deadline: after 4 s of a 10 s limit,
        // the next gets 6 s.
        m_owner.m_stepTimer.start(std::chrono::milliseconds(qMax<qint64>(0, m_deadline.remainingTime())));
    }
    bool await_resume() const noexcept { return m_ok; }

    void finish(bool ok) {
        m_ok = ok;
        // The handle is copied because the step may no longer be reachable through its owner. The
        // timer has no context object, so the coroutine also resumes after the subscriber is
        // destroyed; m_owner must not be touched from then on.
        QTimer::singleShot(0, [waiting = m_waiting] { waiting.resume(); });
    }

private:
    RedisSubscriber& m_owner;
    QDeadlineTimer m_deadline;
    std::coroutine_handle<> m_waiting;
    bool m_ok = false;
};

RedisSubscriber::RedisSubscriber(QObject* parent, RespReader::Limits limits) : QObject(parent), m_limits(limits) {
    m_stepTimer.setSingleShot(true);
    // The text is set before the step ends, so that the resumed coroutine finds the timeout as the
    // reason and does not put a general one in its place.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        m_lastError = kTimedOut;
        finishStep(false);
    });
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(kDefaultStallTimeout);
    connect(&m_stallTimer, &QTimer::timeout, this,
            [this] { drop(QStringLiteral("A reply stayed half-read for %1 ms").arg(m_stallTimer.interval())); });
    m_pingTimer.setSingleShot(true);
    // An interval of 0 stands for no PING; the places that start this timer after a confirmation
    // or a pong test for it.
    m_pingTimer.setInterval(0);
    connect(&m_pingTimer, &QTimer::timeout, this, &RedisSubscriber::sendPing);
    m_pongTimer.setSingleShot(true);
    m_pongTimer.setInterval(kDefaultStallTimeout);
    connect(&m_pongTimer, &QTimer::timeout, this,
            [this] { drop(QStringLiteral("No answer to PING for %1 ms").arg(m_pongTimer.interval())); });
}

void RedisSubscriber::setStallTimeout(std::chrono::milliseconds timeout) {
    // One value serves both waits: for the rest of a half-read reply and for the answer to a PING.
    m_stallTimer.setInterval(timeout);
    m_pongTimer.setInterval(timeout);
}

RedisSubscriber::~RedisSubscriber() {
    abortLookup();
    release();
    // Without this a coroutine waiting on a step would never resume. It resumes after the
    // destructor, finds its QPointer null and returns without touching members.
    finishStep(false);
}

QCoro::Task<bool> RedisSubscriber::open(QString host, quint16 port, std::chrono::milliseconds timeout) {
    m_opening = true;
    m_lastError.clear();
    // One deadline covers the lookup and all addresses together, so a host with several dead
    // addresses cannot multiply the timeout.
    const QDeadlineTimer deadline(timeout);
    QPointer<RedisSubscriber> self(this);
    QList<QHostAddress> addresses;
    // A literal address needs no lookup and goes straight to the connect.
    if (QHostAddress literal; literal.setAddress(host)) {
        addresses = {literal};
    } else {
        auto resolving = resolve(host, deadline);
        addresses = co_await std::move(resolving);
        // A lookup that ran out of time has already left its own text, which is kept.
        if (self && addresses.isEmpty() && m_lastError.isEmpty())
            m_lastError = kLookupFailed;
    }
    for (const QHostAddress& address : addresses) {
        // close() clears m_opening, so a connection closed during one attempt does not go on to
        // the next address.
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
    m_resolved.clear();
    m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
        // An answer to a lookup that was given up carries another id and must not end a step that
        // waits for something else.
        if (info.lookupId() != m_lookupId)
            return;
        m_lookupId = -1;
        if (info.error() == QHostInfo::NoError)
            m_resolved = info.addresses();
        // A failed lookup also finishes with true: the step is over, and the empty list tells
        // open() that nothing was found.
        finishStep(true);
    });
    QPointer<RedisSubscriber> self(this);
    Step lookup(*this, deadline);
    const bool finished = co_await lookup;
    if (!self)
        co_return {};
    // Cancels a lookup that timed out; after an answer the id is already -1 and this does nothing.
    abortLookup();
    if (!finished)
        co_return {};
    co_return std::exchange(m_resolved, {});
}

QCoro::Task<bool> RedisSubscriber::connectTo(QHostAddress address, quint16 port, QDeadlineTimer deadline) {
    release();
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    // A fresh reader for each socket, so half a reply from an earlier connection cannot mix with
    // the new bytes.
    m_reader.emplace(m_limits);
    connect(socket, &QTcpSocket::connected, this, [this] {
        m_connected = true;
        finishStep(true);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        // The same signal means two things: before the connect it fails the waiting step and
        // open() may try the next address; afterwards it ends a working connection through drop().
        if (!m_connected) {
            m_lastError = socket->errorString();
            finishStep(false);
            return;
        }
        drop(socket->error() == QAbstractSocket::RemoteHostClosedError ? kClosed : socket->errorString());
    });
    connect(socket, &QTcpSocket::readyRead, this, &RedisSubscriber::onReadyRead);
    socket->setReadBufferSize(kReadSlice);
    socket->connectToHost(address, port);

    QPointer<RedisSubscriber> self(this);
    Step connecting(*this, deadline);
    const bool finished = co_await connecting;
    if (!self)
        co_return false;
    // The coroutine resumes a turn after the step ended, and the connection may have been dropped
    // or closed in between, so success alone is not enough.
    if (finished && isOpen() && m_socket == socket) {
        enableKeepAlive(*socket);
        co_return true;
    }
    // A timed-out socket is still connecting and is given up here; a socket that has already been
    // replaced is left alone.
    if (m_socket == socket)
        release();
    co_return false;
}

QCoro::Task<std::optional<QString>> RedisSubscriber::auth(QString password, std::chrono::milliseconds timeout) {
    if (!isOpen())
        co_return kClosed;
    m_authError.reset();
    // Set before the command is written, so that onReply() takes the next status or error as the
    // answer to AUTH.
    m_authPending = true;
    if (!send({QByteArrayLiteral("AUTH"), password.toUtf8()}))
        co_return kClosed;
    QPointer<RedisSubscriber> self(this);
    Step answer(*this, QDeadlineTimer(timeout));
    const bool answered = co_await answer;
    // A lost connection is tested first, so it is reported as closed and a timeout only when the
    // link still stands.
    if (!self || !isOpen())
        co_return kClosed;
    if (!answered)
        co_return kTimedOut;
    // None means accepted; a refusal left its text in m_authError.
    co_return std::exchange(m_authError, std::nullopt);
}

bool RedisSubscriber::subscribe(const QStringList& channels) {
    QList<QByteArray> words{QByteArrayLiteral("SUBSCRIBE")};
    for (const QString& channel : channels)
        words << channel.toUtf8();
    return send(words);
}

bool RedisSubscriber::send(const QList<QByteArray>& words) {
    if (!isOpen())
        return false;
    return m_socket->write(respCommand(words)) >= 0;
}

QCoro::Task<std::optional<QString>> RedisSubscriber::subscribeConfirmed(QStringList channels,
                                                                        std::chrono::milliseconds timeout) {
    m_lastError.clear();
    // A set of the channels still to confirm, compared as UTF-8 bytes. A channel given twice is
    // held once, and its first confirmation removes it.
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
    // The last confirmation may be followed by a drop before this resumes, hence the second test.
    if (confirmed && isOpen())
        co_return std::nullopt;
    // The text is the timeout or the reason given to drop(); close() leaves none, which reads as
    // closed.
    co_return m_lastError.isEmpty() ? kClosed : m_lastError;
}

void RedisSubscriber::close() {
    abortLookup();
    release();
    m_opening = false;
    finishStep(false);
}

void RedisSubscriber::finishStep(bool ok) {
    m_stepTimer.stop();
    // Taking the pointer out first lets a step end only once; a later timeout, close or socket
    // signal finds none and does nothing.
    if (Step* step = std::exchange(m_step, nullptr))
        step->finish(ok);
}

void RedisSubscriber::abortLookup() {
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(std::exchange(m_lookupId, -1));
}

void RedisSubscriber::release() {
    m_stallTimer.stop();
    m_pingTimer.stop();
    m_pongTimer.stop();
    m_connected = false;
    m_authPending = false;
    m_reader.reset();
    if (QTcpSocket* socket = std::exchange(m_socket, nullptr)) {
        // Disconnected before abort(), whose signals would otherwise come back into the handlers
        // of a connection being released. The deletion waits because this may run inside a signal
        // of that socket.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void RedisSubscriber::drop(const QString& reason) {
    // release() clears the socket, so further errors of the same connection stop here and failed
    // is emitted once for it.
    if (!m_socket)
        return;
    qCWarning(lcCore).noquote() << "The Redis connection is dropped:" << reason;
    release();
    m_lastError = reason;
    finishStep(false);
    // Emitted from the event loop, not from within the read loop or a socket signal, so a listener
    // may dispose of the subscriber. With this as context, a destroyed subscriber emits nothing.
    QTimer::singleShot(0, this, [this, reason] { Q_EMIT failed(reason); });
}

void RedisSubscriber::onReadyRead() {
    QTcpSocket* socket = m_socket;
    if (!socket || !m_reader)
        return;
    const QPointer<RedisSubscriber> self(this);
    m_reader->feed(socket->read(kReadSlice));
    try {
        // Handling a reply can close the connection, which also resets the reader; the comparison
        // stops the loop before the reader is used again. The listener may even destroy the
        // subscriber, hence the test of self below.
        while (m_socket == socket) {
            const std::optional<RespValue> reply = m_reader->next();
            if (!reply)
                break;
            onReply(*reply);
            if (!self)
                return;
        }
    } catch (const RespError& error) {
        drop(QString::fromUtf8(error.what()));
        return;
    }
    if (m_socket != socket)
        return;
    // The timer is not restarted by further bytes of the same reply: one that trickles in must be
    // complete within the timeout counted from its first unfinished read.
    if (!m_reader->hasPartial())
        m_stallTimer.stop();
    else if (!m_stallTimer.isActive())
        m_stallTimer.start();
}

void RedisSubscriber::onReply(const RespValue& reply) {
    // A complete reply is use: a reply left half-read starts the stall timer anew, and a quiet spell begins.
    m_stallTimer.stop();
    // Restarted only when already running, so a reply neither begins the pings before the
    // subscription is confirmed nor sends a second one while a pong is awaited.
    if (m_pingTimer.isActive())
        m_pingTimer.start();
    switch (reply.kind) {
    case RespValue::Kind::array:
        onPush(reply);
        return;
    case RespValue::Kind::discarded:
        onDiscarded(reply);
        return;
    case RespValue::Kind::status:
    case RespValue::Kind::error:
        if (m_authPending) {
            m_authPending = false;
            if (reply.kind == RespValue::Kind::error)
                m_authError = respPrintable(reply.text);
            // True even for a refusal, as it means answered; auth() reads the refusal from
            // m_authError.
            finishStep(true);
            return;
        }
        if (reply.kind == RespValue::Kind::error) {
            // A refused subscription (a server that wants a password, say) ends the connection with its reply.
            drop(respPrintable(reply.text));
            return;
        }
        throw RespError("A status reply to no command: " + respPrintable(reply.text, 64).toStdString());
    default:
        throw RespError("A reply that is not a push item");
    }
}

void RedisSubscriber::onPush(const RespValue& reply) {
    if (m_authPending)
        throw RespError("A push item before the reply to AUTH");
    if (isPong(reply)) {
        m_pongTimer.stop();
        if (m_pingTimer.interval() > 0)
            m_pingTimer.start();
        return;
    }
    const QVariantList item = pushItem(reply);
    if (item[0].toByteArray() == "subscribe") {
        m_unconfirmed.remove(item[1].toByteArray());
        // Pings begin with the last confirmation: with seven channels, the first six leave this
        // timer alone.
        if (m_unconfirmed.isEmpty() && m_pingTimer.interval() > 0 && !m_pongTimer.isActive())
            m_pingTimer.start();
        if (m_confirming && m_unconfirmed.isEmpty())
            finishStep(true);
    }
    // Confirmations are passed on as well as messages; the listener tells them apart by the first
    // element.
    Q_EMIT itemReceived(item);
}

void RedisSubscriber::onDiscarded(const RespValue& mark) {
    // The message is lost but the connection goes on; only the count and the warning remain of it.
    ++m_discarded;
    qCWarning(lcCore).noquote() << QStringLiteral("A Redis message of %1 bytes, over the limit of %2, is discarded (%3 "
                                                  "on this connection)")
                                       .arg(mark.integer)
                                       .arg(m_limits.maxBulk)
                                       .arg(m_discarded);
}

void RedisSubscriber::sendPing() {
    if (!send({QByteArrayLiteral("PING")}))
        return;
    // Only a pong stops this timer, other replies do not. With pings after 15 s and a timeout of
    // 10 s, a link that falls silent is dropped about 25 s after its last reply.
    m_pongTimer.start();
}
