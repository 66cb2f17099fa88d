#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/services/realtime/redis_subscriber.h"
#include "support/log_capture.h"
#include "support/scripted_redis_server.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSignalSpy>

using namespace std::chrono_literals;
using zanthor::test::LogCapture;
using zanthor::test::respMessage;
using zanthor::test::ScriptedRedisServer;

namespace {

// The highest resident memory of the process so far, in megabytes.
double peakResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// What a stalled or dropped link logs.
bool loggedADrop(const LogCapture& log) {
    for (const QString& warning : log.warnings(QStringLiteral("zanthor.core"))) {
        if (warning.contains(QLatin1String("The Redis connection is dropped")))
            return true;
    }
    return false;
}

} // namespace

// The home link against a server that sends what a subscription never gets: it drops the link with a logged
// reason, stays alive within bounded memory and subscribes again; it never counts as connected while deaf.
class RedisHostileServerTest : public QObject {
    Q_OBJECT
private:
    ScriptedRedisServer* m_server = nullptr;

    std::unique_ptr<RedisRealtimeNotifier> makeNotifier(quint16 port) {
        auto notifier = std::make_unique<RedisRealtimeNotifier>(
            [port] {
                return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), port};
            },
            50ms, 5s, 300ms);
        notifier->build();
        return notifier;
    }

private Q_SLOTS:
    void aBrokenPushItemDropsTheLinkAndItSubscribesAgain_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("array of no item") << QByteArray("*0\r\n");
        QTest::newRow("array of one item") << QByteArray("*1\r\n$7\r\nmessage\r\n");
        QTest::newRow("channel that is not a text") << QByteArray("*3\r\n$7\r\nmessage\r\n:5\r\n$2\r\nhi\r\n");
        QTest::newRow("message that is not a text") << QByteArray("*3\r\n$7\r\nmessage\r\n$1\r\nx\r\n:5\r\n");
        QTest::newRow("unsubscribe with a text count")
            << QByteArray("*3\r\n$11\r\nunsubscribe\r\n$1\r\nx\r\n$1\r\ny\r\n");
        QTest::newRow("unsubscribe of two items") << QByteArray("*2\r\n$11\r\nunsubscribe\r\n$1\r\nx\r\n");
        QTest::newRow("pattern message") << QByteArray("*4\r\n$8\r\npmessage\r\n$1\r\n*\r\n$1\r\nx\r\n$1\r\ny\r\n");
        QTest::newRow("array inside the item") << QByteArray("*3\r\n$7\r\nmessage\r\n$1\r\nx\r\n*1\r\n:1\r\n");
        QTest::newRow("null channel") << QByteArray("*3\r\n$7\r\nmessage\r\n$-1\r\n$2\r\nhi\r\n");
        QTest::newRow("status to no command") << QByteArray("+OK\r\n");
        QTest::newRow("integer to no command") << QByteArray(":1\r\n");
        QTest::newRow("unknown reply type") << QByteArray("!5\r\nhello\r\n");
        QTest::newRow("bulk not ended by CRLF") << QByteArray("*3\r\n$7\r\nmessage\r\n$1\r\nxy\r\n");
        QTest::newRow("negative bulk length") << QByteArray("*3\r\n$7\r\nmessage\r\n$-7\r\n");
        QTest::newRow("count that is no number") << QByteArray("*3x\r\n");
        QTest::newRow("array of 2^28 - 1 items") << QByteArray("*268435455\r\n");
        QTest::newRow("array of 2^31 - 1 items") << QByteArray("*2147483647\r\n");
        QTest::newRow("array beyond 64 bits") << QByteArray("*99999999999999999999\r\n");
        QTest::newRow("bulk of a gigabyte")
            << QByteArray("*3\r\n$7\r\nmessage\r\n$10\r\nblock-order\r\n$1073741824\r\n") + QByteArray(65536, 'x');
        QTest::newRow("header line without end") << QByteArray(4096, '9').prepend('*');
    }
    void aBrokenPushItemDropsTheLinkAndItSubscribesAgain() {
        QFETCH(QByteArray, bytes);
        ScriptedRedisServer server;
        const double peakBefore = peakResidentMegabytes();
        LogCapture log;
        auto notifier = makeNotifier(server.port());
        QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
        QTRY_VERIFY(notifier->state().connected);
        // The drop is seen as it happens: the link may connect again before a poll would look.
        QList<RedisRealtimeState> states;
        const Subscription following =
            notifier->listen([&states](const RedisRealtimeState& state) { states << state; });
        QCOMPARE(server.sendToSubscribers(bytes), 1);

        QTRY_VERIFY(!states.isEmpty() && !states.first().connected);
        QTRY_VERIFY(loggedADrop(log));
        // The next attempt subscribes again, and what comes then reaches the listeners.
        QTRY_COMPARE(server.countOf("SUBSCRIBE"), 2);
        QTRY_VERIFY(notifier->state().connected);
        // The server side of the dropped connection may not have noticed the close yet.
        QTRY_COMPARE(server.subscribers(), 1);
        QCOMPARE(server.sendToSubscribers(respMessage("block-order", "{}")), 1);
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).value<AppRedisEvent>().channel, QStringLiteral("block-order"));
        QVERIFY2(peakResidentMegabytes() - peakBefore < 64, "The reader allocated what a header announced");
    }

    // A reply that begins and never ends leaves the link deaf: it is not connected, and it reconnects.
    void aReplyThatStallsHalfReadIsNoLink_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("half a bulk") << QByteArray("*3\r\n$7\r\nmessage\r\n$11\r\nblock-order\r\n$500000\r\n") +
                                            QByteArray(200000, 'x');
        QTest::newRow("half a header") << QByteArray("*3\r\n$7\r\nmes");
    }
    void aReplyThatStallsHalfReadIsNoLink() {
        QFETCH(QByteArray, bytes);
        ScriptedRedisServer server;
        LogCapture log;
        auto notifier = makeNotifier(server.port());
        QTRY_VERIFY(notifier->state().connected);
        QList<RedisRealtimeState> states;
        const Subscription following =
            notifier->listen([&states](const RedisRealtimeState& state) { states << state; });
        QCOMPARE(server.sendToSubscribers(bytes), 1);
        QTRY_VERIFY(!states.isEmpty() && !states.first().connected);
        QVERIFY(loggedADrop(log));
        QTRY_COMPARE(server.countOf("SUBSCRIBE"), 2);
        QTRY_VERIFY(notifier->state().connected);
    }

    // Many whole messages in one read are all delivered, in order, whatever the reads cut them into.
    void aBurstArrivesWholeAndInOrder() {
        ScriptedRedisServer server;
        auto notifier = makeNotifier(server.port());
        QStringList received;
        connect(notifier.get(), &RedisRealtimeNotifier::eventReceived, this,
                [&received](const AppRedisEvent& event) { received << event.message; });
        QTRY_VERIFY(notifier->state().connected);
        QByteArray burst;
        QStringList sent;
        for (int i = 0; i < 10000; ++i) {
            sent << QString::number(i);
            burst += respMessage("user-update-order", QByteArray::number(i));
        }
        QCOMPARE(server.sendToSubscribers(burst), 1);
        QTRY_COMPARE(received.size(), sent.size());
        QCOMPARE(received, sent);
        QVERIFY(notifier->state().connected);
    }

    // A server that closes right after confirming: the link subscribes again, one attempt after the other.
    void aCloseRightAfterTheConfirmationLeadsToANewSubscription() {
        ScriptedRedisServer server;
        int closes = 0;
        connect(&server, &ScriptedRedisServer::subscribed, this, [&server, &closes] {
            if (closes++ < 2)
                server.closeAll();
        });
        auto notifier = makeNotifier(server.port());
        QTRY_COMPARE(server.countOf("SUBSCRIBE"), 3);
        QTRY_VERIFY(notifier->state().connected);
        QCOMPARE(server.openConnections(), 1);
    }
};

ZANTHOR_TEST(RedisHostileServerTest)
#include "tst_redis_hostile_server.moc"
