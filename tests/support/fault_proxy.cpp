/*
 * Relays HTTP exchanges between a client and a local back end and spoils the ones its scripts
 * pick. Each accepted connection gets an Exchange, which gathers the request until it is whole,
 * asks the scripts for a fault, and is then cut off, parked or forwarded over a socket of its own;
 * the reply comes back through answer(), where the remaining faults take effect. All of it runs in
 * signal handlers, so nothing moves unless the test runs the event loop. Exchanges stay in
 * m_exchanges until the proxy goes, which keeps the raw pointers held by the handlers valid.
 */
#include "support/fault_proxy.h"

#include <QHostAddress>
#include <QTest>

#include <sys/socket.h>

namespace zanthor::test {

// The state of one client connection. The client pointer turns null by itself, because the socket
// is deleted after it disconnects, so it is checked before each use that may come later.
struct FaultProxy::Exchange {
    QPointer<QTcpSocket> client;
    std::unique_ptr<QTcpSocket> upstream;
    QByteArray request;
    QByteArray reply;
    // Set as soon as the request is whole, even if it is then reset, dropped or parked; further
    // bytes on the connection are ignored from then on.
    bool forwarded = false;
    bool held = false;
    bool late = false;
    Fault fault = Fault::none;
};

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";

// The HTTP message with its Connection header replaced by "close": one exchange per connection, both ways.
QByteArray closingMessage(const QByteArray& message) {
    // The message must contain the blank line that ends its header; the callers pass whole
    // messages only.
    const qsizetype headerEnd = message.indexOf(kHeaderEnd);
    QList<QByteArray> lines = message.left(headerEnd).split('\n');
    QByteArray head;
    for (QByteArray line : lines) {
        if (line.trimmed().toLower().startsWith("connection:"))
            continue;
        // Trimming removes the CR left by the split at LF, so each line gets its full CRLF again.
        head += line.trimmed() + "\r\n";
    }
    return head + "Connection: close\r\n\r\n" + message.mid(headerEnd + kHeaderEnd.size());
}

void resetConnection(QTcpSocket& socket) {
    // Lingering for no time makes the close a reset.
    const linger noLinger{1, 0};
    // Has to come before abort(), which closes the descriptor.
    setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    socket.abort();
}

} // namespace

qsizetype httpMessageLength(const QByteArray& bytes) {
    const qsizetype headerEnd = bytes.indexOf(kHeaderEnd);
    if (headerEnd < 0)
        return -1;
    // Without a Content-Length line the body counts as empty, and the message is whole at its
    // blank line.
    qsizetype bodyLength = 0;
    for (const QByteArray& line : bytes.left(headerEnd).split('\n')) {
        const QByteArray lower = line.trimmed().toLower();
        // 15 is the length of "content-length:".
        if (lower.startsWith("content-length:"))
            bodyLength = lower.mid(15).trimmed().toLongLong();
    }
    // With 40 bytes of header, the 4-byte separator and a Content-Length of 5, the total is 49: 48
    // bytes give -1, and 60 bytes still give 49, leaving the surplus out.
    const qsizetype total = headerEnd + kHeaderEnd.size() + bodyLength;
    return bytes.size() >= total ? total : -1;
}

FaultProxy::FaultProxy(quint16 targetPort) : m_targetPort(targetPort) {
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("The fault proxy cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

FaultProxy::~FaultProxy() = default;

QString FaultProxy::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FaultProxy::inject(Fault fault, FaultScope scope, QString pathPrefix) {
    // An empty prefix matches every path. Injecting Fault::none turns faults off, since faultFor()
    // skips such a script.
    m_scripts = {FaultScript{.fault = fault,
                             .times = scope == FaultScope::firstRequest ? 1 : -1,
                             .methods = FaultMethods::changes,
                             .pathPrefix = pathPrefix.toUtf8()}};
}

void FaultProxy::addScript(FaultScript script) {
    m_scripts.append(std::move(script));
}

void FaultProxy::deliverLate() {
    for (auto& exchange : m_exchanges) {
        if (exchange->late) {
            // Cleared before forwarding, so a second deliverLate() does not send the request
            // again. The scripts are not asked anew, and the request goes to the back end even if
            // its client has left.
            exchange->late = false;
            forward(*exchange, Fault::none);
        }
    }
}

int FaultProxy::lateRequests() const {
    int count = 0;
    for (const auto& exchange : m_exchanges)
        count += exchange->late ? 1 : 0;
    return count;
}

void FaultProxy::releaseHeld() {
    for (auto& exchange : m_exchanges) {
        // A reply whose client has left is passed over here and is not counted by heldReplies()
        // either.
        if (exchange->held && exchange->client) {
            exchange->held = false;
            // As every answer: the client must not send its next request on this connection.
            exchange->client->write(closingMessage(exchange->reply));
            exchange->client->disconnectFromHost();
        }
    }
}

int FaultProxy::heldReplies() const {
    int count = 0;
    for (const auto& exchange : m_exchanges)
        count += exchange->held && exchange->client ? 1 : 0;
    return count;
}

Fault FaultProxy::faultFor(const QByteArray& method, const QByteArray& path) {
    const bool read = method == "GET";
    for (FaultScript& script : m_scripts) {
        // The last comparison covers both kinds: a "reads" script needs a GET, a "changes" script
        // needs any other method.
        const bool methodMatches =
            script.methods == FaultMethods::all || (script.methods == FaultMethods::reads) == read;
        if (script.times == 0 || script.fault == Fault::none || !methodMatches || !path.startsWith(script.pathPrefix))
            continue;
        // A matching script that still lets requests pass also ends the search, so later scripts
        // do not see this request. With passing 2 and times 1, requests one and two go through,
        // the third is faulted, and from the fourth on this script is skipped.
        if (script.passing > 0) {
            --script.passing;
            return Fault::none;
        }
        // A negative count is never lowered, so such a script does not run out.
        if (script.times > 0)
            --script.times;
        m_faulted.append(method + ' ' + path);
        return script.fault;
    }
    return Fault::none;
}

void FaultProxy::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto exchange = std::make_unique<Exchange>();
        exchange->client = socket;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The vector owns pointers, so an Exchange keeps its address when the vector grows and the
        // handler may hold on to it.
        Exchange* const raw = exchange.get();
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readRequest(*raw); });
        m_exchanges.push_back(std::move(exchange));
    }
}

void FaultProxy::readRequest(Exchange& exchange) {
    if (exchange.forwarded || !exchange.client)
        return;
    exchange.request += exchange.client->readAll();
    // A request may arrive in several pieces; each readyRead adds to the buffer until the length
    // is known and reached.
    const qsizetype length = httpMessageLength(exchange.request);
    if (length < 0)
        return;
    exchange.forwarded = true;
    // "POST /orders?id=3 HTTP/1.1" yields the method "POST" and the path "/orders". value() gives
    // an empty text where a malformed line has too few parts.
    const QList<QByteArray> requestLine = exchange.request.left(exchange.request.indexOf('\r')).split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray path = requestLine.value(1).split('?').value(0);
    const Fault fault = faultFor(method, path);
    switch (fault) {
    case Fault::reset:
        resetConnection(*exchange.client);
        return;
    case Fault::drop:
        exchange.client->disconnectFromHost();
        return;
    case Fault::lateDelivery:
        exchange.late = true;
        return;
    // The other faults concern the reply, so the request is forwarded and the fault travels with
    // it to answer().
    default:
        forward(exchange, fault);
    }
}

void FaultProxy::forward(Exchange& exchange, Fault fault) {
    // The hook runs before the connection to the back end is opened, so what it changes there is
    // in place when the request arrives.
    if (m_onForward) {
        const QList<QByteArray> requestLine = exchange.request.left(exchange.request.indexOf('\r')).split(' ');
        m_onForward(requestLine.value(0) + ' ' + requestLine.value(1).split('?').value(0));
    }
    exchange.fault = fault;
    exchange.upstream = std::make_unique<QTcpSocket>();
    QTcpSocket* const upstream = exchange.upstream.get();
    Exchange* const raw = &exchange;
    connect(upstream, &QTcpSocket::connected, this,
            [upstream, raw] { upstream->write(closingMessage(raw->request.left(httpMessageLength(raw->request)))); });
    connect(upstream, &QTcpSocket::readyRead, this, [this, upstream, raw] {
        raw->reply += upstream->readAll();
        if (httpMessageLength(raw->reply) >= 0 && !raw->held && raw->upstream) {
            // Cuts off whatever follows the first whole message, so a held reply is also stored at
            // its exact length.
            raw->reply.truncate(httpMessageLength(raw->reply));
            answer(*raw, raw->fault);
        }
    });
    upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
}

void FaultProxy::answer(Exchange& exchange, Fault fault) {
    // Keeps the readyRead handler from answering twice. The socket must not be destroyed here,
    // because this code runs inside its signal.
    exchange.upstream->disconnect(this);
    exchange.upstream->abort();
    QTcpSocket* const client = exchange.client;
    if (!client)
        return;
    switch (fault) {
    case Fault::lostReply:
        client->disconnectFromHost();
        return;
    // The Content-Length must equal the bytes of the body, 5 for "Error" here and 26 for the JSON
    // below; a changed text needs a changed number.
    case Fault::serverError:
        client->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                      "Connection: close\r\n\r\nError");
        client->disconnectFromHost();
        return;
    case Fault::serverErrorWithMessage:
        client->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: 26\r\n"
                      "Connection: close\r\n\r\n{\"message\":\"Server Error\"}");
        client->disconnectFromHost();
        return;
    case Fault::slowReply:
        // The client's connection stays open without a byte, while the back end has already dealt
        // with the request.
        exchange.held = true;
        return;
    // Only "none" gets here: readRequest() ends the other three before forwarding, and
    // deliverLate() forwards with "none".
    case Fault::none:
    case Fault::reset:
    case Fault::drop:
    case Fault::lateDelivery:
        // The client must not send its next request on a connection that is about to close.
        client->write(closingMessage(exchange.reply));
        client->disconnectFromHost();
        return;
    }
}

const QList<FaultRow>& onceFaultRows() {
    // A first-request fault still has "arrives" true, even for a reset, because a repeated press
    // gets through; only a reset of every connection keeps the change away.
    static const QList<FaultRow> rows{
        {"no fault", Fault::none, FaultScope::everyRequest, true},
        {"reply lost", Fault::lostReply, FaultScope::firstRequest, true},
        {"500", Fault::serverError, FaultScope::firstRequest, true},
        {"slower than the limit", Fault::slowReply, FaultScope::firstRequest, true},
        {"reset before it was read", Fault::reset, FaultScope::firstRequest, true},
        {"every reply lost", Fault::lostReply, FaultScope::everyRequest, true},
        {"every 500", Fault::serverError, FaultScope::everyRequest, true},
        {"every connection reset", Fault::reset, FaultScope::everyRequest, false},
    };
    return rows;
}

void addOnceFaultTable(std::initializer_list<const char*> operations) {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<FaultScope>("scope");
    QTest::addColumn<bool>("arrives");
    // Crosses each operation with the eight fault rows, so two operations make 16 test rows, named
    // like "pay, reply lost".
    for (const char* operation : operations) {
        for (const auto& [name, fault, scope, arrives] : onceFaultRows())
            QTest::addRow("%s, %s", operation, name) << QString::fromLatin1(operation) << fault << scope << arrives;
    }
}

} // namespace zanthor::test
