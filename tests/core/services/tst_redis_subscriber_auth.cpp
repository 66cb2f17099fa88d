/*
 * Drives a RedisSubscriber against a server that each connecting case starts for itself through
 * RedisFixture. Opening, authenticating and subscribing are separate steps, so a connection can be
 * open while the server still refuses its commands. auth() answers with an empty optional when it
 * is accepted and with an error text when it is not. What the server sends after a subscribe
 * arrives through signals, which the cases record with QSignalSpy.
 */
#include "core/services/realtime/redis_subscriber.h"
#include "support/fake_backend.h"
#include "support/redis_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace std::chrono_literals;
using namespace zanthor::test;

Q_DECLARE_METATYPE(std::optional<QByteArray>)

// AUTH before SUBSCRIBE on servers with and without a password.
class RedisSubscriberAuthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void authenticatesThenSubscribes_data() {
        QTest::addColumn<std::optional<QByteArray>>("serverPassword");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        // The space checks that the password reaches the server as one argument; sent as bare
        // words it would be split in two.
        QTest::newRow("right password") << std::optional<QByteArray>("s3cret pass") << QStringLiteral("s3cret pass")
                                        << true;
        QTest::newRow("wrong password") << std::optional<QByteArray>("s3cret pass") << QStringLiteral("guess") << false;
        QTest::newRow("empty password") << std::optional<QByteArray>("s3cret pass") << QString() << false;
        // Redis answers AUTH with an error when it has no password set, so this counts as not
        // accepted.
        QTest::newRow("server without password")
            << std::optional<QByteArray>() << QStringLiteral("s3cret pass") << false;
    }
    void authenticatesThenSubscribes() {
        QFETCH(std::optional<QByteArray>, serverPassword);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        RedisFixture redis;
        redis.setPassword(serverPassword);
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        RedisSubscriber subscriber;
        QCOMPARE(settle(subscriber.open(redis.host(), redis.port(), 5s)).value, std::optional<bool>(true));

        const auto answer = settle(subscriber.auth(password, 5s));
        QVERIFY(answer.done);
        // The outer optional says that the call finished, the inner one holds the error text, so
        // acceptance is an empty inner optional.
        QCOMPARE(!answer.value->has_value(), accepted);
        if (!accepted) {
            QVERIFY(!answer.value->value().isEmpty());
            // The reply never repeats the password.
            QVERIFY(!answer.value->value().contains(QStringLiteral("s3cret")));
            return;
        }
        QSignalSpy items(&subscriber, &RedisSubscriber::itemReceived);
        QVERIFY(subscriber.subscribe({QStringLiteral("payment_result_12_15")}));
        // The subscription takes effect some time after subscribe() returns; publishing before
        // that would reach no one and publish() would give 0.
        QTRY_COMPARE(redis.subscriberCount("payment_result_12_15"), 1);
        QCOMPARE(redis.publish("payment_result_12_15", "paid"), 1);
        // The first item is the server's confirmation of the subscribe, the second the message
        // itself: kind, channel, payload, hence index 2 for "paid".
        QTRY_COMPARE(items.size(), 2);
        QCOMPARE(items.at(1).at(0).toList().at(2).toByteArray(), QByteArray("paid"));
    }

    void aRefusedSubscribeFailsWithTheServersReply() {
        RedisFixture redis;
        redis.setPassword("s3cret pass");
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        RedisSubscriber subscriber;
        QCOMPARE(settle(subscriber.open(redis.host(), redis.port(), 5s)).value, std::optional<bool>(true));
        // Both spies are attached before the subscribe, so a signal sent early is still counted.
        QSignalSpy failed(&subscriber, &RedisSubscriber::failed);
        QSignalSpy items(&subscriber, &RedisSubscriber::itemReceived);
        QVERIFY(subscriber.subscribe({QStringLiteral("payment_result_12_15")}));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("NOAUTH")));
        QVERIFY(!subscriber.isOpen());
        QVERIFY(items.isEmpty());
    }

    void withoutAConnectionAuthFailsAtOnce() {
        RedisSubscriber subscriber;
        const auto answer = settle(subscriber.auth(QStringLiteral("x"), 5s));
        QVERIFY(answer.done);
        QVERIFY(answer.value->has_value());
    }

    void anUnansweredAuthTimesOut() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        RedisSubscriber subscriber;
        QCOMPARE(settle(subscriber.open(redis.host(), redis.port(), 5s)).value, std::optional<bool>(true));
        // A paused server never answers; the wait ends at the timeout.
        QVERIFY(redis.command({"CLIENT", "PAUSE", "3000", "ALL"}).startsWith("+OK"));
        // The pause of 3000 ms outlasts the 300 ms given here, so the server's own refusal cannot
        // arrive first and the text must be that of the timeout.
        const auto answer = settle(subscriber.auth(QStringLiteral("x"), 300ms));
        QVERIFY(answer.done);
        QCOMPARE(*answer.value, std::optional<QString>(QStringLiteral("Connection timed out")));
    }
};

ZANTHOR_TEST(RedisSubscriberAuthTest)
#include "tst_redis_subscriber_auth.moc"
