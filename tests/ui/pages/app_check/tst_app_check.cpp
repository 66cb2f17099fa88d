/*
 * Opens the login and home pages over a plain page and checks which prompt or page comes up by
 * itself: the configuration, an update offer, a forced update or the order type. A test sets the
 * stored values and the update decisions first, opens a page through Fixture, then rebuilds it to
 * see whether the prompt repeats. Prompts come from the event loop, so each check waits for events
 * first. Two global flags, kUpdateAppShown and kTypeOrderShown, carry over from one test to the
 * next unless init() clears them.
 */
#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"
#include "ui/session/menu_id_notifier.h"

#include "app/my_app.h"
#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/platform/secret_store.h"
#include "core/services/app_update_provider.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "ui/kit/navigator.h"
#include "ui/pages/app_check/app_check.h"
#include "ui/pages/config/config_page.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/login/login_page_check_update.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/order_type_select/order_type_select_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>

namespace zanthor::test {
namespace {

// The update page that the prompts open reads both sources itself; neither answers here.
struct SilentDocument : AppUpdateDocument {
    Subscription listen(std::function<void(const std::optional<Json>&)>,
                        std::function<void(std::exception_ptr)>) override {
        // Neither callback is ever called, so whoever listens stays without an answer or an error.
        return {};
    }
};

QCoro::Task<AppUpdateModel> unansweredRelease() {
    throw AppException(QStringLiteral("Không có mạng"));
    // Not reached, but it makes the function a coroutine: the exception is then kept in the task
    // and met by whoever awaits it, instead of leaving the call itself.
    co_return AppUpdateModel{};
}

// The app's window over a plain page, its calls going to the fake back end; the screens under test are pushed
// over it. The two update sources give what the test sets.
struct Fixture {
    // The overrides capture this fixture, so it must not be copied or moved while the window
    // lives. The decision fields stand before the window in the class so that they exist when it
    // is built.
    explicit Fixture(std::vector<ProviderOverride> backend) : window(withUpdateSources(std::move(backend))) {}

    AppUpdateResult firebaseDecision;
    AppUpdateResult webDecision;
    bool useFirebase = false;
    WindowFixture window;
    ProviderContainer& container = window.container();

    std::vector<ProviderOverride> withUpdateSources(std::vector<ProviderOverride> overrides) {
        // The lambdas read the fields when they run, not when they are made, so a test can set a
        // decision after building the fixture, as long as it does so before opening the page.
        overrides.push_back(override(useFirebaseProvider, [this](Ref&) { return useFirebase; }));
        overrides.push_back(override(checkUpdateAppProvider,
                                     [this](Ref&) { return AsyncValue<AppUpdateResult>::data(firebaseDecision); }));
        overrides.push_back(override(checkUpdateAppWindowsProvider,
                                     [this](Ref&) { return AsyncValue<AppUpdateResult>::data(webDecision); }));
        overrides.push_back(override(appUpdateDocumentProvider, [](Ref&) -> std::shared_ptr<AppUpdateDocument> {
            return std::make_shared<SilentDocument>();
        }));
        overrides.push_back(override(zanthorWebLatesetVersionProvider, [](Ref&) { return unansweredRelease(); }));
        return overrides;
    }

    Navigator* navigator() const { return window.navigator(); }
    QWidget* top() const { return window.top(); }
    template <typename T>
    T* topAs() const {
        return window.topAs<T>();
    }
    template <typename T>
    T* open() {
        // The choice is made at compile time, as a plain QWidget has no constructor taking the
        // container and the first branch would not compile for it.
        T* page = nullptr;
        if constexpr (std::is_constructible_v<T, ProviderContainer&>)
            page = new T(container);
        else
            page = new T;
        // The push is not awaited, so callers let events run before they look at what is on top.
        startDetached(push(navigator(), page));
        return page;
    }
    // The screen is built again as a window resize does.
    static void rebuild(QWidget* screen) {
        // One pixel wider at each call, because Qt sends no resize event when the size stays the
        // same.
        screen->resize(screen->width() + 1, screen->height());
        QCoreApplication::processEvents();
    }
    // Counts pages anywhere in the navigator, covered ones included, and confirmation dialogs that
    // are visible. A closed dialog that has not been deleted yet does not count.
    int count(const QString& objectName) const {
        int found = 0;
        for (int i = 0; i < navigator()->count(); ++i)
            found += navigator()->widget(i)->objectName() == objectName ? 1 : 0;
        for (QWidget* dialog : window.window()->findChildren<ConfirmActionDialog*>())
            found += dialog->objectName() == objectName && dialog->isVisible() ? 1 : 0;
        return found;
    }
    // The button has to exist in whatever is on top now, so callers first wait for the right
    // dialog.
    void press(const QString& button) { top()->findChild<QAbstractButton*>(button)->click(); }
    // The menu of a home page once its load has ended.
    static bool menuLoaded(HomePage* home) {
        // Also false while the home page has no menu page yet, so it can be polled from the start.
        const auto* menu = home->findChild<MenuIdPage*>();
        return menu && menu->notifier()->state().pageState != MenuIdPageState::loading;
    }
};

// Tests also call this before checking that nothing came up: without it a prompt still waiting in
// the event loop would go unnoticed.
void waitForEvents() {
    // Lets the zero-delay prompts run.
    QTest::qWait(0);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

// Each test keeps its Fixture as a local, so the window is gone before cleanup() takes down the
// back end it calls.
class AppCheckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_settings.reopen(); }
    void init() {
        fx.init();
        // A test that accepts or is forced into an update leaves this flag set, and the next one
        // would then see no prompt.
        kUpdateAppShown = false;
        kTypeOrderShown = false;
        // With an address stored and online ordering off, neither the configuration nor the order
        // type question comes up unless a test asks for it.
        LocalStorage::setApiUrl(QStringLiteral("http://192.168.1.10:8000"));
        LocalStorage::setEnableOrderOnline(false);
    }
    void cleanup() { fx.cleanup(); }

    void storedAddressOpensNoConfiguration() {
        Fixture fixture(fx.overrides());
        fixture.open<LoginPageCheckUpdate>();
        waitForEvents();
        QVERIFY(fixture.topAs<LoginPageCheckUpdate>());
        // The plain page at the bottom and the login page.
        QCOMPARE(fixture.navigator()->depth(), 2);
    }

    void emptyAddressOpensConfigurationOnce() {
        LocalStorage::setApiUrl(QString());
        Fixture fixture(fx.overrides());
        auto* login = fixture.open<LoginPageCheckUpdate>();
        QTRY_VERIFY(fixture.topAs<ConfigPage>());
        QVERIFY(fixture.topAs<ConfigPage>()->isStartup());

        // Two builds while the configuration is open must not stack a second one.
        Fixture::rebuild(login);
        Fixture::rebuild(login);
        waitForEvents();
        QCOMPARE(fixture.count(QStringLiteral("configPage")), 1);

        // Closed with the address still empty: offered again at the next build.
        int styleUpdates = 0;
        // Held in a variable because the listener lasts only as long as its subscription. The
        // login state changes once for each closed configuration, which tells the test when the
        // close has been handled and the next rebuild may follow.
        const Subscription following =
            fixture.container.read(loginProvider)->listen([&](const LoginState&) { ++styleUpdates; });
        fixture.navigator()->pop();
        QTRY_COMPARE(styleUpdates, 1);
        Fixture::rebuild(login);
        QTRY_VERIFY(fixture.topAs<ConfigPage>());

        // Closed with an address: the login screen stays.
        LocalStorage::setApiUrl(QStringLiteral("http://192.168.1.10:8000"));
        fixture.navigator()->pop();
        QTRY_COMPARE(styleUpdates, 2);
        Fixture::rebuild(login);
        waitForEvents();
        QVERIFY(fixture.topAs<LoginPageCheckUpdate>());
    }

    // The stored switch chooses the source of the update decision.
    void updateSource_data() {
        QTest::addColumn<bool>("useFirebase");
        QTest::addColumn<bool>("firebaseOffers");
        QTest::addColumn<bool>("webOffers");
        QTest::addColumn<bool>("prompted");
        // Where only the source not in use offers an update, no prompt may come, so reading the
        // wrong source fails all four rows.
        QTest::newRow("firebase offers, firebase on") << true << true << false << true;
        QTest::newRow("web offers, firebase on") << true << false << true << false;
        QTest::newRow("web offers, firebase off") << false << false << true << true;
        QTest::newRow("firebase offers, firebase off") << false << true << false << false;
    }
    void updateSource() {
        QFETCH(bool, useFirebase);
        QFETCH(bool, firebaseOffers);
        QFETCH(bool, webOffers);
        QFETCH(bool, prompted);
        Fixture fixture(fx.overrides());
        fixture.useFirebase = useFirebase;
        fixture.firebaseDecision = {.isEnable = firebaseOffers};
        fixture.webDecision = {.isEnable = webOffers};
        fixture.open<HomePage>();
        waitForEvents();
        // A prompt would be the top widget; without one the home page is on top and the cast gives
        // null.
        QCOMPARE(bool(fixture.topAs<ConfirmActionDialog>()), prompted);
    }

    void optionalUpdateIsOfferedUntilAccepted() {
        Fixture fixture(fx.overrides());
        // useFirebase is false by default, so the web decision is the one that counts.
        fixture.webDecision = {.isEnable = true};
        auto* login = fixture.open<LoginPageCheckUpdate>();
        QTRY_VERIFY(fixture.topAs<ConfirmActionDialog>());
        QCOMPARE(fixture.top()->findChild<QLabel*>(QStringLiteral("confirmActionTitle"))->text(),
                 QStringLiteral("Cập nhật phần mềm"));
        QCOMPARE(fixture.top()->findChild<QLabel*>(QStringLiteral("confirmActionMessage"))->text(),
                 QStringLiteral("Đã có phiên bản mới, hãy cập nhật ngay"));
        QCOMPARE(fixture.top()->findChild<QAbstractButton*>(QStringLiteral("confirmActionButton"))->text(),
                 QStringLiteral("CẬP NHẬT NGAY"));
        fixture.window.saveShot(QStringLiteral("app_check_update_dialog"));

        // The offer is still open during these builds, and there must be just one of it.
        Fixture::rebuild(login);
        Fixture::rebuild(login);
        waitForEvents();
        QCOMPARE(fixture.count(QStringLiteral("confirmActionDialog")), 1);

        // Declined: offered again at the next build.
        fixture.press(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(fixture.topAs<LoginPageCheckUpdate>());
        // Declining leaves the flag clear, and this is what lets the next build offer the update
        // again.
        QVERIFY(!kUpdateAppShown);
        Fixture::rebuild(login);
        QTRY_VERIFY(fixture.topAs<ConfirmActionDialog>());

        // Accepted: the update page opens over the login screen, and no prompt follows.
        fixture.press(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(fixture.top()->objectName(), QStringLiteral("updateAppWindowsPage"));
        // The plain page, the login page and the update page.
        QCOMPARE(fixture.navigator()->depth(), 3);
        QVERIFY(kUpdateAppShown);
        Fixture::rebuild(login);
        waitForEvents();
        QCOMPARE(fixture.navigator()->depth(), 3);
    }

    void requiredUpdateLeavesOnlyTheUpdatePage() {
        Fixture fixture(fx.overrides());
        fixture.webDecision = {.isEnable = true, .isRequired = true};
        // An extra page below the home page shows that the whole stack is cleared, not just the
        // page that found the update.
        fixture.open<QWidget>();
        fixture.open<HomePage>();
        QTRY_COMPARE(fixture.top()->objectName(), QStringLiteral("updateAppWindowsPage"));
        // Three pages were stacked before; the update page alone remains, so there is nothing to
        // go back to.
        QCOMPARE(fixture.navigator()->depth(), 1);
        QVERIFY(kUpdateAppShown);

        // The decision still says required, but the flag is set by now, so a new home page is left
        // alone.
        auto* home = fixture.open<HomePage>();
        Fixture::rebuild(home);
        waitForEvents();
        QVERIFY(fixture.topAs<HomePage>());
    }

    void orderTypeIsAskedOncePerHomePage() {
        Fixture fixture(fx.overrides());
        auto* home = fixture.open<HomePage>();
        waitForEvents();
        QVERIFY(fixture.topAs<HomePage>());

        // Switched on later: asked at the next build, once.
        LocalStorage::setEnableOrderOnline(true);
        // Starts at 1 so that the 2 stored by the offline button is seen as a change.
        LocalStorage::setTypeOrderWaiter(1);
        // Two builds in a row have to give one dialog, which the count below checks.
        Fixture::rebuild(home);
        Fixture::rebuild(home);
        QTRY_VERIFY(fixture.topAs<OrderTypeSelectDialog>());
        QCOMPARE(fixture.window.window()->findChildren<OrderTypeSelectDialog*>().size(), 1);
        fixture.press(QStringLiteral("orderTypeOfflineButton"));
        QTRY_VERIFY(fixture.topAs<HomePage>());
        // The choice may be stored after the dialog has left the top, so the value is polled.
        QTRY_COMPARE(LocalStorage::getTypeOrderWaiter(), 2);
        // The rebuild that follows is meant for a settled page, so the menu's load has to end
        // first.
        QTRY_VERIFY(Fixture::menuLoaded(home));
        Fixture::rebuild(home);
        waitForEvents();
        QVERIFY(fixture.topAs<HomePage>());

        // A new home page after the old one closed asks again.
        fixture.navigator()->pop();
        // The flag is cleared some time after the pop. A home page opened before that would find
        // it still set and not ask.
        QTRY_VERIFY(!kTypeOrderShown);
        fixture.open<HomePage>();
        QTRY_VERIFY(fixture.topAs<OrderTypeSelectDialog>());
    }

private:
    // Declared before the back end fixture and so destroyed after it.
    zanthor::test::TemporarySettings m_settings;
    RepositoryFixture fx;
};

ZANTHOR_GUI_TEST(AppCheckTest)
#include "tst_app_check.moc"
