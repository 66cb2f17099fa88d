/*
 * Checks that error reports and the start-up topic fetch follow the deployment settings given to a
 * provider container. Each test starts a fake backend, writes its base URL into the settings,
 * builds a container with those settings as an override and then looks at the requests the backend
 * recorded. The report test runs once per row of its data function, and a row is a callable that
 * hands the report over by its own route.
 */
#include "support/async_test_helpers.h"
#include "support/deployment_override.h"
#include "support/fake_backend.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/state/provider_container.h"
#include "core/network/rest_client_provider.h"
#include "core/services/telegram_noti_service.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "ui/pages/bootstrap/bootstrap_page_provider.h"

#include <functional>

using zanthor::test::kBotToken;

using zanthor::test::FakeBackend;
using zanthor::test::formValue;

namespace {

using Send = std::function<void(ProviderContainer&, ErrorLogModel)>;

} // namespace

// Lets the callable travel through the QTest data table. The macro has to stand outside any
// namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Send)

// The app's error reports go to the chat of the container's deployment settings, whoever hands them over.
class TestContainerReports : public QObject {
    Q_OBJECT

private slots:
    void reportsReachTheDeploymentsChat_data() {
        QTest::addColumn<Send>("send");
        // The lambda is wrapped in Send because a row value must have exactly the type of its
        // column, and a bare lambda has a type of its own.
        QTest::newRow("report service") << Send([](ProviderContainer& container, ErrorLogModel record) {
            TelegramNotiService::reportsTo(container.read(telegramNotiServiceProvider))(std::move(record));
        });
        QTest::newRow("client of the repositories") << Send([](ProviderContainer& container, ErrorLogModel record) {
            container.read(restClientProvider)->report(std::move(record));
        });
    }

    void reportsReachTheDeploymentsChat() {
        QFETCH(Send, send);
        zanthor::test::TemporarySettings settings;
        settings.reopen();
        FakeBackend backend;
        backend.routeTelegram(kBotToken);
        DeploymentSettings deployment;
        deployment.telegramApiUrl = backend.baseUrl();
        deployment.telegramBotToken = kBotToken;
        deployment.telegramChatId = QStringLiteral("-100200300");
        // Declared last, the container is destroyed first, while the backend and the temporary
        // settings still exist.
        ProviderContainer container({zanthor::test::deploymentOverride(deployment)});

        send(container,
             ErrorLogModel{.action = AppLogAction::general, .errorMessage = QStringLiteral("in the kitchen")});

        // Sending gives nothing to wait on, so the check polls while events run. It leaves the
        // test on failure, so constFirst() below does not meet an empty list.
        QTRY_COMPARE(backend.telegramMessages(kBotToken).size(), 1);
        const auto message = backend.telegramMessages(kBotToken).constFirst();
        QCOMPARE(formValue(message, "chat_id"), deployment.telegramChatId);
        QVERIFY(formValue(message, "text").contains(QStringLiteral("in the kitchen")));
    }

    // Start-up reads the report topic of the kept restaurant from the deployment's static host.
    void startupFetchesTheTopicFromTheDeploymentsHost() {
        zanthor::test::TemporarySettings settings;
        settings.reopen();
        LoginResponse login;
        login.restaurant = RestaurantModel{.id = 57};
        QCoro::waitFor(LocalStorage::setDataLogin(login));
        FakeBackend backend;
        // The file maps restaurant ids to topics: the kept login has id 57, whose thread is 77,
        // hence the stored "57,77" at the end.
        backend.routeJson("GET", FakeBackend::topicFilePath(), R"({"57":{"thread_id":77}})");
        DeploymentSettings deployment;
        deployment.staticJsonHost = backend.baseUrl();
        ProviderContainer container({zanthor::test::deploymentOverride(deployment)});
        const BootstrapServices services = BootstrapServices::standard(container.read(zanthorWebServiceProvider),
                                                                       container.read(telegramNotiServiceProvider));

        zanthor::test::wait(services.prepareReports());

        QCOMPARE(backend.requestsTo(FakeBackend::topicFilePath()).size(), 1);
        QCOMPARE(LocalStorage::getTelegramTopic(), QStringLiteral("57,77"));
    }
};

ZANTHOR_TEST(TestContainerReports)
#include "tst_container_reports.moc"
