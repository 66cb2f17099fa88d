/*
 * Runs the RedisRealtimeNotifier against real Redis servers, and against a peer that stays silent,
 * to check when it connects, drops, retries and moves. A test starts a fixture, builds a notifier
 * with a listener that fills a StateLog, then publishes or breaks something and polls while the
 * event loop runs. Passing states are checked in the log, since the link may be up again before a
 * poll looks. Name lookups of the process are recorded in a list shared between threads and
 * guarded by a mutex.
 */
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "support/async_test_helpers.h"
#include "support/redis_fixture.h"
#include "support/test_registry.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <dlfcn.h>
#include <netdb.h>

#include <thread>

using namespace std::chrono_literals;
using zanthor::test::RedisFixture;

namespace {

// Pairs a looked-up name with the thread that asked for it.
struct NameLookup {
    QByteArray name;
    std::thread::id thread;
};

// Lookups come from other threads than the one that runs the tests, so both the append and the
// read take this lock.
QMutex lookupsMutex;
QList<NameLookup> lookups;

// Returns a copy made under the lock, so the caller can walk it while other threads go on adding.
// The list is not cleared between tests: the result covers the whole process so far.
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
    // RTLD_NEXT finds the definition after this one in load order, the system's own; a plain
    // lookup by name could find this function again and recurse. Being a static local, it is
    // resolved once, even with several threads arriving together.
    static const auto next = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    {
        // The inner block frees the lock before the real lookup, which can block for long and
        // would hold up other threads.
        QMutexLocker locker(&lookupsMutex);
        // The name is copied, because the caller's buffer need not outlive the call. A null name,
        // which getaddrinfo allows, is stored as an empty one.
        lookups.append({QByteArray(name), std::this_thread::get_id()});
    }
    return next(name, service, hints, result);
}

namespace {

struct StateLog {
    QList<RedisRealtimeState> states;
    // Looks for the expected (connected, reconnecting) pairs in this order, with other states
    // allowed between them.
    bool sawSequence(std::initializer_list<std::pair<bool, bool>> expected) const {
        // Kept across the expected pairs, so a later pair is searched only behind the earlier
        // match. Expecting {false, true} twice therefore needs two separate entries.
        qsizetype from = 0;
        for (const auto& [connected, reconnecting] : expected) {
            bool found = false;
            for (; from < states.size(); ++from) {
                if (states[from].connected == connected && states[from].reconnecting == reconnecting) {
                    found = true;
                    // The break skips the loop's own increment; without this step the same entry
                    // could match the next pair as well.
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

// A peer that takes connections and never answers a word.
class SilentServer {
public:
    SilentServer() {
        // No port is given, so the system picks a free one, which port() reports.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                // Holding the socket keeps the connection open: the client meets silence, not a
                // close.
                m_sockets.emplace_back(socket);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    // Must be declared after m_server. The sockets are children of the server, and members are
    // destroyed in reverse order, so they go first and leave their parent; the other way round
    // they would be deleted twice.
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    int m_connections = 0;
};

// Gives the stored login a Redis port, the one part of it that differs between calls in these
// tests.
LoginResponse loginWithRedisPort(quint16 port) {
    LoginResponse login;
    login.token = QStringLiteral("tok");
    login.redisPort = port;
    return login;
}

} // namespace

class RedisRealtimeTest : public QObject {
    Q_OBJECT
private:
    // On the fixture's host, or on host when one is given.
    std::unique_ptr<RedisRealtimeNotifier> makeNotifier(const RedisFixture& redis, StateLog& log,
                                                        Subscription& subscription, const QString& host = {}) {
        // The endpoint function holds the fixture by reference, and the listener does the same
        // with the log. Callers declare both before the notifier, so they outlive it.
        auto notifier = std::make_unique<RedisRealtimeNotifier>(
            [&redis, host] {
                return RedisRealtimeNotifier::Endpoint{host.isEmpty() ? redis.host() : host, redis.port()};
            },
            100ms, 2s);
        // The listener is added before build(), so the first change of state is already in the
        // log.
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
        // Asks the server itself whether it counts the subscriber, before anything is published.
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        QVERIFY(events.isEmpty()); // subscription confirmations are no events

        for (const QString& channel : RedisRealtimeNotifier::kChannels)
            redis.publish(channel.toUtf8(), R"({"restaurant_id": 12})");
        // A text that is no JSON must pass through unchanged, including its non-ASCII character.
        redis.publish("order-change-status", "not json ✓");
        // Nobody subscribed to this channel, so the expected count is one per known channel plus
        // one for the text before.
        redis.publish("some-other-channel", "{}");
        QTRY_COMPARE(events.size(), RedisRealtimeNotifier::kChannels.size() + 1);
        // Events must come in the order of publishing, which is the order of kChannels.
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

        // Stopping the server ends the connection from the far side, and the link has to notice
        // this by itself.
        redis.stop();
        QTRY_VERIFY(notifier->state().reconnecting);
        QVERIFY(!notifier->state().connected);
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(notifier->state().connected, 10000);
        // The log must show up, down and up again, which rules out a link that merely kept its old
        // state.
        QVERIFY(log.sawSequence({{true, false}, {false, true}, {true, false}}));

        QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
        // Redis keeps no published message for later subscribers, so publishing before the new
        // subscription stands would lose it.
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
        // Closes the subscriber's connection while the server keeps running, so a new attempt can
        // succeed at once.
        redis.command({"CLIENT", "KILL", "TYPE", "pubsub"});
        // Read from the log, because the reconnecting state may be over before a poll would see
        // it.
        QTRY_VERIFY(log.sawSequence({{true, false}, {false, true}, {true, false}}));
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
    }

    void keepsTryingWhileNoServerAnswers() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        // The fixture has been started once and is now down, so attempts fail until the same
        // fixture starts again below.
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
        // Failed attempts show up as states and must not reach the listeners as events.
        QVERIFY(events.isEmpty());
    }

    void hostNamesAreResolvedOffTheUiThread() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        // A name instead of the fixture's own host, so that connecting has to go through
        // getaddrinfo.
        auto notifier = makeNotifier(redis, log, subscription, QStringLiteral("localhost"));
        QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        redis.publish("block-order", "{}");
        QTRY_COMPARE(events.size(), 1);

        const QList<NameLookup> found = lookupsOf("localhost");
        // Without this check the loop below would pass on an empty list and prove nothing.
        QVERIFY(!found.isEmpty());
        // The test body runs on the thread of the event loop, so its id is the one no lookup may
        // carry. Lookups of this name by earlier tests are held to the same rule.
        for (const NameLookup& lookup : found)
            QVERIFY(lookup.thread != std::this_thread::get_id());
    }

    void disposingAPendingConnectLeadsToANewOne_data() {
        QTest::addColumn<QString>("host");
        // An empty host makes makeNotifier fall back to the fixture's own.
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
        // build() returns before the link is up, so the next call meets an attempt still under
        // way.
        QVERIFY(!notifier->state().connected);
        // Drops the attempt but not the notifier: unlike after dispose(), a new attempt must
        // follow.
        notifier->disposeConnection();
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("block-order"), 1);
        QVERIFY(log.sawSequence({{false, true}, {true, false}}));
    }

    // The link shows connected only once the server has confirmed the subscription: a server that wants a
    // password refuses it, a silent peer never answers; both keep the link trying, never connected.
    void connectedOnlyOnceTheSubscriptionIsConfirmed_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("server wants a password") << false;
        QTest::newRow("peer never answers") << true;
    }
    void connectedOnlyOnceTheSubscriptionIsConfirmed() {
        QFETCH(bool, silent);
        RedisFixture redis;
        // Set before the start, so the server asks for it from its first connection on, while the
        // notifier is given none.
        redis.setPassword("realtime-secret");
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        SilentServer peer;
        const quint16 port = silent ? peer.port() : redis.port();
        // Built by hand, since makeNotifier knows only the fixture's port, and with shorter times,
        // so that two failed attempts pass quickly.
        auto notifier = std::make_unique<RedisRealtimeNotifier>(
            [port] {
                return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), port};
            },
            50ms, 300ms);
        StateLog log;
        Subscription subscription = notifier->listen([&log](const RedisRealtimeState& state) { log.states << state; });
        // The expected pair is listed twice below, and the log must hold two such entries, not one
        // that matches twice.
        notifier->build();
        // Two attempts have ended, each after its own reconnect delay.
        QTRY_VERIFY(log.sawSequence({{false, true}, {false, true}}));
        // Shows that the attempts did reach the peer and were not refused on the way.
        if (silent)
            QTRY_VERIFY(peer.connections() >= 2);
        // Goes through the whole log: a link that was connected for a moment would be missed by a
        // look at the present state.
        for (const RedisRealtimeState& state : std::as_const(log.states))
            QVERIFY(!state.connected);
    }

    // The link of the whole run follows the stored server: a login with another Redis port or another server
    // address moves it at once; other settings, or the same endpoint written again, leave it standing.
    void followsTheStoredServer_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<bool>("toSecond");
        QTest::newRow("login with another Redis port") << "second port" << true << true;
        QTest::newRow("another server address") << "address" << true << false;
        QTest::newRow("the same login again") << "same port" << false << false;
        QTest::newRow("another setting") << "language" << false << false;
    }
    void followsTheStoredServer() {
        QFETCH(QString, change);
        QFETCH(bool, moves);
        QFETCH(bool, toSecond);
        zanthor::test::TemporarySettings settings;
        // Opens the temporary settings before anything is stored, since the endpoint is read from
        // there.
        settings.reopen();
        RedisFixture first;
        RedisFixture second;
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        QVERIFY2(second.start(), qPrintable(second.errorString()));
        // The endpoint draws on two stored values: this address and the Redis port of the login.
        // The rows change one of them at a time.
        LocalStorage::setApiUrl(QStringLiteral("http://127.0.0.1:8000"));
        zanthor::test::wait(LocalStorage::setDataLogin(loginWithRedisPort(first.port())));
        auto notifier = std::make_shared<RedisRealtimeNotifier>(storedRealtimeEndpoint, 50ms, 2s);
        // Ties the notifier to changes of the stored settings; without it a new login would leave
        // the link on the old server.
        followServerSettings(notifier);
        notifier->build();
        QTRY_VERIFY(notifier->state().connected);
        QCOMPARE(first.subscriberCount("user-create-order"), 1);

        // The row named "same port" writes the login again with equal values, so a write alone
        // must not move the link.
        if (change == QLatin1String("second port"))
            zanthor::test::wait(LocalStorage::setDataLogin(loginWithRedisPort(second.port())));
        else if (change == QLatin1String("same port"))
            zanthor::test::wait(LocalStorage::setDataLogin(loginWithRedisPort(first.port())));
        else if (change == QLatin1String("address"))
            LocalStorage::changeServerConfig(QStringLiteral("http://127.0.0.9:8000"), 0, false, std::nullopt);
        else
            LocalStorage::setLanguageLocal(QStringLiteral("en"));
        // Checked without polling: when the setting has been written, the old link must already be
        // down, or still up if the endpoint is the same.
        QCOMPARE(notifier->state().connected, !moves);

        // Polled, because the server learns of the closed connection a little later than the
        // notifier.
        if (moves)
            QTRY_COMPARE(first.subscriberCount("user-create-order"), 0);
        if (toSecond) {
            QTRY_VERIFY(notifier->state().connected);
            QTRY_COMPARE(second.subscriberCount("user-create-order"), 1);
            QSignalSpy events(notifier.get(), &RedisRealtimeNotifier::eventReceived);
            // The returned 1 is the number of subscribers the second server delivered to.
            QCOMPARE(second.publish("user-create-order", "{}"), 1);
            QTRY_COMPARE(events.size(), 1);
        }
        if (!moves)
            QCOMPARE(first.subscriberCount("user-create-order"), 1);
        notifier->dispose();
    }

    // A message over the link's limit, published amid staff calls, is read past: every other message arrives, in
    // order, and the link never drops.
    void anOverLongMessageCostsNoOtherMessage() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        StateLog log;
        Subscription subscription;
        auto notifier = makeNotifier(redis, log, subscription);
        QStringList received;
        connect(notifier.get(), &RedisRealtimeNotifier::eventReceived, this,
                [&received](const AppRedisEvent& event) { received << event.message; });
        QTRY_VERIFY(notifier->state().connected);
        QTRY_COMPARE(redis.subscriberCount("call-staff-channel"), 1);
        // The count is taken once the link stands, so the comparison at the end covers just the
        // time of the messages.
        const qsizetype statesBefore = log.states.size();

        QStringList sent;
        for (int i = 0; i < 60; ++i) {
            // 513 * 1024 is 525312 bytes, sent after number 29. It is not added to `sent`, so 60
            // messages are expected, and the 1 shows that the server did pass it on.
            if (i == 30)
                QCOMPARE(redis.publish("call-staff-channel", QByteArray(513 * 1024, 'x')), 1);
            sent << QString::number(i);
            QCOMPARE(redis.publish("call-staff-channel", QByteArray::number(i)), 1);
        }
        QTRY_COMPARE(received.size(), sent.size());
        QCOMPARE(received, sent);
        // An unchanged count means no drop, not even one that was repaired in between.
        QCOMPARE(log.states.size(), statesBefore);
    }

    // A subscribed link sends PING to the server, which answers in its subscribed form; the link stays.
    void aSubscribedLinkPingsTheServer() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        const auto pings = [&redis] {
            // The server's own command statistics are read, so the notifier is not asked about
            // itself.
            const QByteArray info = redis.command({"INFO", "commandstats"});
            const qsizetype at = info.indexOf("cmdstat_ping:calls=");
            // The prefix is 19 characters long, and the number runs up to the next comma:
            // "cmdstat_ping:calls=7,usec=..." gives 7. The entry is absent until a first PING,
            // which counts as 0.
            return at < 0 ? 0 : info.mid(at + 19).split(',').value(0).toLongLong();
        };
        auto notifier = std::make_unique<RedisRealtimeNotifier>(
            [&redis] {
                return RedisRealtimeNotifier::Endpoint{redis.host(), redis.port()};
            },
            100ms, 5s, 30s);
        // Set before build(), so the short interval holds from the first subscription on.
        notifier->setPingInterval(50ms);
        StateLog log;
        const Subscription subscription =
            notifier->listen([&log](const RedisRealtimeState& state) { log.states << state; });
        notifier->build();
        QTRY_VERIFY(notifier->state().connected);
        // A baseline, so that pings counted before this point do not help the check to pass.
        const qint64 before = pings();
        QTRY_VERIFY(pings() >= before + 3);
        QVERIFY(notifier->state().connected);
        // The one entry is the change to connected; a drop would have added more.
        QCOMPARE(log.states.size(), 1);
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
        // The server counting no subscriber shows that the connection is really closed, not just
        // marked so.
        QTRY_COMPARE(redis.subscriberCount("block-order"), 0);
        QVERIFY(!notifier->state().reconnecting);
    }
};

ZANTHOR_TEST(RedisRealtimeTest)
#include "tst_redis_realtime.moc"
