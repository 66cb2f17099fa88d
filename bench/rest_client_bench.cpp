// The cost of the calling rule itself (login context, headers, reply handling, repository frame) on GETs
// against the in-process fake back end with the ping stubbed, beside bare QNetworkAccessManager GETs of the same
// request, and of the same address without the headers.
#include "in_turns.h"
#include "support/fake_backend.h"

#include "core/network/login_context.h"
#include "core/network/repository_frame.h"
#include "core/network/rest_client.h"
#include "models/responses/check_code_response.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

zanthor::test::FakeBackend* backend = nullptr;
std::shared_ptr<RestClient> client;

QUrl endpoint() {
    return QUrl(backend->baseUrl() + QStringLiteral("/v1/qr-code"));
}

// The login of the bench; its server address is the fake back end's.
LoginContext benchLogin{
    .serverAddress = std::nullopt, .token = QStringLiteral("bench-token"), .deviceId = QStringLiteral("bench-device")};

// The request the client sends for the bench's login: the back end asks every call for these headers, so they
// are part of the request, not of the client's cost.
QNetworkRequest requestWithTheBackEndHeaders(const QUrl& url) {
    return RestClient::withStandardHeaders(QNetworkRequest(url), benchLogin, QByteArrayLiteral("application/json"));
}

QCoro::Task<QByteArray> bareGet(QNetworkAccessManager& manager, QNetworkRequest request) {
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QNetworkReply* const answering = reply.get();
    co_await answering;
    co_return reply->readAll();
}

// The fake back end records each request: cleared at each call, its list costs every figure the same.
void bareGets(benchmark::State& state, QNetworkRequest (*request)(const QUrl&)) {
    QNetworkAccessManager manager;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(bareGet(manager, request(endpoint()))));
        backend->clearRequests();
    }
}

void BM_BareNetworkAccessManagerGet(benchmark::State& state) {
    bareGets(state, requestWithTheBackEndHeaders);
}

// The same without the back end's headers: what those headers cost in the server and on the wire.
void BM_BareGetWithoutHeaders(benchmark::State& state) {
    bareGets(state, [](const QUrl& url) { return QNetworkRequest(url); });
}

void BM_RestClientGet(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(client->get(endpoint())));
        backend->clearRequests();
    }
}

void BM_RepositoryFrameGet(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(RepositoryFrame::getRecord<CheckCodeResponse>(
            client, ErrorLogModel{.action = AppLogAction::checkCodeWaiter}, endpoint())));
        backend->clearRequests();
    }
}

// Each figure is the median of 31 short runs, taken in turns with the other figures' runs: a slow spell of
// the machine then shifts a few runs of each figure, not the median.
void inTurns(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(300)->Repetitions(31)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_BareNetworkAccessManagerGet)->Apply(inTurns);
BENCHMARK(BM_BareGetWithoutHeaders)->Apply(inTurns);
BENCHMARK(BM_RestClientGet)->Apply(inTurns);
BENCHMARK(BM_RepositoryFrameGet)->Apply(inTurns);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zanthor::test::FakeBackend fake;
    fake.routeJson("GET", "/v1/qr-code", "{\"data\":{\"checkCode\":true,\"appCheck\":\"ok\"}}");
    backend = &fake;
    benchLogin.serverAddress = fake.baseUrl();
    client = std::make_shared<RestClient>(
        std::make_unique<QNetworkAccessManager>(), [] { return benchLogin; },
        [](QString) -> QCoro::Task<bool> { co_return true; }, [](ErrorLogModel) {});

    runBenchmarksInTurns(argc, argv);
    client.reset();
    return 0;
}
