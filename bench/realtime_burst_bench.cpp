// A burst of realtime events on the home link: 10 000 "user-update-order" messages for one of the waiter's
// online orders arrive in one stream from a Redis peer, over the fake back end. Figures: the REST fetches of the
// online orders they caused (coalesced: at most two), the longest stretch the UI thread stayed busy while they
// were read and handled, and the resident memory afterwards.
#include "resident_memory.h"
#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"

#include "base/state/provider_container.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/services/realtime/resp_reader.h"
#include "core/storages/local_storage.h"
#include "ui/session/online_requests.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace zanthor::test;

namespace {

constexpr int kEvents = 10000;

QByteArray updateMessage(int i) {
    const QByteArray payload = R"({"data":{"type":"updated","data":{"restaurant_id":12,"waiter_id":31,"order_id":15,)"
                               R"("table_name":"A5","seq":)" +
                               QByteArray::number(i) + "}}}";
    return "*3\r\n$7\r\nmessage\r\n$17\r\nuser-update-order\r\n$" + QByteArray::number(payload.size()) + "\r\n" +
           payload + "\r\n";
}

// A Redis peer that confirms the subscription and then sends the whole burst in one write.
class BurstPeer {
public:
    explicit BurstPeer(QByteArray burst) : m_burst(std::move(burst)) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                m_reader.feed(socket->readAll());
                while (const std::optional<RespValue> command = m_reader.next()) {
                    QByteArray confirmations;
                    for (qsizetype i = 1; i < command->items.size(); ++i) {
                        const QByteArray& channel = command->items[i].text;
                        confirmations += "*3\r\n$9\r\nsubscribe\r\n$" + QByteArray::number(channel.size()) + "\r\n" +
                                         channel + "\r\n:" + QByteArray::number(i) + "\r\n";
                    }
                    socket->write(confirmations);
                    pending = socket;
                }
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    void sendBurst() { pending->write(m_burst); }

    QTcpSocket* pending = nullptr;

private:
    QTcpServer m_server;
    RespReader m_reader{RespReader::Limits{.maxBulk = 4096, .maxItems = 16}};
    QByteArray m_burst;
};

void BM_RealtimeBurst(benchmark::State& state) {
    QByteArray burst;
    for (int i = 0; i < kEvents; ++i)
        burst += updateMessage(i);
    for (auto _ : state) {
        TemporarySettings settings;
        settings.reopen();
        RepositoryFixture fixture;
        fixture.init();
        LoginResponse login = sampleLogin(fixture.backend());
        login.restaurant->o2oStatus = true;
        fixture.storeLogin(login);
        LocalStorage::setTypeOrderWaiter(2);
        fixture.backend().routeJson(
            "GET", kOnlinePath,
            R"({"data":[{"order_id":15,"restaurant_id":12,"user_id":31,"items":[{"id":"r","status":0,"list_item":[]}]}]})");

        BurstPeer peer(burst);
        auto realtime = std::make_shared<RedisRealtimeNotifier>([&peer] {
            return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), peer.port()};
        });
        auto overrides = fixture.overrides();
        overrides.push_back(override(redisRealtimeProvider, [realtime](Ref&) { return realtime; }));
        auto container = std::make_unique<ProviderContainer>(std::move(overrides));
        const auto requests = container->read(onlineRequestsProvider);
        requests->addOrderToO2OData(15);
        realtime->build();
        QElapsedTimer waiting;
        waiting.start();
        while (!realtime->state().connected && waiting.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The read that follows the subscription ends before the burst.
        waiting.restart();
        while (fixture.backend().requestsTo(kOnlinePath).isEmpty() && waiting.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        waiting.restart();
        while (waiting.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qsizetype fetchesBefore = fixture.backend().requestsTo(kOnlinePath).size();

        int received = 0;
        QObject::connect(realtime.get(), &RedisRealtimeNotifier::eventReceived, [&received] { ++received; });
        // The longest stretch between two turns of the event loop while the burst is read and handled.
        double longestBlockMs = 0;
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestBlockMs = std::max(longestBlockMs, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        sinceTurn.start();
        turns.start();
        peer.sendBurst();
        waiting.restart();
        while (received < kEvents && waiting.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        turns.stop();
        // Every fetch the burst started ends within two online-fetch delays and their replies.
        waiting.restart();
        while (waiting.elapsed() < 4500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

        state.counters["events"] = double(received);
        state.counters["rest_fetches"] = double(fixture.backend().requestsTo(kOnlinePath).size() - fetchesBefore);
        state.counters["longest_block_ms"] = longestBlockMs;
        state.counters["rss_after_MB"] = residentMegabytes();
        realtime->dispose();
        container.reset();
        fixture.cleanup();
    }
}
BENCHMARK(BM_RealtimeBurst)->Iterations(1)->Unit(benchmark::kMillisecond);

// The handling of the largest message the link takes: its JSON read on the UI thread.
void BM_LargestMessageParse(benchmark::State& state) {
    QByteArray payload = R"({"data":{"type":"updated","data":{"restaurant_id":12,"note":")";
    payload += QByteArray(512 * 1024 - payload.size() - 8, 'x');
    payload += R"("}}})";
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(payload));
}
BENCHMARK(BM_LargestMessageParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
