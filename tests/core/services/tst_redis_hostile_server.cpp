#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/services/realtime/redis_subscriber.h"
#include "support/log_capture.h"
#include "support/scripted_redis_server.h"
#include "support/test_registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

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

    // `configure` tunes the notifier before it connects.
    std::unique_ptr<RedisRealtimeNotifier>
    makeNotifier(quint16 port, const std::function<void(RedisRealtimeNotifier&)>& configure = {},
                 std::chrono::milliseconds stallTimeout = 300ms) {
        auto notifier = std::make_unique<RedisRealtimeNotifier>(
            [port] {
                return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), port};
            },
            50ms, 5s, stallTimeout);
        if (configure)
            configure(*notifier);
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
        QTest::newRow("the start of a bulk of a gigabyte")
            << QByteArray("*3\r\n$7\r\nmessage\r\n$11\r\nblock-order\r\n$1073741824\r\n") + QByteArray(65536, 'x');
    }
    void aReplyThatStallsHalfReadIsNoLink() {
        QFETCH(QByteArray, bytes);
        ScriptedRedisServer server;
        const double peakBefore = peakResidentMegabytes();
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
        QVERIFY2(peakResidentMegabytes() - peakBefore < 64, "The reader held what a header announced");
    }

    // A message over the reader's limit, on any channel, is read past and logged once; the link stays, and the
    // messages around it arrive in order, however the bytes are cut.
    void anOverLongMessageIsDiscardedAndTheLinkStays_data() {
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<int>("pieces");
        QTest::newRow("unhandled channel") << QByteArray("block-order") << 1;
        QTest::newRow("staff calls") << QByteArray("call-staff-channel") << 1;
        QTest::newRow("sent in pieces") << QByteArray("block-order") << 37;
    }
    void anOverLongMessageIsDiscardedAndTheLinkStays() {
        QFETCH(QByteArray, channel);
        QFETCH(int, pieces);
        ScriptedRedisServer server;
        LogCapture log;
        auto notifier = makeNotifier(server.port());
        QStringList received;
        connect(notifier.get(), &RedisRealtimeNotifier::eventReceived, this,
                [&received](const AppRedisEvent& event) { received << event.message; });
        QTRY_VERIFY(notifier->state().connected);
        QList<RedisRealtimeState> states;
        const Subscription following =
            notifier->listen([&states](const RedisRealtimeState& state) { states << state; });

        constexpr int kOverLimit = 513 * 1024;
        QByteArray bytes;
        QStringList sent;
        for (int i = 0; i < 300; ++i) {
            if (i == 150)
                bytes += respMessage(channel, QByteArray(kOverLimit, 'x'));
            sent << QString::number(i);
            bytes += respMessage("call-staff-channel", QByteArray::number(i));
        }
        const qsizetype piece = bytes.size() / pieces + 1;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            QCOMPARE(server.sendToSubscribers(bytes.mid(at, piece)), 1);

        QTRY_COMPARE(received.size(), sent.size());
        QCOMPARE(received, sent);
        QVERIFY(states.isEmpty());
        QCOMPARE(server.countOf("SUBSCRIBE"), 1);
        QVERIFY(!loggedADrop(log));
        const QStringList warnings = log.warnings(QStringLiteral("zanthor.core"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QString::number(kOverLimit)), qPrintable(warnings.first()));
    }

    // A subscribed link sends PING after each quiet spell: a server that answers keeps it, one that has hung
    // while its TCP stays up loses it once the answer is late, and the link subscribes again.
    void aSubscribedLinkPingsTheServer_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("server answers") << true;
        QTest::newRow("server hangs") << false;
    }
    void aSubscribedLinkPingsTheServer() {
        QFETCH(bool, answers);
        ScriptedRedisServer server;
        if (!answers)
            server.answer("PING", [](const QList<QByteArray>&) { return QByteArray(); });
        LogCapture log;
        auto notifier = makeNotifier(
            server.port(), [](RedisRealtimeNotifier& link) { link.setPingInterval(50ms); }, answers ? 30s : 300ms);
        QTRY_VERIFY(notifier->state().connected);
        QList<RedisRealtimeState> states;
        const Subscription following =
            notifier->listen([&states](const RedisRealtimeState& state) { states << state; });
        if (answers) {
            QTRY_VERIFY(server.countOf("PING") >= 4);
            QVERIFY(states.isEmpty());
            QCOMPARE(server.countOf("SUBSCRIBE"), 1);
            QVERIFY(!loggedADrop(log));
            return;
        }
        QTRY_VERIFY(!states.isEmpty() && !states.first().connected);
        QVERIFY(log.warnings(QStringLiteral("zanthor.core"))
                    .filter(QStringLiteral("The Redis connection is dropped: No answer to PING"))
                    .size() == 1);
        QTRY_COMPARE(server.countOf("SUBSCRIBE"), 2);
        QTRY_VERIFY(notifier->state().connected);
    }

    // While subscriptions end young the wait before the next attempt doubles, up to its cap; subscriptions that
    // last keep the reconnect delay.
    void subscriptionsThatEndYoungBackOff_data() {
        QTest::addColumn<int>("lastingMillis");
        QTest::addColumn<QStringList>("waits");
        QTest::newRow("ending young") << 60000 << QStringList{"100", "200", "400", "400"};
        QTest::newRow("lasting") << 0 << QStringList{"50", "50", "50", "50"};
    }
    void subscriptionsThatEndYoungBackOff() {
        QFETCH(int, lastingMillis);
        QFETCH(QStringList, waits);
        ScriptedRedisServer server;
        LogCapture log;
        auto notifier = makeNotifier(server.port(), [lastingMillis](RedisRealtimeNotifier& link) {
            link.setBackoff(400ms, std::chrono::milliseconds(lastingMillis));
        });
        int ends = 0;
        connect(notifier.get(), &RedisRealtimeNotifier::subscribed, this, [&server, &ends] {
            if (ends++ < 4)
                server.closeAll();
        });
        QTRY_COMPARE(server.countOf("SUBSCRIBE"), 5);
        QTRY_VERIFY(notifier->state().connected);
        const QRegularExpression wait(QStringLiteral("^The realtime link connects again in (\\d+) ms$"));
        QStringList logged;
        for (const auto& message : log.messages()) {
            if (const QRegularExpressionMatch match = wait.match(message.text); match.hasMatch())
                logged << match.captured(1);
        }
        QCOMPARE(logged, waits);
    }

    // A server's text reaches the log as one line, cut: it cannot forge log lines or flood them.
    void aServerTextIsLoggedOnOneLine() {
        ScriptedRedisServer server;
        server.answer("SUBSCRIBE", [](const QList<QByteArray>&) {
            return "-ERR refused\nThe Redis connection is fine " + QByteArray(3000, 'x') + "\r\n";
        });
        LogCapture log;
        auto notifier = makeNotifier(server.port());
        QTRY_VERIFY(server.countOf("SUBSCRIBE") >= 2);
        QTRY_VERIFY(!log.warnings(QStringLiteral("zanthor.core")).filter(QStringLiteral("ERR refused")).isEmpty());
        for (const QString& warning : log.warnings(QStringLiteral("zanthor.core"))) {
            QVERIFY2(!warning.contains(QLatin1Char('\n')) && !warning.contains(QLatin1Char('\r')), qPrintable(warning));
            QVERIFY2(warning.size() < 400, qPrintable(warning));
        }
        QVERIFY(!notifier->state().connected);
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
