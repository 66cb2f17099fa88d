/*
 * Runs a real redis-server on the loopback address for a test and talks to it over plain sockets.
 * start() picks a port, launches the process and polls it until it answers; a port lost to another
 * process leads to another try if the fixture chose it itself. stop() ends the process but keeps
 * its port reserved, so that a later start() can come back on the same one. Each command opens its
 * own connection, sends a RESP array and waits for one complete reply.
 */
#include "support/redis_fixture.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zanthor::test {

namespace {

// Bounds three separate waits: for the process to start, for its first answer and for its exit in
// stop().
constexpr int kStartTimeoutMs = 10000;
constexpr int kCommandTimeoutMs = 2000;
constexpr int kPollMs = 50;
constexpr int kPortAttempts = 5;

// The system picks the port. The probe closes on return, so another process can take the port
// before the server binds it, which is why start() tries several times.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Length of the complete reply that starts at `from`, or -1 while more bytes are needed.
qsizetype replyLength(const QByteArray& data, qsizetype from = 0) {
    // The type byte at `from` is followed by a number or text up to the first line break.
    const qsizetype lineEnd = data.indexOf("\r\n", from);
    if (from >= data.size() || lineEnd < 0)
        return -1;
    const qint64 count = data.mid(from + 1, lineEnd - from - 1).toLongLong();
    qsizetype next = lineEnd + 2;
    switch (data.at(from)) {
    // A bulk string: "$5\r\nhello\r\n" has its content at offset 4 and needs 4 + 5 + 2 = 11 bytes.
    // A negative length means null and has no content after its line.
    case '$':
        if (count < 0)
            return next - from;
        return data.size() >= next + count + 2 ? next + count + 2 - from : -1;
    // An array is complete once each of its elements is, and these may be arrays themselves. A
    // count of zero or below leaves just the line.
    case '*':
        for (qint64 i = 0; i < count; ++i) {
            const qsizetype length = replyLength(data, next);
            if (length < 0)
                return -1;
            next += length;
        }
        return next - from;
    default: // simple string, error or integer: one line
        return next - from;
    }
}

// Gives -1 for whatever is not an integer reply, including the empty one of a failed command.
qint64 integerReply(const QByteArray& reply) {
    bool ok = false;
    const qint64 value = reply.startsWith(':') ? reply.mid(1).trimmed().toLongLong(&ok) : -1;
    return ok ? value : -1;
}

} // namespace

// Writes a command in the form Redis reads: PING becomes "*1\r\n$4\r\nPING\r\n". Lengths count
// bytes, so a part may itself contain line breaks.
QByteArray respArray(const QList<QByteArray>& parts) {
    QByteArray out = '*' + QByteArray::number(parts.size()) + "\r\n";
    for (const QByteArray& part : parts)
        out += '$' + QByteArray::number(part.size()) + "\r\n" + part + "\r\n";
    return out;
}

RedisFixture::RedisFixture() = default;

RedisFixture::~RedisFixture() {
    stop();
    // Has to follow stop(), which reserves the port again.
    releasePort();
}

bool RedisFixture::start() {
    if (isRunning())
        return true;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("redis-server"));
    if (program.isEmpty())
        return fail(QStringLiteral("redis-server is not installed (scripts/setup installs it)"));
    if (!dir_.isValid())
        return fail(QStringLiteral("no temporary folder for redis-server: ") + dir_.errorString());
    // A port known from an earlier run is kept, and start() fails rather than move to another when
    // it is taken.
    const bool portOfOurOwn = port_ == 0;
    // The port's reservation is let go once the server holds it, or gave up.
    const auto released = qScopeGuard([this] { releasePort(); });
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        if (portOfOurOwn)
            port_ = freeLoopbackPort();
        if (port_ == 0)
            return fail(QStringLiteral("no free port on 127.0.0.1"));
        switch (launch(program)) {
        case Launch::ready:
            return true;
        case Launch::failed:
            return false;
        case Launch::portTaken:
            if (!portOfOurOwn)
                return fail(QStringLiteral("port %1 is taken by another process").arg(port_));
            break;
        }
    }
    return fail(QStringLiteral("every port tried was taken by another process"));
}

RedisFixture::Launch RedisFixture::launch(const QString& program) {
    process_ = std::make_unique<QProcess>();
    // Error output joins standard output, so the messages below can quote both.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // The server dies with the test process, even when the test crashes.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList arguments{QStringLiteral("--bind"), host(),     QStringLiteral("--port"),       QString::number(port_),
                          QStringLiteral("--save"), QString(),  QStringLiteral("--appendonly"), QStringLiteral("no"),
                          QStringLiteral("--dir"),  dir_.path()};
    if (password_)
        arguments << QStringLiteral("--requirepass") << QString::fromUtf8(*password_);
    process_->start(program, arguments);
    if (!process_->waitForStarted(kStartTimeoutMs)) {
        fail(QStringLiteral("redis-server did not start: ") + process_->errorString());
        return Launch::failed;
    }

    // The line break at the end keeps process 12 from matching the line of process 123.
    const QByteArray ownId = "process_id:" + QByteArray::number(process_->processId()) + "\r\n";
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (process_->state() != QProcess::Running) {
            const QString output = QString::fromLocal8Bit(process_->readAll());
            // Only this ending is worth a retry on another port; any other is reported as a
            // failure.
            if (output.contains(QLatin1String("Address already in use")))
                return Launch::portTaken;
            fail(QStringLiteral("redis-server ended: ") + output);
            return Launch::failed;
        }
        // Another test may have started its server on the same free port a moment earlier.
        if (command({"PING"}) == "+PONG\r\n") {
            if (command({"INFO", "server"}).contains(ownId))
                return Launch::ready;
            stop();
            return Launch::portTaken;
        }
        // Wakes early when the server logs that it is ready.
        process_->waitForReadyRead(kPollMs);
    }
    // Read before stop(), which destroys the process object and its output with it.
    const QString output = QString::fromLocal8Bit(process_->readAll());
    stop();
    fail(QStringLiteral("redis-server did not answer PING on port %1: %2").arg(port_).arg(output));
    return Launch::failed;
}

void RedisFixture::stop() {
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        // A server that ignores the polite request is killed, so no process outlives this call.
        if (!process_->waitForFinished(kStartTimeoutMs)) {
            process_->kill();
            process_->waitForFinished();
        }
    }
    process_.reset();
    // Claims the port as soon as the server is gone, before another process can be given it.
    reservePort();
}

// Holds the port by binding a socket that never listens. Failure is silent: the port is then
// simply not reserved.
void RedisFixture::reservePort() {
    if (port_ == 0 || reservation_ >= 0)
        return;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return;
    // With this option on both sockets, Linux lets the server bind the port while the reservation
    // is still held, so there is no gap between the two.
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return;
    }
    reservation_ = socket;
}

void RedisFixture::releasePort() {
    if (reservation_ < 0)
        return;
    ::close(reservation_);
    reservation_ = -1;
}

bool RedisFixture::isRunning() const {
    return process_ && process_->state() == QProcess::Running;
}

// Returns the raw reply, error replies included, or nothing when the server can't be reached or
// doesn't answer in time.
QByteArray RedisFixture::command(const QList<QByteArray>& parts) const {
    if (port_ == 0)
        return {};
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket.waitForConnected(kCommandTimeoutMs))
        return {};
    // With a password the first reply is AUTH's; the command's follows it.
    const qsizetype skipped = password_ ? 1 : 0;
    if (password_)
        socket.write(respArray({"AUTH", *password_}));
    socket.write(respArray(parts));
    const QDeadlineTimer deadline(kCommandTimeoutMs);
    QByteArray data;
    qsizetype from = 0;
    // With a password, the first pass steps over the AUTH reply and the second returns the
    // command's own; without one, the first reply is returned.
    for (qsizetype read = 0; read <= skipped;) {
        const qsizetype length = replyLength(data, from);
        if (length >= 0) {
            if (read++ < skipped)
                from += length;
            else
                return data.mid(from, length);
            // Looks at the buffer again before waiting, since both replies may have arrived in a
            // single read.
            continue;
        }
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
        data += socket.readAll();
    }
    return {};
}

// Gives the number of clients that received the message, or -1 when the command failed.
qint64 RedisFixture::publish(const QByteArray& channel, const QByteArray& payload) const {
    return integerReply(command({"PUBLISH", channel, payload}));
}

qint64 RedisFixture::subscriberCount(const QByteArray& channel) const {
    // *2 $<n> <channel> :<count>; the count is the last integer.
    QByteArray reply = command({"PUBSUB", "NUMSUB", channel});
    if (!reply.startsWith('*'))
        return -1;
    // For "*2\r\n$4\r\nnews\r\n:3\r\n" this drops the final line break, and the last colon then
    // starts ":3". Searching from the end also copes with colons in the channel name.
    reply.chop(2);
    return integerReply(reply.mid(reply.lastIndexOf(':')));
}

// Returns false so that a caller can record the error and give up in one statement.
bool RedisFixture::fail(const QString& message) {
    error_ = message;
    qWarning("RedisFixture: %s", qPrintable(message));
    return false;
}

} // namespace zanthor::test
