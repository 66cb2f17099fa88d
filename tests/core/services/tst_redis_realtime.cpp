#include "core/services/realtime/redis_realtime_notifier.h"
#include "support/redis_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace std::chrono_literals;
using zanthor::test::RedisFixture;

namespace {

struct StateLog {
    QList<RedisRealtimeState> states;
    bool sawSequence(std::initializer_list<std::pair<bool, bool>> expected) const {
        qsizetype from = 0;
        for (const auto& [connected, reconnecting] : expected) {
            bool found = false;
            for (; from < states.size(); ++from) {
                if (states[from].connected == connected && states[from].reconnecting == reconnecting) {
                    found = true;
                    ++from;
                    break;
                }
            }
            if (!found)
                return false;
        }
        return true;
    }
};

} // namespace

class RedisRealtimeTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RedisRealtimeNotifier> makeNotifier(const RedisFixture& redis, StateLog& log,
                                                        Subscription& subscription) {
        auto notifier = std::make_unique<RedisRealtimeNotifier>(
            [&redis] {
                return RedisRealtimeNotifier::Endpoint{redis.host(), redis.port()};
            },
            100ms, 2s);
        subscription = notifier->listen([&log](const RedisRealtimeState& state) { log.states << state; });
        notifier->build();
        return notifier;
    }

private Q_SLOTS:
    void eventsArriveFromEveryChannel() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription);
        QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        QVERIFY(events.isEmpty()); // subscription confirmations are no events

        for (const QString& channel : RedisRealtimeNotifier::kChannels)
            redis.publish(channel.toUtf8(), R"({"restaurant_id": 12})");
        redis.publish("order-change-status", "not json ✓");
        redis.publish("some-other-channel", "{}");
        QTRY_COMPARE(events.size(), RedisRealtimeNotifier::kChannels.size() + 1);
        for (qsizetype i = 0; i < RedisRealtimeNotifier::kChannels.size(); ++i) {
            const auto event = events[i][0].value<AppRedisEvent>();
            QCOMPARE(event.channel, RedisRealtimeNotifier::kChannels[i]);
            QCOMPARE(event.message, QStringLiteral(R"({"restaurant_id": 12})"));
        }
        QCOMPARE(events.last()[0].value<AppRedisEvent>().message, QStringLiteral("not json ✓"));
    }

    void reconnectsAfterTheServerRestarts() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription);
        QTRY_VERIFY(notifier->state().connected);

        redis.stop();
        QTRY_VERIFY(notifier->state().reconnecting);
        QVERIFY(!notifier->state().connected);
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(notifier->state().connected, 10000);
        QVERIFY(log.sawSequence({{true, false}, {false, true}, {true, false}}));

        QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
        QTRY_COMPARE(redis.subscriberCount("misc-update-item-channel"), 1);
        redis.publish("misc-update-item-channel", "{}");
        QTRY_COMPARE(events.size(), 1);
    }

    void aKilledConnectionIsNoticed() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription);
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        redis.command({"CLIENT", "KILL", "TYPE", "pubsub"});
        QTRY_VERIFY(log.sawSequence({{true, false}, {false, true}, {true, false}}));
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
    }

    void keepsTryingWhileNoServerAnswers() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        redis.stop();
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription);
        QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
        // Several attempts fail, one after the other, never nested.
        QTRY_VERIFY(log.states.size() >= 3);
        QVERIFY(!notifier->state().connected);
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(notifier->state().connected, 10000);
        QVERIFY(events.isEmpty());
    }

    void disposeStopsReconnecting() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription);
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        notifier->dispose();
        QTRY_COMPARE(redis.subscriberCount("block-order"), 0);
        QVERIFY(!notifier->state().reconnecting);
    }
};

ZANTHOR_TEST_MAIN(RedisRealtimeTest)
#include "tst_redis_realtime.moc"
