// The cost of the calling rule itself (refresh of the cached values, headers, reply handling, repository
// frame) on GETs against the in-process fake back end with the ping stubbed, beside bare QNetworkAccessManager
// GETs of the same address.
#include "support/fake_backend.h"

#include "configs/api_config.h"
#include "core/network/repository_frame.h"
#include "core/network/responses/check_code_response.h"
#include "core/network/rest_client.h"
#include "core/platform/secret_store.h"
#include "core/services/local_network_service.h"
#include "core/storages/local_storage.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroNetworkReply>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QUrl endpoint() {
    return QUrl(ApiConfig::qrCode);
}

QCoro::Task<QByteArray> bareGet(QNetworkAccessManager& manager, QUrl url) {
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    co_await reply.get();
    co_return reply->readAll();
}

void BM_BareNetworkAccessManagerGet(benchmark::State& state) {
    QNetworkAccessManager manager;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(bareGet(manager, endpoint())));
}

void BM_RestClientGet(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(restClient().get(endpoint())));
}

void BM_RepositoryFrameGet(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(RepositoryFrame::getRecord<CheckCodeResponse>(
            ErrorLogModel{.action = AppLogAction::checkCodeWaiter}, endpoint())));
    }
}

BENCHMARK(BM_BareNetworkAccessManagerGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestClientGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepositoryFrameGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QCoro::waitFor(LocalStorage::initialize(folder.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
    LocalStorage::initializeDeviceConfig();
    QCoro::waitFor(LocalStorage::setToken(QStringLiteral("bench-token")));
    zanthor::test::FakeBackend fake;
    fake.routeJson("GET", "/v1/qr-code", R"({"data":{"checkCode":true,"appCheck":"ok"}})");
    ApiConfig::changeApi(fake.baseUrl());
    LocalStorage::setApiUrl(fake.baseUrl());
    LocalNetworkService::setPinger([](QString) -> QCoro::Task<bool> { co_return true; });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LocalNetworkService::setPinger({});
    return 0;
}
