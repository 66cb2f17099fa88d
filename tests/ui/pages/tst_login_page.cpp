/*
 * Signs in through the real login route against a fake back end and checks what is sent, stored
 * and shown. A test first sets the back end's reply and the stored settings, then openLogin()
 * builds the window, and type() and pressLogin() act on the route as a user would. The outcome is
 * read from the window's top route or dialog, from the recorded requests and from LocalStorage.
 * LocalStorage and CustomStyle are shared by the whole process, so init() puts them back to a
 * known state before each test, and anything a test changes there has to come after it.
 */
#include "support/repository_fixture.h"
#include "support/screenshot.h"
#include "support/shown_text.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "core/services/app_update_provider.h"
#include "core/services/firebase_use.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "support/fake_backend.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/bootstrap/bootstrap_page_provider.h"
#include "ui/pages/config/config_page.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/login/brand_restaurant_widget.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/login/login_page_check_update.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace zanthor::test {
namespace {

namespace {

// The co_return makes this a coroutine that ends at once, so whoever awaits it goes straight on.
QCoro::Task<void> noReports() {
    co_return;
}

// The app's window on the login route, over the fake back end. No update is due, the realtime client and
// the report preparation of the start page stay idle.
std::unique_ptr<WindowFixture> openLogin(RepositoryFixture& repository,
                                         const QString& language = QStringLiteral("vi")) {
    // Starts from the repository's overrides, which lead to the fake back end, and adds those of
    // this window. The list is moved into the window, so it has to be complete before the window
    // is built.
    std::vector<ProviderOverride> overrides = repository.overrides();
    for (auto& device : vietnameseDeviceOverrides())
        overrides.push_back(std::move(device));
    // The language is captured by value because the window keeps the override after this call has
    // returned and the argument is gone.
    overrides.push_back(override(languageLocalProvider, [language](Ref&) {
        return Locale{language, std::nullopt, std::nullopt};
    }));
    overrides.push_back(override(useFirebaseProvider, [](Ref&) { return false; }));
    // The update check is given as data that is already there, with a default result, so the route
    // has nothing to wait for.
    overrides.push_back(
        override(checkUpdateAppWindowsProvider, [](Ref&) { return AsyncValue<AppUpdateResult>::data({}); }));
    // The home page opened after a login shows the realtime link's state: a link that never connects.
    overrides.push_back(override(redisRealtimeProvider, [](Ref&) {
        return std::make_shared<RedisRealtimeNotifier>([] {
            return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), quint16(1)};
        });
    }));
    // Only the report preparation is replaced; the other services keep the defaults of their
    // struct.
    overrides.push_back(override(bootstrapPageProvider, [](Ref&) {
        return std::make_shared<BootstrapPageNotifier>(BootstrapServices{.prepareReports = noReports});
    }));
    auto window = std::make_unique<WindowFixture>(
        std::move(overrides), [](ProviderContainer& container) { return new LoginPageCheckUpdate(container); });
    // A fixed size keeps the layout the same for each test and screenshot.
    window->window()->resize(1280, 800);
    return window;
}

// Replaces the field's content with real key events, so the page's own input handling runs as it
// does for a user. A field that is not found fails with its name.
void type(QWidget* route, const QString& field, const QString& text) {
    auto* input = route->findChild<TextFieldSimpleWidget*>(field);
    QVERIFY2(input, qPrintable(field));
    input->lineEdit()->clear();
    QTest::keyClicks(input->lineEdit(), text);
}

void pressLogin(QWidget* route) {
    // The named widget wraps the real button, so the click has to go to the inner one.
    auto* button = route->findChild<ButtonMainWidget*>(QStringLiteral("loginButton"));
    QVERIFY(button);
    QTest::mouseClick(button->button(), Qt::LeftButton);
}

// Searches all levels below the root, so a label inside the banner is found from the route as
// well.
QLabel* label(QWidget* root, const QString& name) {
    return root->findChild<QLabel*>(name);
}

// The sample login reply with its token replaced (none removes it) and its message set (none removes it).
QByteArray loginReplyWith(const std::optional<QString>& token, const std::optional<QString>& message) {
    // Both keys are removed first, which keeps two cases apart: no value leaves the key out of the
    // reply, while an empty string puts it in as "". The rest of the sample reply stays, so the
    // token and the message are the only differences.
    QJsonObject reply = QJsonDocument::fromJson(fixture(QStringLiteral("restaurant/login.json"))).object();
    reply.remove(QStringLiteral("token"));
    reply.remove(QStringLiteral("message"));
    if (token)
        reply.insert(QStringLiteral("token"), *token);
    if (message)
        reply.insert(QStringLiteral("message"), *message);
    return QJsonDocument(reply).toJson();
}

} // namespace

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class LoginPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_repository.initTestCase(); }
    void init() {
        // The repository is set up first because the address stored below comes from its back end.
        m_repository.init();
        // The storage calls are tasks, so each is waited for; otherwise a late clear could remove
        // what the test stores afterwards.
        QCoro::waitFor(LocalStorage::clearLogin());
        QCoro::waitFor(LocalStorage::setToken(QString()));
        LocalStorage::setApiUrl(m_repository.backend().baseUrl());
        LocalStorage::setRestaurantConfig(std::nullopt);
        // A login is expected to store 2, so starting from 1 shows that the login wrote it.
        LocalStorage::setTypeOrderWaiter(1);
        // One call stores the style id and the other applies the palette to the running process.
        // Both are needed, since the screenshot test changes both and would leave its colours to
        // the next test.
        LocalStorage::changeStyle(0);
        CustomStyle::updateStyle(0);
    }
    // A test's window is a local variable, so it is already destroyed when the back end is taken
    // down here.
    void cleanup() { m_repository.cleanup(); }

    // A login stores the token, the login data and the "at the restaurant" order type, then the home page
    // takes the login route's place. The typed values go without their surrounding blanks.
    void loginSignsInAndOpensHome_data() {
        // The rows share one reply and differ in how the form is sent: by the button, or by Enter
        // pressed twice.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("token") << fixture(QStringLiteral("restaurant/login.json"))
                               << QStringLiteral("sample-access-token") << false;
        QTest::newRow("Enter in the password, twice")
            << fixture(QStringLiteral("restaurant/login.json")) << QStringLiteral("sample-access-token") << true;
    }
    void loginSignsInAndOpensHome() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, token);
        QFETCH(bool, byEnter);
        // The reply has to be in place before the form is sent.
        m_repository.backend().route("POST", QStringLiteral("/v1/login"), FakeReply::json(reply));
        auto window = openLogin(m_repository);
        QWidget* route = window->top();
        // The blanks are uneven on purpose of the check: "  lan.nguyen " must arrive as
        // "lan.nguyen" and " demo  " as "demo".
        type(route, QStringLiteral("loginEmail"), QStringLiteral("  lan.nguyen "));
        type(route, QStringLiteral("loginPassword"), QStringLiteral(" demo  "));
        if (byEnter) {
            QLineEdit* password = route->findChild<TextFieldSimpleWidget*>(QStringLiteral("loginPassword"))->lineEdit();
            QTest::keyClick(password, Qt::Key_Return);
            // The second Enter comes right after the first, while that login is still under way,
            // and must not send another request. The count of one below checks this.
            QTest::keyClick(password, Qt::Key_Return);
        } else {
            pressLogin(route);
        }

        QTRY_VERIFY(window->topAs<HomePage>());
        QCOMPARE(m_repository.backend().requestsTo(QStringLiteral("/v1/login")).size(), 1);
        // A depth of one shows that the home page replaced the login route and does not lie on top
        // of it.
        QCOMPARE(window->navigator()->depth(), 1);
        // The body is read as the back end received it, so the trimming is checked on what was
        // really sent.
        const QJsonObject sent =
            QJsonDocument::fromJson(m_repository.backend().lastRequest(QStringLiteral("/v1/login"))->body).object();
        QCOMPARE(sent.value(QStringLiteral("email")).toString(), QStringLiteral("lan.nguyen"));
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("demo"));
        QCOMPARE(sent.value(QStringLiteral("role")).toInt(), 5);
        QCOMPARE(LocalStorage::getToken(), token);
        QVERIFY(LocalStorage::getDataLogin());
        QCOMPARE(LocalStorage::getDataLogin()->user->username, QStringLiteral("lan.nguyen"));
        // The login itself moves the order type from the 1 stored in init() to 2.
        QCOMPARE(LocalStorage::getTypeOrderWaiter(), 2);
    }

    // A reply without a token signs nobody in: its message (or ours) shows, nothing is stored, the form stays.
    void aReplyWithoutTokenSignsNobodyIn_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // The page's own text is used when the reply's message is missing or empty. A message from
        // the back end goes before it, as the last row shows.
        const QString ours = QStringLiteral("Máy chủ không trả về mã đăng nhập.\nVui lòng thử lại!");
        QTest::newRow("no token") << loginReplyWith(std::nullopt, std::nullopt) << ours;
        QTest::newRow("empty token") << loginReplyWith(QString(), QString()) << ours;
        QTest::newRow("no token, with message")
            << loginReplyWith(std::nullopt, QStringLiteral("Tài khoản đang bị khoá"))
            << QStringLiteral("Tài khoản đang bị khoá");
    }
    void aReplyWithoutTokenSignsNobodyIn() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        // A token from earlier is stored so the test can see it survive. With an empty one, a
        // login that wrote an empty token over it would go unnoticed.
        QCoro::waitFor(LocalStorage::setToken(QStringLiteral("tok-working")));
        m_repository.backend().route("POST", QStringLiteral("/v1/login"), FakeReply::json(reply));
        auto window = openLogin(m_repository);
        QWidget* route = window->top();
        type(route, QStringLiteral("loginEmail"), QStringLiteral("lan.nguyen"));
        type(route, QStringLiteral("loginPassword"), QStringLiteral("demo"));
        pressLogin(route);

        QTRY_VERIFY(window->topAs<MessageDialog>());
        QCOMPARE(window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(), text);
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("tok-working"));
        QVERIFY(!LocalStorage::getDataLogin());
        window->click(QStringLiteral("messageDialogButton"));
        // Closing the message uncovers the same login route, so the pointer taken at the start
        // still serves to read the password field.
        QTRY_VERIFY(window->topAs<LoginPageCheckUpdate>());
        QCOMPARE(route->findChild<TextFieldSimpleWidget*>(QStringLiteral("loginPassword"))->text(),
                 QStringLiteral("demo"));
    }

    // White space alone counts as empty: the error line shows under each empty field and nothing is sent.
    void emptyFieldsSendNothing_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("blank user") << QStringLiteral("   ") << QStringLiteral("demo");
        QTest::newRow("blank password") << QStringLiteral("lan.nguyen") << QStringLiteral("  ");
    }
    void emptyFieldsSendNothing() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        auto window = openLogin(m_repository);
        QWidget* route = window->top();
        // An empty value leaves the field untouched, while one made of blanks is really typed, so
        // both ways to an empty field are covered.
        if (!email.isEmpty())
            type(route, QStringLiteral("loginEmail"), email);
        if (!password.isEmpty())
            type(route, QStringLiteral("loginPassword"), password);
        pressLogin(route);
        // Events already queued run before the error lines and the requests are looked at.
        QCoreApplication::processEvents();

        // isVisible() is true only if the parents are visible too, so this also needs the window
        // to be shown. The text is compared only for a line that should show.
        const auto expectError = [&](const QString& name, bool shown) {
            QLabel* error = label(route, name);
            QCOMPARE(error->isVisible(), shown);
            if (shown)
                QCOMPARE(error->text(), QStringLiteral("Không được bỏ trống"));
        };
        // The expected line follows the trimmed value: for "   " and "demo" the user field shows
        // its error and the password field does not.
        expectError(QStringLiteral("loginEmailError"), email.trimmed().isEmpty());
        expectError(QStringLiteral("loginPasswordError"), password.trimmed().isEmpty());
        QVERIFY(m_repository.backend().requestsTo(QStringLiteral("/v1/login")).isEmpty());
        QVERIFY(window->topAs<LoginPageCheckUpdate>());
        // One picture is enough, taken for the row where both error lines show.
        if (email.isEmpty() && password.isEmpty())
            saveScreenshot(window->window(), QStringLiteral("login_page_empty_fields"));
    }

    // Each refused attempt shows its progress dialog, then the back end's text; the form keeps what was typed.
    void wrongPasswordShowsTheReplyEachTime() {
        // The reply is held back until the test releases it. A reply sent at once could end the
        // progress dialog before the test had seen it.
        m_repository.backend().route(
            "POST", QStringLiteral("/v1/login"),
            FakeReply{
                .status = 401,
                .body =
                    QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("Sai mật khẩu")}}).toJson(),
                .held = true});
        auto window = openLogin(m_repository);
        QWidget* route = window->top();
        type(route, QStringLiteral("loginEmail"), QStringLiteral("lan.nguyen"));
        type(route, QStringLiteral("loginPassword"), QStringLiteral("wrong"));
        // The second round shows that a refusal leaves the form ready to be sent again without
        // typing anything.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            pressLogin(route);
            QTRY_VERIFY(window->topAs<ProcessingDialog>());
            // The request must have reached the back end first, or the release would find nothing
            // to let go. The count is one again in the second round because the first reply has
            // gone out.
            QTRY_COMPARE(m_repository.backend().heldCount(), 1);
            m_repository.backend().releaseHeldReplies();
            QTRY_VERIFY(window->topAs<MessageDialog>());
            QCOMPARE(window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text(),
                     QStringLiteral("Sai mật khẩu"));
            if (attempt == 1)
                window->saveShot(QStringLiteral("login_page_refused"));
            window->click(QStringLiteral("messageDialogButton"));
            QTRY_VERIFY(window->topAs<LoginPageCheckUpdate>());
        }
        // Two attempts make exactly two requests, so a refused login is not repeated on its own.
        QCOMPARE(m_repository.backend().requestsTo(QStringLiteral("/v1/login")).size(), 2);
        QCOMPARE(route->findChild<TextFieldSimpleWidget*>(QStringLiteral("loginPassword"))->text(),
                 QStringLiteral("wrong"));
        QCOMPARE(LocalStorage::getToken(), QString());
        QVERIFY(!LocalStorage::getDataLogin());
    }

    // The banner shows the brand of the stored style id (other ids the maker's own) and the stored
    // restaurant configuration, empty lines without one.
    void bannerFollowsStoredStyle_data() {
        QTest::addColumn<int>("styleId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slogan");
        const S& s = S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
        // Ids 0 and 12 both end at the fallback name and slogan. Id 3 has its own name and slogan,
        // while id 5 has its own name with the general slogan.
        QTest::newRow("other") << 0 << QStringLiteral("Zanthor Pos") << s.restaurant_slogan();
        QTest::newRow("dunesk") << 3 << s.dunesv() << s.dunesv_slogan();
        QTest::newRow("osmeric has the chain slogan") << 5 << s.osmeric() << s.restaurant_slogan();
        QTest::newRow("unknown id") << 12 << QStringLiteral("Zanthor Pos") << s.restaurant_slogan();
    }
    void bannerFollowsStoredStyle() {
        QFETCH(int, styleId);
        QFETCH(QString, name);
        QFETCH(QString, slogan);
        // Only the stored id is set, before the window opens; the palette does not matter here
        // because the test compares texts.
        LocalStorage::changeStyle(styleId);
        auto window = openLogin(m_repository);
        QWidget* route = window->top();
        QCOMPARE(label(route, QStringLiteral("brandName"))->text(), name);
        QCOMPARE(label(route, QStringLiteral("brandSlogan"))->text(), slogan);
        // init() stored no restaurant configuration, so both lines start empty.
        QCOMPARE(label(route, QStringLiteral("brandRestaurantName"))->text(), QString());
        QCOMPARE(label(route, QStringLiteral("brandRestaurantAddress"))->text(), QString());

        // Stored while the page is open: the banner has to pick up the change by itself, which is
        // why the next check waits.
        LocalStorage::setRestaurantConfig(RestaurantConfigModel{.address = QStringLiteral("12 Lê Lợi, Quận 1"),
                                                                .ip = m_repository.backend().baseUrl(),
                                                                .name = QStringLiteral("Phở Hà Nội - Lê Lợi")});
        QTRY_COMPARE(label(route, QStringLiteral("brandRestaurantName"))->text(),
                     QStringLiteral("Phở Hà Nội - Lê Lợi"));
        QCOMPARE(label(route, QStringLiteral("brandRestaurantAddress"))->text(), QStringLiteral("12 Lê Lợi, Quận 1"));
    }

    // The restaurant's name and address from its configuration show as typed.
    void bannerShowsTheRestaurantAsTyped() {
        LocalStorage::setRestaurantConfig(
            RestaurantConfigModel{.address = kMarkupName, .ip = m_repository.backend().baseUrl(), .name = kMarkupName});
        auto window = openLogin(m_repository);
        auto* banner = window->top()->findChild<BrandRestaurantWidget*>();
        QVERIFY(banner);
        // text() gives back the string that was set even when the label draws it as rich text, so
        // this check alone is not enough. The next one looks at how the banner shows it and
        // expects an empty list of differences.
        QTRY_COMPARE(label(window->top(), QStringLiteral("brandRestaurantName"))->text(), kMarkupName);
        QCOMPARE(notShownAsTyped(banner, kMarkupName), QStringList());
    }

    // Closing the configuration page, even unchanged, puts the start page in the login route's place; with no
    // token stored it routes to a new login route.
    void configurationAccessRestartsFromTheStartPage() {
        auto window = openLogin(m_repository);
        // The pointer turns null when the widget is deleted. That tells the old login route from
        // the new one, which has the same type and would pass the check on the top route.
        const QPointer<QWidget> login = window->top();
        QTest::mouseClick(login->findChild<QAbstractButton*>(QStringLiteral("loginSettings")), Qt::LeftButton);
        QTRY_VERIFY(window->topAs<ConfigPage>());
        // Opened from the login page, the configuration page must not take itself for the one
        // shown at startup.
        QVERIFY(!window->topAs<ConfigPage>()->isStartup());
        QTest::mouseClick(window->top()->findChild<QAbstractButton*>(QStringLiteral("configBack")), Qt::LeftButton);
        QTRY_VERIFY(login.isNull());
        QTRY_VERIFY(window->topAs<LoginPageCheckUpdate>());
        QCOMPARE(window->navigator()->depth(), 1);
    }

    void screenshotsInTwoPalettes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("styleId");
        QTest::newRow("vi") << QStringLiteral("vi") << 1;
        QTest::newRow("en") << QStringLiteral("en") << 8;
    }
    void screenshotsInTwoPalettes() {
        QFETCH(QString, language);
        QFETCH(int, styleId);
        // The id is stored for the banner and the palette applied for the colours, both before the
        // window is built.
        LocalStorage::changeStyle(styleId);
        CustomStyle::updateStyle(styleId);
        LocalStorage::setRestaurantConfig(RestaurantConfigModel{.address = QStringLiteral("12 Lê Lợi, Quận 1, TP.HCM"),
                                                                .ip = m_repository.backend().baseUrl(),
                                                                .name = QStringLiteral("Fistrel Lê Lợi")});
        auto window = openLogin(m_repository, language);
        // The window must be on screen before its picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        // Checks that the banner follows the row's style, so the picture is not saved under the
        // wrong style number.
        QCOMPARE(label(window->top(), QStringLiteral("brandName"))->text(),
                 brandTexts(restaurantStyleFromId(styleId)).name);
        // The name joins both columns, so the first row gives login_page_vi_style1.
        saveScreenshot(window->window(), QStringLiteral("login_page_%1_style%2").arg(language).arg(styleId));
    }

private:
    // One repository serves the whole class; init() and cleanup() start and end its use around
    // each test.
    RepositoryFixture m_repository;
};

ZANTHOR_GUI_TEST(LoginPageTest)
#include "tst_login_page.moc"
