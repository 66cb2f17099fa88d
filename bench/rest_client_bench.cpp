// The cost of the calling rule itself (login context, headers, reply handling, repository frame) on GETs
// against the in-process fake back end with the ping stubbed, beside bare QNetworkAccessManager GETs of the same
// address.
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

QCoro::Task<QByteArray> bareGet(QNetworkAccessManager& manager, QUrl url) {
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QNetworkReply* const answering = reply.get();
    co_await answering;
    co_return reply->readAll();
}

void BM_BareNetworkAccessManagerGet(benchmark::State& state) {
    QNetworkAccessManager manager;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(bareGet(manager, endpoint())));
}

void BM_RestClientGet(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(client->get(endpoint())));
}

void BM_RepositoryFrameGet(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(RepositoryFrame::getRecord<CheckCodeResponse>(
            client, ErrorLogModel{.action = AppLogAction::checkCodeWaiter}, endpoint())));
    }
}

BENCHMARK(BM_BareNetworkAccessManagerGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestClientGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepositoryFrameGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);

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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    client.reset();
    return 0;
}
