/*
 * Gives tests a RestClient that talks to a fake back end, with pings, stored login and error
 * reports under the test's control. init() builds a new back end and resets the per-test state,
 * and cleanup() drops the back end, while the client and the stored-data object last as long as
 * the fixture. Login and token go to LocalStorage while a settings store is open, otherwise into
 * m_stored. Error reports pass from the client through m_report to the fake bot, where reports()
 * reads them back.
 */
#include "support/repository_fixture.h"

#include "support/sample_restaurant.h"

#include "base/records/json.h"
#include "base/records/record.h"
#include "core/network/rest_client_provider.h"
#include "core/platform/secret_store.h"
#include "core/platform/wifi_info.h"
#include "core/services/host_ping_provider.h"
#include "core/services/telegram_noti_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings_store.h"
#include "core/storages/settings_stored_data.h"
#include "core/storages/storage_providers.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace zanthor::test {

namespace {

const QString kBotToken = QStringLiteral("123456:ABC-def_ghi");

} // namespace

// Rethrowing is the way to learn the type behind an exception_ptr. A null pointer throws nothing
// and falls through to the last return, so it gives its own marker text.
QString appExceptionText(const std::exception_ptr& failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        return exception.messageError;
    } catch (...) {
        return QStringLiteral("<not an AppException>");
    }
    return QStringLiteral("<no failure>");
}

// The callbacks and ping() take a weak_ptr from m_alive while m_client is being built, so m_alive
// must stay declared before m_client. m_report is not set here: init() does that through
// storeLogin() and freshReports().
RepositoryFixture::RepositoryFixture()
    : m_client(std::make_shared<RestClient>(
          std::make_unique<QNetworkAccessManager>(),
          [this, alive = std::weak_ptr<bool>(m_alive)] { return alive.expired() ? LoginContext() : loginContext; },
          ping(),
          [this, alive = std::weak_ptr<bool>(m_alive)](ErrorLogModel record) {
              if (!alive.expired())
                  m_report(std::move(record));
          })) {}

void RepositoryFixture::initTestCase() {
    QCoro::waitFor(
        LocalStorage::initialize(m_folder.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
}

// The client and stored data are captured as shared pointers, so a container may outlive the
// fixture and still hold valid objects.
std::vector<ProviderOverride> RepositoryFixture::overrides() {
    return {
        override(restClientProvider, [client = m_client](Ref&) { return client; }),
        override(storedDataProvider, [stored = m_stored](Ref&) -> std::shared_ptr<StoredDataSource> { return stored; }),
        override(hostPingProvider, [ping = ping()](Ref&) { return ping; }),
        override(wifiInfoProvider, [](Ref&) -> std::shared_ptr<WifiInfo> { return std::make_shared<FakeWifiInfo>(); })};
}

HostPing RepositoryFixture::ping() {
    // The check comes before answerPing() because that is a member coroutine reading the fixture's
    // fields.
    return [this, alive = std::weak_ptr<bool>(m_alive)](QString host) {
        return alive.expired() ? noAnswer() : answerPing(std::move(host));
    };
}

QCoro::Task<bool> RepositoryFixture::noAnswer() {
    co_return false;
}

QCoro::Task<bool> RepositoryFixture::answerPing(QString host) {
    // Returns before the host is recorded, which keeps the server out of pinged. The match is on
    // this exact text: "localhost" would be recorded and looked up in unreachable like a printer.
    if (host == QLatin1String("127.0.0.1"))
        co_return serverAnswers;
    pinged << host;
    co_return !unreachable.contains(host);
}

void RepositoryFixture::init() {
    m_backend = std::make_unique<FakeBackend>();
    serveSampleRestaurant(*m_backend);
    m_backend->routeTelegram(kBotToken);
    loginContext = LoginContext{.serverAddress = m_backend->baseUrl()};
    // A limit a test (or a data row) set ends with it.
    m_client->setTimeout(RestClient::kTimeout);
    m_client->setLateReplyBound(RestClient::kLateReplyBound);
    m_deployment = DeploymentSettings{};
    m_deployment.telegramApiUrl = m_backend->baseUrl();
    // Has to be the token given to routeTelegram() above, since reports() asks the back end for
    // the messages of that same token.
    m_deployment.telegramBotToken = kBotToken;
    m_deployment.telegramChatId = QStringLiteral("-100200300");
    unreachable.clear();
    pinged.clear();
    serverAnswers = true;
    *m_stored = FixtureStoredData{};
    // Must come after the reset of m_stored, which would wipe the login again, and after the back
    // end exists, because its address goes into the login. It also installs this test's report
    // service.
    storeLogin(sampleLogin(*m_backend));
}

void RepositoryFixture::cleanup() {
    // From here until the next init() m_backend is null, so url(), reports() and lastBody() must
    // not be called.
    m_backend.reset();
}

// The deployment is passed as a lambda, so the service sees values assigned to m_deployment after
// it was built. The fixed clock keeps report texts comparable.
void RepositoryFixture::freshReports() {
    m_report = TelegramNotiService::reportsTo(std::make_shared<TelegramNotiService>(
        [this] { return m_deployment; }, [] { return DateTime::local(2026, 3, 5, 14, 7); }, m_stored));
}

QUrl RepositoryFixture::url(const QString& path) const {
    return QUrl(m_backend->baseUrl() + path);
}

void RepositoryFixture::storeLogin(std::optional<LoginResponse> login) {
    if (!FixtureStoredData::settingsOpen()) {
        m_stored->loginText = login ? std::optional(dumpJson(recordToJson(*login))) : std::nullopt;
    } else if (login) {
        QCoro::waitFor(LocalStorage::setDataLogin(*login));
    } else {
        // The login data stays until the settings are new.
        openFreshSettings({});
    }
    freshReports();
}

void RepositoryFixture::storeUnreadableLogin() {
    // The id is the string "12" instead of a number. setDataLogin() takes a typed LoginResponse,
    // so with an open store this text goes in as a raw value.
    const QString unreadable = QStringLiteral("{\"restaurant\": {\"id\": \"12\"}}");
    if (FixtureStoredData::settingsOpen())
        openFreshSettings({{QStringLiteral("data_login"), unreadable}});
    else
        m_stored->loginText = unreadable;
    freshReports();
}

void RepositoryFixture::storeToken(const QString& token) {
    if (FixtureStoredData::settingsOpen())
        QCoro::waitFor(LocalStorage::setToken(token));
    else
        m_stored->storedToken = token;
}

void RepositoryFixture::openFreshSettings(const QHash<QString, QString>& values) {
    // The counter gives settings-1.sqlite, then settings-2.sqlite, so no call finds values left by
    // an earlier one.
    const QString file = m_folder.filePath(QStringLiteral("settings-%1.sqlite").arg(++m_storeCount));
    {
        // The inner block releases this store before LocalStorage opens the same file.
        const auto store = SettingsStore::open(file);
        for (auto it = values.begin(); it != values.end(); ++it)
            store->set(it.key(), it.value());
    }
    QCoro::waitFor(LocalStorage::initialize(file, std::make_shared<MemorySecretStore>()));
}

QStringList RepositoryFixture::reports() const {
    QStringList texts;
    for (const FormFields& form : m_backend->telegramMessages(kBotToken))
        texts << formValue(form, QStringLiteral("text"));
    return texts;
}

QStringList RepositoryFixture::waitForReports(int n) {
    // The result is dropped on purpose: after 5 seconds the caller gets whatever has arrived,
    // which may be fewer than n texts, and should compare the list itself.
    static_cast<void>(QTest::qWaitFor([&] { return reports().size() >= n; }, 5000));
    return reports();
}

QString RepositoryFixture::lastBody(const QString& path) const {
    const auto request = m_backend->lastRequest(path);
    return request ? QString::fromUtf8(request->body) : QStringLiteral("<no request>");
}

QString RepositoryFixture::reportLine(const QString& report, const QString& start) {
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line.mid(start.size());
    }
    return QStringLiteral("<no such line>");
}

QStringList RepositoryFixture::codeBlocks(const QString& report) {
    QStringList blocks;
    const QStringList lines = report.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != QLatin1String("```"))
            continue;
        // For the lines ```, a, b, ``` at 0 to 3, end is 3 and mid(1, 2) takes a and b. Moving i
        // to end keeps the closing fence from being read as the next opening one.
        const qsizetype end = lines.indexOf(QStringLiteral("```"), i + 1);
        blocks << lines.mid(i + 1, end - i - 1).join(QLatin1Char('\n'));
        i = end;
    }
    return blocks;
}

} // namespace zanthor::test
