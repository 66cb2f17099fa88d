#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace zanthor::test {

// A command (or a push reply) in the Redis wire form: an array of bulk strings.
QByteArray respArray(const QList<QByteArray>& parts);

// A real redis-server on 127.0.0.1 and a free port, without persistence, for one test.
// Calls block for a bounded time, so tests can write QVERIFY2(redis.start(), qPrintable(redis.errorString())).
class RedisFixture {
public:
    RedisFixture();
    ~RedisFixture();
    RedisFixture(const RedisFixture&) = delete;
    RedisFixture& operator=(const RedisFixture&) = delete;

    // A password the server requires (requirepass) from the next start(); the fixture's own commands
    // authenticate with it. None: the server asks for none.
    void setPassword(std::optional<QByteArray> password) { password_ = std::move(password); }

    // Starts the server (on the same port as before after a stop) and waits until it answers PING. A port
    // that another process takes first is given up for a new one, unless it is the one of an earlier start.
    bool start();
    // Stops the server and waits until it has ended. Its port stays reserved for the next start: no other process
    // binds it meanwhile, and a connection to it is refused as when nothing is there.
    void stop();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return port_; }
    QString errorString() const { return error_; }

    // Sends one command on a fresh connection and returns the raw reply; empty on failure.
    QByteArray command(const QList<QByteArray>& parts) const;
    // PUBLISH; returns the number of subscribers that got the message, -1 on failure.
    qint64 publish(const QByteArray& channel, const QByteArray& payload) const;
    // PUBSUB NUMSUB of one channel, -1 on failure.
    qint64 subscriberCount(const QByteArray& channel) const;

private:
    enum class Launch { ready, portTaken, failed };
    // Starts a server on port_ and waits until it, and not another test's server on that port, answers.
    Launch launch(const QString& program);
    bool fail(const QString& message);
    // A socket bound to port_ without listening holds the port; the server binds beside it (both reuse the address).
    void reservePort();
    void releasePort();

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    int reservation_ = -1;
    QString error_;
    std::optional<QByteArray> password_;
};

} // namespace zanthor::test
