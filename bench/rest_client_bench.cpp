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

// The request the client sends for the bench's login, headers written out by hand: the back end asks every call
// for them, so they are part of the request, not of the client's cost.
QNetworkRequest requestWithTheBackEndHeaders(const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer bench-token");
    request.setRawHeader("x-status-order", "0");
    request.setRawHeader("x-location", "vi");
    request.setRawHeader("x-device-id", "bench-device");
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<QByteArray> bareGet(QNetworkAccessManager& manager, QNetworkRequest request) {
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QNetworkReply* const answering = reply.get();
    co_await answering;
    co_return reply->readAll();
}

// The fake back end records each request: cleared at each call, its list costs every figure the same.
void BM_BareNetworkAccessManagerGet(benchmark::State& state) {
    QNetworkAccessManager manager;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(bareGet(manager, requestWithTheBackEndHeaders(endpoint()))));
        backend->clearRequests();
    }
}

// The same without the back end's headers: what those headers cost in the server and on the wire.
void BM_BareGetWithoutHeaders(benchmark::State& state) {
    QNetworkAccessManager manager;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(bareGet(manager, QNetworkRequest(endpoint()))));
        backend->clearRequests();
    }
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

// Each figure is the median of nine runs, taken in turns with the other figures' runs.
void inTurns(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(1000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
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
    const LoginContext context{.serverAddress = fake.baseUrl(),
                               .token = QStringLiteral("bench-token"),
                               .deviceId = QStringLiteral("bench-device")};
    client = std::make_shared<RestClient>(
        std::make_unique<QNetworkAccessManager>(), [context] { return context; },
        [](QString) -> QCoro::Task<bool> { co_return true; }, [](ErrorLogModel) {});

    runBenchmarksInTurns(argc, argv);
    client.reset();
    return 0;
}
