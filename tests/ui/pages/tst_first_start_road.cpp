/*
 * Drives the real start, configuration, login, home and account-switch screens in one GUI test,
 * against a fake HTTP back end. The helpers build the replies: one restaurant entry whose address
 * is the back end itself, and a login answer that depends on the username posted. The fixture
 * registers those replies, overrides the app's providers and then opens the window, so the first
 * request already finds its answer. The test walks the screens in user order, and each stage
 * relies on the settings stored by the one before. Waiting is done with QTRY macros, which keep
 * the event loop running while they poll.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/sample_restaurant.h"
#include "support/screenshot.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/config/deployment_settings.h"
#include "core/network/rest_client.h"
#include "core/network/rest_client_provider.h"
#include "core/platform/wifi_info.h"
#include "core/services/app_update_provider.h"
#include "core/services/firebase_use.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "core/storages/stored_login_context.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/bootstrap/bootstrap_page.h"
#include "ui/pages/config/config_page.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/login/login_page_check_update.h"
#include "ui/pages/menu/menu_footer_widget.h"
#include "ui/pages/menu/multi_account_select/multi_account_select.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>

namespace zanthor::test {
namespace {

namespace {

const QString kLoginPath = QStringLiteral("/v1/login");
// Serves both as the name in the restaurant list and as the text tapRestaurant looks for, which
// must match exactly.
const QString kRestaurantName = QStringLiteral("Phở Hà Nội - Lê Lợi");

// The restaurant of the list, served by the fake back end itself.
QJsonObject restaurantEntry(const QString& address) {
    return {{QStringLiteral("name"), kRestaurantName},
            {QStringLiteral("address"), QStringLiteral("12 Lê Lợi, TP.HCM")},
            {QStringLiteral("ip"), address},
            {QStringLiteral("style"), 2},
            {QStringLiteral("order_online"), false},
            {QStringLiteral("active"), true},
            {QStringLiteral("tags"), QStringLiteral("hcm-q1")}};
}

// Wraps a flat object as a Firestore query result, where each value sits in an object that names
// its type. For the entry above, active becomes {"booleanValue": true} and style 2 becomes
// {"integerValue": "2"}.
QByteArray firestoreResults(const QJsonObject& config) {
    QJsonObject fields;
    for (auto it = config.begin(); it != config.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isBool())
            fields.insert(it.key(), QJsonObject{{QStringLiteral("booleanValue"), value.toBool()}});
        else if (value.isDouble())
            fields.insert(it.key(), QJsonObject{{QStringLiteral("integerValue"), QString::number(value.toInt())}});
        else
            fields.insert(it.key(), QJsonObject{{QStringLiteral("stringValue"), value.toString()}});
    }
    const QJsonObject document{
        {QStringLiteral("name"), QStringLiteral("projects/demo-project/databases/(default)/documents/configs/c1")},
        {QStringLiteral("fields"), fields}};
    // A query answers with an array holding one element per document found, so even a single
    // restaurant is wrapped in an array.
    return QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("document"), document},
                                                {QStringLiteral("readTime"), QStringLiteral("2026-12-01T03:00:00Z")}}})
        .toJson();
}

// The login reply of the sample restaurant for the waiter who signs in: Lan (31) or Minh (32).
FakeReply loginReply(const RecordedRequest& request) {
    // Lan's reply is the fixture unchanged. For Minh, insert replaces the keys that identify the
    // waiter and the rest of the fixture stays.
    QJsonObject reply = QJsonDocument::fromJson(fixture(QStringLiteral("restaurant/login.json"))).object();
    // A body that is not valid JSON yields an empty username here and so ends in the 401 branch.
    // The password is not looked at; the test checks it later from the recorded request.
    const QString username = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("email")).toString();
    if (username == QLatin1String("minh.tran")) {
        reply.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), 32},
                                                         {QStringLiteral("name"), QStringLiteral("Minh")},
                                                         {QStringLiteral("username"), QStringLiteral("minh.tran")}});
        reply.insert(QStringLiteral("waiter_id"), 32);
        reply.insert(QStringLiteral("token"), QStringLiteral("minh-access-token"));
    } else if (username != QLatin1String("lan.nguyen")) {
        return FakeReply{.status = 401, .body = "{\"message\":\"Sai tài khoản\"}"};
    }
    return FakeReply::json(QJsonDocument(reply).toJson());
}

// Completes with true for whatever string it is given and touches no network, so the client's
// check cannot depend on the machine running the test.
QCoro::Task<bool> alwaysReachable(QString) {
    co_return true;
}

} // namespace

// A profile that has never been configured: fresh settings, the app's window on the start page, and a fake
// back end that serves the restaurant list (as Firestore and as the maker's files) and the sample restaurant.
// Requests go out with the login kept in the settings, as in the app.
struct FirstStartFixture {
    // The order matters: settings are reopened and routes registered before the window is built,
    // because the start page begins its work from there. Several overrides capture this, which
    // holds because the unique_ptr member and the declared destructor leave the fixture neither
    // copyable nor movable.
    FirstStartFixture() {
        settings.reopen();
        serveSampleRestaurant(backend);
        backend.route("POST", kLoginPath, loginReply);
        // The Firestore and file routes carry the same entry, so the test expects the same address
        // and style whichever one the page reads.
        backend.route("POST", kQueryPath, FakeReply::json(firestoreResults(restaurantEntry(backend.baseUrl()))));
        backend.route("GET", kConfigPath,
                      FakeReply::json(QJsonDocument(QJsonArray{restaurantEntry(backend.baseUrl())}).toJson()));
        backend.route("GET", kTagsPath, FakeReply::json("[]"));
        backend.routeJson("GET", FakeBackend::topicFilePath(), "{}");

        client = std::make_shared<RestClient>(std::make_unique<QNetworkAccessManager>(), StoredLoginContext(),
                                              alwaysReachable, [](ErrorLogModel) {});
        realtime = std::make_shared<RedisRealtimeNotifier>([] { return RedisRealtimeNotifier::Endpoint{}; });
        std::vector<ProviderOverride> overrides = vietnameseDeviceOverrides();
        DeploymentSettings deployment;
        // Both the static files and the Firestore queries are pointed at the fake back end, which
        // keeps the list request local.
        deployment.staticJsonHost = backend.baseUrl();
        deployment.firebase.projectId = QStringLiteral("demo-project");
        deployment.firebase.apiKey = QStringLiteral("web-key");
        deployment.firestoreUrl = backend.baseUrl();
        overrides.push_back(deploymentOverride(deployment));
        overrides.push_back(override(restClientProvider, [this](Ref&) { return client; }));
        overrides.push_back(override(useFirebaseProvider, [](Ref&) { return true; }));
        overrides.push_back(
            override(checkUpdateAppWindowsProvider, [](Ref&) { return AsyncValue<AppUpdateResult>::data({}); }));
        overrides.push_back(override(redisRealtimeProvider, [this](Ref&) { return realtime; }));
        overrides.push_back(override(wifiInfoProvider,
                                     [](Ref&) { return std::shared_ptr<WifiInfo>(std::make_shared<FakeWifiInfo>()); }));
        window = std::make_unique<WindowFixture>(
            std::move(overrides), [](ProviderContainer& container) { return new BootstrapPage(container); });
        window->window()->resize(1280, 800);
    }
    // Destroys the window while the client, notifier, back end and settings that its pages may use
    // still exist.
    ~FirstStartFixture() { window.reset(); }

    template <typename T>
    T* find(const QString& name) const {
        // Returns null when no page is on top or no child has both this type and this name, so
        // callers can poll it with QTRY_VERIFY.
        return window->top() ? window->top()->findChild<T*>(name) : nullptr;
    }
    void shot(const QString& name) const {
        // Delivers pending layout and paint events first, so that the picture shows the current
        // state.
        QCoreApplication::processEvents();
        saveScreenshot(window->window(), QStringLiteral("first_start_") + name);
    }
    void tapRestaurant(const QString& name) const {
        // Hidden labels are skipped, and the click goes to the label's parent widget rather than
        // to the text. If nothing matches, the test is marked failed under the name sought.
        for (QLabel* label : window->top()->findChildren<QLabel*>(QStringLiteral("restaurantConfigName"))) {
            if (label->text() == name && label->isVisible()) {
                QTest::mouseClick(label->parentWidget(), Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(name));
    }
    void type(const QString& field, const QString& text) const {
        auto* input = find<TextFieldSimpleWidget>(field);
        QVERIFY2(input, qPrintable(field));
        // Sends real key events to the inner line edit, so its change signals fire as they do for
        // a user; setting the text directly would bypass the keyboard path.
        QTest::keyClicks(input->lineEdit(), text);
    }
    // The bearer token of the last request to the path.
    QByteArray bearerTo(const QString& path) const {
        // Gives the whole header value, including the "Bearer " prefix, or an empty array while no
        // request has arrived, which lets QTRY_COMPARE wait for the first one.
        const auto request = backend.lastRequest(path);
        return request ? request->header("Authorization") : QByteArray();
    }

    // Members are destroyed in reverse order, so the settings outlive everything declared below
    // them.
    TemporarySettings settings;
    FakeBackend backend;
    std::shared_ptr<RestClient> client;
    std::shared_ptr<RedisRealtimeNotifier> realtime;
    std::unique_ptr<WindowFixture> window;
};

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class FirstStartRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Start page, configuration from the list, login, home; then another waiter signs in from the menu footer.
    void freshProfileReachesHomeAndSwitchesAccount() {
        FirstStartFixture app;
        // Precondition of the whole walk: with an address already stored, the start page would
        // have no reason to open the configuration.
        QVERIFY(LocalStorage::getApiUrl().isEmpty());

        // The start page finds no server address and opens the configuration.
        QTRY_VERIFY(app.window->topAs<ConfigPage>());
        QVERIFY(app.window->topAs<ConfigPage>()->isStartup());
        QTRY_VERIFY(app.find<QLabel>(QStringLiteral("restaurantConfigName")));
        app.shot(QStringLiteral("1_configuration"));
        app.tapRestaurant(kRestaurantName);
        QTRY_VERIFY(app.window->topAs<ConfirmActionDialog>());
        app.window->saveShot(QStringLiteral("first_start_2_confirm_restaurant"));
        app.window->click(QStringLiteral("confirmActionButton"));

        // Back on the first route, the checks run again and ask for a login.
        QTRY_VERIFY(app.window->topAs<LoginPageCheckUpdate>());
        // A depth of 1 shows that the configuration page and its dialog are gone, not left
        // underneath the login.
        QCOMPARE(app.window->navigator()->depth(), 1);
        // The stored address comes from the entry's ip field and the 2 from its style field, so
        // these two checks cover the path from the served list to the settings.
        QCOMPARE(LocalStorage::getApiUrl(), app.backend.baseUrl());
        QCOMPARE(LocalStorage::getStyle(), 2);
        QTRY_VERIFY(app.find<TextFieldSimpleWidget>(QStringLiteral("loginEmail")));
        app.type(QStringLiteral("loginEmail"), QStringLiteral("lan.nguyen"));
        app.type(QStringLiteral("loginPassword"), QStringLiteral("demo"));
        app.shot(QStringLiteral("3_login"));
        QTest::mouseClick(app.find<ButtonMainWidget>(QStringLiteral("loginButton"))->button(), Qt::LeftButton);

        QTRY_VERIFY(app.window->topAs<HomePage>());
        QCOMPARE(app.window->navigator()->depth(), 1);
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("sample-access-token"));
        QCOMPARE(LocalStorage::getDataLogin()->user->username, QStringLiteral("lan.nguyen"));
        QTRY_VERIFY(app.window->top()->findChild<MenuFooterWidget*>());
        // This pointer is used again after the account switch, so the test also relies on the same
        // home page staying alive through it.
        auto* footer = app.window->top()->findChild<MenuFooterWidget*>();
        QTRY_VERIFY(footer->waiterText().endsWith(QStringLiteral("Nguyễn Thị Lan")));
        // The home screen loads from the configured server with the new login.
        QTRY_COMPARE(app.bearerTo(QStringLiteral("/v1/make-menu-search")), QByteArray("Bearer sample-access-token"));
        app.shot(QStringLiteral("4_home"));

        // A long press on the waiter line offers the accounts; Minh signs in with his password.
        auto* waiter = footer->findChild<QWidget*>(QStringLiteral("footerWaiter"));
        // Press and release are separate because the button must stay down while QTRY_VERIFY runs
        // the event loop; a mouseClick would release at once and never count as a long press.
        QTest::mousePress(waiter, Qt::LeftButton);
        QTRY_VERIFY(app.window->topAs<MultiAccountSelectDialog>());
        QTest::mouseRelease(waiter, Qt::LeftButton);
        // Looks the line up afresh on each call, so it can be polled until the account list is
        // filled. It needs an open dialog, which the check above ensures; 32 is Minh's id.
        auto line = [&app] {
            return app.window->topDialog()->findChild<QWidget*>(QStringLiteral("accountLine_32"));
        };
        QTRY_VERIFY(line());
        app.window->saveShot(QStringLiteral("first_start_5_account_switch"));
        QTest::mouseClick(line(), Qt::LeftButton);
        QTRY_VERIFY(app.window->topAs<ConfirmInputDialog>());
        QTest::keyClicks(app.window->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlInput"))->lineEdit(),
                         QStringLiteral("minh-pass"));
        app.window->click(QStringLiteral("confirmInputAction"));

        // Waiting for the new username comes first: until the switch has gone through, the last
        // login request on record could still be Lan's.
        QTRY_COMPARE(LocalStorage::getDataLogin()->user->username, QStringLiteral("minh.tran"));
        const QJsonObject sent = QJsonDocument::fromJson(app.backend.lastRequest(kLoginPath)->body).object();
        QCOMPARE(sent.value(QStringLiteral("email")).toString(), QStringLiteral("minh.tran"));
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("minh-pass"));
        QTRY_COMPARE(LocalStorage::getToken(), QStringLiteral("minh-access-token"));
        QTRY_VERIFY(footer->waiterText().endsWith(QStringLiteral("Minh")));
        // The account list and the password prompt must both be closed, leaving the home page on
        // top.
        QTRY_VERIFY(!app.window->topDialog());
        QVERIFY(app.window->topAs<HomePage>());
        app.shot(QStringLiteral("6_switched"));
    }
};

// The .moc include after this line is required because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code from there; without it the test would not link.
ZANTHOR_GUI_TEST(FirstStartRoadTest)
#include "tst_first_start_road.moc"
