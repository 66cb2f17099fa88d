#pragma once

#include "support/fake_backend.h"

#include "configs/deployment_settings.h"
#include "core/network/app_exception.h"
#include "core/network/login_context.h"
#include "core/network/responses/login_response.h"
#include "core/network/rest_client.h"
#include "core/state/provider_container.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace zanthor::test {

// The text of a failure that is an AppException; a marker text for any other failure.
QString appExceptionText(const std::exception_ptr& failure);

// What the repository tests share: settings in a temporary folder, the fake back end serving the sample
// restaurant, a client with a stubbed ping whose error reports, with a fixed time, reach the fake chat bot.
class RepositoryFixture {
public:
    RepositoryFixture();

    // Once per test case: the settings store.
    void initTestCase();
    // Before each test: a fresh back end with the sample restaurant and its stored login.
    void init();
    void cleanup();

    FakeBackend& backend() { return *m_backend; }
    QUrl url(const QString& path) const;

    // The client to give repositories: it sends with loginContext, pings through ping() and reports to the fake
    // chat bot.
    const std::shared_ptr<RestClient>& client() const { return m_client; }
    // A container whose repositories send through client().
    std::vector<ProviderOverride> overrides() const;
    // The stubbed ping, also for the printers of the order repository.
    RestClient::ReachabilityCheck ping();

    // Read before each request; init() points it at the back end.
    LoginContext loginContext;
    // Hosts whose ping fails (printers); the server host always answers unless serverAnswers is false.
    QSet<QString> unreachable;
    bool serverAnswers = true;
    // Hosts other than the server that were pinged, in order.
    QStringList pinged;

    // The stored login: the sample restaurant's, or none.
    void storeLogin(std::optional<LoginResponse> login);
    // A stored login that cannot be read (a restaurant id of the wrong type).
    void storeUnreadableLogin();

    // The texts of the reports sent so far.
    QStringList reports() const;
    // Waits for the count of reports to reach n; the reports then.
    QStringList waitForReports(int n);
    // The body of the last request to the path, as text.
    QString lastBody(const QString& path) const;

    // The text after the first line of the report that starts with start.
    static QString reportLine(const QString& report, const QString& start);
    // The report's request and response code blocks.
    static QStringList codeBlocks(const QString& report);

private:
    QCoro::Task<bool> answerPing(QString host);
    // Opens a new settings file holding the given raw values and the server address.
    void openFreshSettings(const QHash<QString, QString>& values);
    // Reports from now on go through a service that has cached nothing yet.
    void freshReports();

    QTemporaryDir m_folder;
    std::unique_ptr<FakeBackend> m_backend;
    DeploymentSettings m_deployment;
    FailureReport m_report;
    std::shared_ptr<RestClient> m_client;
    int m_storeCount = 0;
};

} // namespace zanthor::test
