#include "support/async_test_helpers.h"
#include "support/gate.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "app/my_app.h"
#include "base/config/app_config.h"
#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/platform/wifi_info.h"
#include "core/services/firebase_use.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/pages/app_check/app_check.h"
#include "ui/pages/bootstrap/bootstrap_logo_widget.h"
#include "ui/pages/bootstrap/bootstrap_page.h"
#include "ui/pages/bootstrap/bootstrap_page_provider.h"
#include "ui/pages/config/config_page.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/login/login_page_check_update.h"

#include <QAbstractButton>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>

#include <deque>

namespace zanthor::test {
namespace {

// The report preparation of one run: waits for its gate when one is given, then fails with `failure`
// when there is one.
struct PrepareStep {
    std::shared_ptr<Gate> gate;
    QString failure;
};

struct FakeReports {
    std::deque<PrepareStep> steps;
    int calls = 0;
    // Steps that have got past their gate.
    int passed = 0;

    BootstrapServices services() {
        return {.prepareReports = [this] {
            return run(next(), &passed);
        }};
    }

private:
    PrepareStep next() {
        ++calls;
        if (steps.empty())
            return {};
        PrepareStep step = steps.front();
        steps.pop_front();
        return step;
    }
    static QCoro::Task<void> run(PrepareStep step, int* passed) {
        if (step.gate && !step.gate->isOpen()) {
            auto opening = qCoro(step.gate.get(), &Gate::opened);
            co_await std::move(opening);
        }
        ++*passed;
        if (!step.failure.isEmpty())
            throw std::runtime_error(step.failure.toStdString());
    }
};

struct Fixture {
    FakeReports reports;
    int realtimeReads = 0;
    ProviderContainer container{withStartRoutes({
        override(bootstrapPageProvider,
                 [this](Ref&) { return std::make_shared<BootstrapPageNotifier>(reports.services()); }),
        override(redisRealtimeProvider,
                 [this](Ref&) {
                     ++realtimeReads;
                     return std::shared_ptr<RedisRealtimeNotifier>();
                 }),
        override(checkUpdateAppWindowsProvider, [](Ref&) { return AsyncValue<AppUpdateResult>::data({}); }),
        override(useFirebaseProvider, [](Ref&) { return false; }),
        // The device line of the page must not run the machine's nmcli.
        override(wifiInfoProvider, [](Ref&) { return std::shared_ptr<WifiInfo>(std::make_shared<FakeWifiInfo>()); }),
    })};
    std::unique_ptr<MyApp> app;

    std::shared_ptr<BootstrapPageNotifier> notifier() { return container.read(bootstrapPageProvider); }

    void open() {
        app = std::make_unique<MyApp>(container, [](ProviderContainer& ref) { return new BootstrapPage(ref); });
        app->show();
    }
    QWidget* top() const {
        Route* route = app->navigator()->topRoute();
        return route ? route->widget() : nullptr;
    }
    template <typename T>
    T* topAs() const {
        return qobject_cast<T*>(top());
    }
    QString text(const QString& name) const { return app->findChild<QLabel*>(name)->text(); }
};

// Counts the paint events of one widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A server address on this machine whose port refuses: the requests of the pages the checks route to fail
// at once, instead of waiting on whatever answers a LAN address.
QString refusingAddress() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

// The credential store of a start whose reads are answered once the gate opens; its entries are `entries`.
class HeldSecretStore : public SecretStore {
public:
    HeldSecretStore(std::shared_ptr<SecretStore> entries, std::shared_ptr<Gate> gate)
        : m_entries(std::move(entries)), m_gate(std::move(gate)) {}

    QCoro::Task<Read> read(QString key) override {
        if (!m_gate->isOpen()) {
            auto opening = qCoro(m_gate.get(), &Gate::opened);
            co_await std::move(opening);
        }
        auto reading = m_entries->read(key);
        co_return co_await std::move(reading);
    }
    QCoro::Task<bool> write(QString key, QString value) override { return m_entries->write(key, value); }
    QCoro::Task<bool> remove(QString key) override { return m_entries->remove(key); }

private:
    std::shared_ptr<SecretStore> m_entries;
    std::shared_ptr<Gate> m_gate;
};

void store(const QString& address, const QString& token) {
    LocalStorage::setApiUrl(address);
    QCoro::waitFor(LocalStorage::setToken(token));
}

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class BootstrapPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_settings.reopen(); }
    void init() {
        store({}, {});
        LocalStorage::setRestaurantConfig(std::nullopt);
    }

    void stateTextForm() {
        const BootstrapPageState state{.pageEvent = BootstrapStatus::needConfig,
                                       .messageLoading = QStringLiteral("Kiểm tra config..."),
                                       .messageError = QStringLiteral("needConfig"),
                                       .titleError = QString()};
        QCOMPARE(state.toString(), QStringLiteral("BootstrapPageState(pageEvent: BootstrapStatus.needConfig, "
                                                  "messageLoading: Kiểm tra config..., messageError: needConfig, "
                                                  "titleError: )"));
        BootstrapPageState other = state;
        QCOMPARE(qHash(other), qHash(state));
        other.titleError = QStringLiteral("🤝");
        QVERIFY(other != state);
    }

    void routesByStoredLogin_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("page");
        QTest::newRow("token") << QStringLiteral("secret-token") << QStringLiteral("homePage");
        QTest::newRow("no token") << QString() << QStringLiteral("loginPageCheckUpdate");
    }
    void routesByStoredLogin() {
        QFETCH(QString, token);
        QFETCH(QString, page);
        store(refusingAddress(), token);
        Fixture fixture;
        fixture.open();

        QTRY_COMPARE(fixture.top()->objectName(), page);
        QCOMPARE(fixture.app->navigator()->depth(), 1);
        QCOMPARE(fixture.realtimeReads, 1);
        QCOMPARE(fixture.reports.calls, 1);
        const BootstrapPageState expected{.pageEvent =
                                              token.isEmpty() ? BootstrapStatus::needLogin : BootstrapStatus::ready,
                                          .messageLoading = QStringLiteral("Hoàn tất!"),
                                          .messageError = QStringLiteral("Kiểm tra hoàn tất!"),
                                          .titleError = QStringLiteral("🤝")};
        QCOMPARE(fixture.notifier()->state(), expected);
    }

    // The first frame shows this page: the checks, and the page they route to, come after it.
    void checksStartAfterTheFirstFrame() {
        store(refusingAddress(), QStringLiteral("secret-token"));
        Fixture fixture;
        fixture.open();
        PaintCount paints(fixture.topAs<BootstrapPage>());
        std::optional<int> paintsAtFirstCheck;
        const Subscription following = fixture.notifier()->listen(&BootstrapPageState::pageEvent, [&](BootstrapStatus) {
            if (!paintsAtFirstCheck)
                paintsAtFirstCheck = paints.count;
        });

        QTRY_VERIFY(fixture.topAs<HomePage>());
        QVERIFY(paintsAtFirstCheck);
        QVERIFY(*paintsAtFirstCheck > 0);
    }

    // The settings are open before the credential store answers: the page shows at once, and its checks,
    // which read the token, wait for the secrets.
    void checksWaitForTheSecrets() {
        auto entries = std::make_shared<MemorySecretStore>();
        wait(LocalStorage::initialize(m_settings.file(), entries));
        store(refusingAddress(), QStringLiteral("secret-token"));
        const auto answers = std::make_shared<Gate>();
        LocalStorage::open(m_settings.file(), std::make_shared<HeldSecretStore>(entries, answers));
        Fixture fixture;
        fixture.open();
        PaintCount paints(fixture.topAs<BootstrapPage>());

        // The checks have started once the realtime connection was asked for, right before them.
        QTRY_COMPARE(fixture.realtimeReads, 1);
        QVERIFY(paints.count > 0);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.notifier()->state().pageEvent, BootstrapStatus::loading);
        QCOMPARE(fixture.reports.calls, 0);
        answers->open();
        QTRY_VERIFY(fixture.topAs<HomePage>());
        QCOMPARE(fixture.reports.calls, 1);
    }

    void emptyAddressOpensConfigurationUntilOneIsStored() {
        Fixture fixture;
        fixture.open();

        QTRY_VERIFY(fixture.topAs<ConfigPage>());
        QVERIFY(fixture.topAs<ConfigPage>()->isStartup());
        QVERIFY(!fixture.top()->findChild<QWidget*>(QStringLiteral("configBack")));
        QCOMPARE(fixture.notifier()->state().pageEvent, BootstrapStatus::needConfig);
        QCOMPARE(fixture.notifier()->state().messageError, QStringLiteral("needConfig"));
        QCOMPARE(fixture.reports.calls, 0);

        // Closed with the address still empty: the checks run again and the page opens again.
        fixture.app->navigator()->pop();
        QTRY_VERIFY(fixture.topAs<ConfigPage>());
        QTRY_COMPARE(fixture.app->navigator()->depth(), 2);

        store(refusingAddress(), QStringLiteral("secret-token"));
        fixture.app->navigator()->pop();
        QTRY_VERIFY(fixture.topAs<HomePage>());
        QCOMPARE(fixture.app->navigator()->depth(), 1);
    }

    void failingStepShowsTheErrorCard() {
        store(refusingAddress(), QStringLiteral("secret-token"));
        Fixture fixture;
        fixture.reports.steps.push_back({.failure = QStringLiteral("Không kết nối được máy chủ")});
        fixture.open();

        QTRY_COMPARE(fixture.notifier()->state().pageEvent, BootstrapStatus::error);
        QCOMPARE(fixture.notifier()->state().titleError, QStringLiteral("Lỗi khởi tạo ứng dụng"));
        QCOMPARE(fixture.notifier()->state().messageLoading, QStringLiteral("Kiểm tra config..."));
        QCOMPARE(fixture.text(QStringLiteral("bootstrapTitleError")), QStringLiteral("Lỗi khởi tạo ứng dụng"));
        QCOMPARE(fixture.text(QStringLiteral("bootstrapMessageError")), QStringLiteral("Không kết nối được máy chủ"));
        QVERIFY(!fixture.app->findChild<BootstrapLogoWidget*>()->isSpinning());
        QVERIFY(fixture.topAs<BootstrapPage>());
        saveScreenshot(fixture.app.get(), QStringLiteral("bootstrap_page_error"));

        // The settings action is still offered; its return runs the checks again.
        fixture.app->findChild<QAbstractButton*>(QStringLiteral("bootstrapSettings"))->click();
        QTRY_VERIFY(fixture.topAs<ConfigPage>());
        QVERIFY(!fixture.topAs<ConfigPage>()->isStartup());
        fixture.app->navigator()->pop();
        QTRY_VERIFY(fixture.topAs<HomePage>());
        QCOMPARE(fixture.reports.calls, 2);
    }

    void listenerActsOnChangesOnly() {
        store(refusingAddress(), QString());
        Fixture fixture;
        auto gate = std::make_shared<Gate>();
        fixture.reports.steps.push_back({.gate = gate});
        fixture.notifier()->setState({.pageEvent = BootstrapStatus::needLogin,
                                      .messageLoading = QStringLiteral("Hoàn tất!"),
                                      .messageError = QStringLiteral("Kiểm tra hoàn tất!"),
                                      .titleError = QStringLiteral("🤝")});
        fixture.open();

        // Built on needLogin: the last state is shown, nothing navigates.
        QVERIFY(fixture.topAs<BootstrapPage>());
        QVERIFY(!fixture.app->findChild<BootstrapLogoWidget*>()->isSpinning());
        QCOMPARE(fixture.app->findChild<BootstrapLogoWidget*>()->ringColor(), styleConfig().accentGreen);
        QCOMPARE(fixture.text(QStringLiteral("bootstrapTitleError")), QStringLiteral("🤝"));
        // Lays the window out without letting the first-frame task run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveScreenshot(fixture.app.get(), QStringLiteral("bootstrap_page_done"));

        // Its own run moves through loading and waits there.
        QTRY_COMPARE(fixture.notifier()->state().pageEvent, BootstrapStatus::loading);
        QCOMPARE(fixture.text(QStringLiteral("bootstrapMessageLoading")), QStringLiteral("Kiểm tra config..."));
        QVERIFY(fixture.app->findChild<BootstrapLogoWidget*>()->isSpinning());
        saveScreenshot(fixture.app.get(), QStringLiteral("bootstrap_page_loading"));
        QVERIFY(fixture.topAs<BootstrapPage>());

        gate->open();
        QTRY_VERIFY(fixture.topAs<LoginPageCheckUpdate>());
    }

    // Settings opened while the checks wait: their result is dropped, and the run started when the settings
    // page closes routes once, from the bootstrap page.
    void settingsDuringTheChecksRoutesOnce() {
        store(refusingAddress(), QStringLiteral("secret-token"));
        Fixture fixture;
        auto gate = std::make_shared<Gate>();
        fixture.reports.steps.push_back({.gate = gate});
        fixture.open();
        QTRY_COMPARE(fixture.reports.calls, 1);

        fixture.app->findChild<QAbstractButton*>(QStringLiteral("bootstrapSettings"))->click();
        QTRY_VERIFY(fixture.topAs<ConfigPage>());
        gate->open();
        QTRY_COMPARE(fixture.reports.passed, 1);
        QVERIFY(fixture.topAs<ConfigPage>());
        QCOMPARE(fixture.notifier()->state().pageEvent, BootstrapStatus::loading);

        fixture.top()->findChild<QAbstractButton*>(QStringLiteral("configBack"))->click();
        QTRY_VERIFY(fixture.topAs<HomePage>());
        QCOMPARE(fixture.app->navigator()->depth(), 1);
        QTRY_VERIFY(fixture.app->findChildren<BootstrapPage*>().isEmpty());
        QCOMPARE(fixture.app->findChildren<HomePage*>().size(), 1);
        QCOMPARE(fixture.reports.calls, 2);
    }

    // Only the newest run moves the state once an older one has been overtaken, whichever ends first.
    void overlappingRuns_data() {
        QTest::addColumn<bool>("olderEndsFirst");
        QTest::newRow("older ends first") << true;
        QTest::newRow("newer ends first") << false;
    }
    void overlappingRuns() {
        QFETCH(bool, olderEndsFirst);
        store(refusingAddress(), QString());
        Fixture fixture;
        auto older = std::make_shared<Gate>();
        auto newer = std::make_shared<Gate>();
        fixture.reports.steps.push_back({.gate = older, .failure = QStringLiteral("quá hạn")});
        fixture.reports.steps.push_back({.gate = newer});
        auto notifier = fixture.notifier();
        notifier->setState({.pageEvent = BootstrapStatus::error});
        QList<BootstrapStatus> statuses;
        const Subscription following =
            notifier->listen(&BootstrapPageState::pageEvent, [&](BootstrapStatus status) { statuses << status; });

        auto first = notifier->initialize();
        auto second = notifier->initialize();
        (olderEndsFirst ? older : newer)->open();
        (olderEndsFirst ? newer : older)->open();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));

        QCOMPARE(statuses, QList<BootstrapStatus>({BootstrapStatus::loading, BootstrapStatus::needLogin}));
        QCOMPARE(notifier->state().titleError, QStringLiteral("🤝"));
    }

    void footer_data() {
        QTest::addColumn<std::optional<RestaurantConfigModel>>("config");
        QTest::addColumn<QString>("left");
        RestaurantConfigModel config;
        config.name = QStringLiteral("Nhà hàng Sen");
        config.address = QStringLiteral("http://192.168.1.10:8000");
        QTest::newRow("configuration stored") << std::optional(config) << QStringLiteral("Nhà hàng Sen");
        QTest::newRow("address only") << std::optional<RestaurantConfigModel>() << QStringLiteral("192.168.1.10:8000");
    }
    void footer() {
        QFETCH(std::optional<RestaurantConfigModel>, config);
        QFETCH(QString, left);
        LocalStorage::setRestaurantConfig(config);
        store(QStringLiteral("http://192.168.1.10:8000/api"), QString());
        Fixture fixture;
        fixture.reports.steps.push_back({.gate = std::make_shared<Gate>()});
        fixture.open();

        QCOMPARE(fixture.text(QStringLiteral("bootstrapFooterLeft")), left);
        QCOMPARE(fixture.text(QStringLiteral("bootstrapFooterRight")), QStringLiteral("Zanthor Pos v3.0.2"));
    }

private:
    zanthor::test::TemporarySettings m_settings;
};

ZANTHOR_GUI_TEST(BootstrapPageTest)
#include "tst_bootstrap_page.moc"
