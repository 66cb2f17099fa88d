/*
 * Drives the Redis test server through real local sockets, checking its replies, its publish
 * counts and how it starts and stops. A test starts the fixture first, since the port clients
 * connect to is read from it, then sends RESP commands through a raw client. Replies arrive
 * through Qt signals, so the tests wait with the QTRY macros, which keep the event loop turning
 * until the expected state is seen.
 */
#include "support/redis_fixture.h"
#include "support/test_registry.h"

#include <QTcpSocket>

using zanthor::test::RedisFixture;
using zanthor::test::respArray;

namespace {

// A bare client on a real socket that keeps every byte the server sends.
struct RawClient {
    QTcpSocket socket;
    QByteArray received;

    RawClient() {
        // The lambda captures this, which is sound because the connection ends with the member
        // socket and a QTcpSocket cannot be copied.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    void connectTo(const RedisFixture& redis) { socket.connectToHost(QHostAddress::LocalHost, redis.port()); }
    // May be called straight after connectTo: the socket buffers what is written while it is still
    // connecting.
    void send(const QList<QByteArray>& parts) { socket.write(respArray(parts)); }
};

} // namespace

class RedisFixtureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersPing() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QCOMPARE(redis.host(), QStringLiteral("127.0.0.1"));
        RawClient client;
        client.connectTo(redis);
        client.send({"PING"});
        QTRY_COMPARE(client.received, QByteArray("+PONG\r\n"));
    }

    void publishReachesSubscriber() {
        const QByteArray channel = "order-change-status";
        const QByteArray payload = R"({"order_id":12,"status":"Đã thanh toán"})";
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QCOMPARE(redis.publish(channel, payload), 0);

        RawClient subscriber;
        subscriber.connectTo(redis);
        subscriber.send({"SUBSCRIBE", channel});
        // Wait for the subscription to register; publishing earlier could still count 0 receivers,
        // as above.
        QTRY_COMPARE(redis.subscriberCount(channel), 1);
        QCOMPARE(redis.publish(channel, payload), 1);
        // Compares the end of the stream because the reply to SUBSCRIBE arrives before the
        // message.
        QTRY_VERIFY(subscriber.received.endsWith(respArray({"message", channel, payload})));
    }

    void restartsOnSamePort() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        const quint16 port = redis.port();
        RawClient subscriber;
        subscriber.connectTo(redis);
        subscriber.send({"SUBSCRIBE", "block-order"});
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);

        redis.stop();
        QVERIFY(!redis.isRunning());
        QTRY_COMPARE(subscriber.socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(redis.command({"PING"}).isEmpty());
        // A stopped server gives -1, distinct from the 0 of a running server without subscribers.
        QCOMPARE(redis.publish("block-order", "x"), -1);

        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QCOMPARE(redis.port(), port);
        QCOMPARE(redis.command({"PING"}), QByteArray("+PONG\r\n"));
    }

    void destructorStopsServer() {
        quint16 port = 0;
        {
            RedisFixture redis;
            QVERIFY2(redis.start(), qPrintable(redis.errorString()));
            port = redis.port();
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // A new socket reports a different error until the refusal arrives, hence the wait.
        QTRY_COMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }
};

ZANTHOR_TEST(RedisFixtureTest)
#include "tst_redis_fixture.moc"
