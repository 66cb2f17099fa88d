#pragma once

#include "support/fake_backend.h"
#include "support/fixture_stored_data.h"

#include "base/config/deployment_settings.h"
#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/network/login_context.h"
#include "core/network/rest_client.h"
#include "models/responses/login_response.h"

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

// What a call ended with: empty when it succeeded, else the text of its failure. A call that has not ended
// stops the test program.
template <typename T>
QString failureText(const Settled<T>& settled) {
    if (!settled.done)
        qFatal("The call did not end");
    return settled.failure ? appExceptionText(settled.failure) : QString();
}

// What the repository tests share: the fake back end serving the sample restaurant, a client with a stubbed
// ping whose error reports, with a fixed time, reach the fake chat bot, and the stored data the repositories
// read (the settings store's while a test has it open, otherwise the fixture's own).
class RepositoryFixture {
public:
    RepositoryFixture();

    // Once per test case, for tests whose screens read the settings store: opens one in a temporary folder.
    void initTestCase();
    // Before each test: a fresh back end with the sample restaurant and its stored login.
    void init();
    void cleanup();

    FakeBackend& backend() { return *m_backend; }
    QUrl url(const QString& path) const;

    // The client to give repositories: it sends with loginContext, pings through ping() and reports to the fake
    // chat bot.
    const std::shared_ptr<RestClient>& client() const { return m_client; }
    // The stored data to give repositories.
    const std::shared_ptr<FixtureStoredData>& storedData() const { return m_stored; }
    // A container whose repositories send through client() and read storedData(), whose screens and
    // repositories ping through ping(), and whose device reports a fixed Wi-Fi (no host tool runs).
    std::vector<ProviderOverride> overrides();
    // The stubbed ping, also for the printers of the order repository.
    HostPing ping();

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
    // The stored bearer token.
    void storeToken(const QString& token);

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
    // The ping of a fixture that is gone.
    static QCoro::Task<bool> noAnswer();
    // Opens a new settings file holding the given raw values and the server address.
    void openFreshSettings(const QHash<QString, QString>& values);
    // Reports from now on go through a service that has cached nothing yet.
    void freshReports();

    QTemporaryDir m_folder;
    std::unique_ptr<FakeBackend> m_backend;
    DeploymentSettings m_deployment;
    FailureReport m_report;
    // Gone with the fixture: a client that outlives it (a read of an ended test still running) no longer calls it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<RestClient> m_client;
    std::shared_ptr<FixtureStoredData> m_stored = std::make_shared<FixtureStoredData>();
    int m_storeCount = 0;
};

} // namespace zanthor::test
