#include "core/services/realtime/redis_realtime_notifier.h"
#include "support/redis_fixture.h"
#include "support/test_registry.h"

#include <QMutex>
#include <QSignalSpy>

#include <dlfcn.h>
#include <netdb.h>

#include <thread>

using namespace std::chrono_literals;
using zanthor::test::RedisFixture;

namespace {

struct NameLookup {
    QByteArray name;
    std::thread::id thread;
};

QMutex lookupsMutex;
QList<NameLookup> lookups;

QList<NameLookup> lookupsOf(const QByteArray& name) {
    QMutexLocker locker(&lookupsMutex);
    QList<NameLookup> found;
    for (const NameLookup& lookup : std::as_const(lookups)) {
        if (lookup.name == name)
            found << lookup;
    }
    return found;
}

} // namespace

// Every name lookup of this process passes here, so that a test can tell on which thread names are resolved.
extern "C" int getaddrinfo(const char* __restrict name, const char* __restrict service,
                           const struct addrinfo* __restrict hints, struct addrinfo** __restrict result) {
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    {
        QMutexLocker locker(&lookupsMutex);
        lookups.append({QByteArray(name), std::this_thread::get_id()});
    }
    return next(name, service, hints, result);
}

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
    // On the fixture's host, or on host when one is given.
    std::unique_ptr<RedisRealtimeNotifier> makeNotifier(const RedisFixture& redis, StateLog& log,
                                                        Subscription& subscription, const QString& host = {}) {
        auto notifier = std::make_unique<RedisRealtimeNotifier>(
            [&redis, host] {
                return RedisRealtimeNotifier::Endpoint{host.isEmpty() ? redis.host() : host, redis.port()};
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

    void hostNamesAreResolvedOffTheUiThread() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription, QStringLiteral("localhost"));
        QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        redis.publish("block-order", "{}");
        QTRY_COMPARE(events.size(), 1);

        const QList<NameLookup> found = lookupsOf("localhost");
        QVERIFY(!found.isEmpty());
        for (const NameLookup& lookup : found)
            QVERIFY(lookup.thread != std::this_thread::get_id());
    }

    void disposingAPendingConnectLeadsToANewOne_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("while connecting") << QString();
        QTest::newRow("while resolving the name") << QStringLiteral("localhost");
    }
    void disposingAPendingConnectLeadsToANewOne() {
        QFETCH(QString, host);
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription, host);
        QVERIFY(!notifier->state().connected);
        notifier->disposeConnection();
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        QVERIFY(log.sawSequence({{false, true}, {true, false}}));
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

ZANTHOR_TEST(RedisRealtimeTest)
#include "tst_redis_realtime.moc"
