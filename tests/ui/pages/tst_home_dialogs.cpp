/*
 * Drives the order type dialog, the restaurant information dialog and the language switch on a
 * real home page window, and checks what they change in storage, in the provider container and on
 * the fake back end. DialogFixture::open() builds the app state in order: settings, back end,
 * language, clock, provider overrides, window. It returns once the opening loads have ended, so a
 * test can count requests, act, and compare the difference. Dialogs are found through the window
 * fixture, by type on top or by object name. close() takes it down in reverse after each test.
 */
#include "support/app_update_fakes.h"
#include "support/async_test_helpers.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/services/firebase_use.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/pages/app_check/app_check.h"
#include "ui/pages/home/chat_popup.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/menu/info_restaurant/info_restaurant_dialog.h"
#include "ui/pages/more/more_lines.h"
#include "ui/pages/more/more_sheet_actions.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/order_type_select/order_type_select_dialog.h"

#include <QLabel>

using namespace zanthor::test;

namespace {

const QString kMenuLoadPath = QStringLiteral("/v1/make-menu-search");

// The home page over the sample restaurant on the fake back end, with the language read from the settings and
// a clock that the test moves.
class DialogFixture {
public:
    // The temporary settings must stand before the language is written, and the language and the
    // overrides must be ready before the window is built, since the home page is created inside
    // the WindowFixture constructor call. The page and the selection are read last because both
    // come out of that window.
    void open(const QString& language = QStringLiteral("vi")) {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        backendFixture.init();
        LocalStorage::setLanguageLocal(language);
        clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 10, 0));
        auto overrides = backendFixture.overrides();
        overrides.push_back(override(useFirebaseProvider, [](Ref&) { return false; }));
        overrides.push_back(noReleaseOverride());
        overrides.push_back(clockAt(clock));
        window = std::make_unique<WindowFixture>(std::move(overrides),
                                                 [](ProviderContainer& container) { return new HomePage(container); });
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        page = qobject_cast<HomePage*>(window->navigator()->widget(0));
        selection = window->container().read(orderSelectionProvider);
        // The first fetch of online orders, 1.5 s after the page's first frame.
        QVERIFY(QTest::qWaitFor([this] {
            // qWaitFor calls this again until it holds, and each call moves the clock a further
            // 1.5 s. One single advance could come before the page has set its delay and would
            // then be lost.
            clock->advance(1'500'000);
            return requests(kOnlinePath) == 1;
        }));
        // The menu page's own first load has ended: the loads a test counts come after it, whatever the pace.
        QTRY_COMPARE(window->container().read(menuIdProvider)->state().pageState, MenuIdPageState::normal);
    }

    // The selection is a shared pointer out of the window's container, so it is let go before the
    // window. The back end and the settings go last because the window may use them until it is
    // destroyed. Resetting an empty pointer does nothing, so this also works when open() stopped
    // early.
    void close() {
        selection.reset();
        window.reset();
        backendFixture.cleanup();
        m_settings.reset();
    }

    ProviderContainer& container() const { return window->container(); }
    qsizetype requests(const QString& path) const { return backendFixture.backend().requestsTo(path).size(); }
    // Gives an empty string while the label is missing or hidden, so a test can poll it from
    // before the snack bar appears.
    QString snackBar() const {
        auto* text = window->window()->findChild<QLabel*>(QStringLiteral("doneSnackBarText"));
        return text && text->isVisible() ? text->text() : QString();
    }
    template <typename T>
    T* dialogChild(const QString& name) const {
        return window->inDialog<T>(name);
    }

    // Mutable so that the const helper requests() can still reach the back end.
    mutable RepositoryFixture backendFixture;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<WindowFixture> window;
    // Not owned: it points at the navigator's first widget and is good only from open() until
    // close().
    HomePage* page = nullptr;
    std::shared_ptr<OrderSelection> selection;

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

// Serves as a selected order that an action is expected to put aside. Without it, a check for no
// selection would pass even if the action did nothing.
OrderModel tableOrder() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    return order;
}

} // namespace

class HomeDialogsTest : public QObject {
    Q_OBJECT
private:
    DialogFixture m_fixture;

private Q_SLOTS:
    void init() {
        // Both flags live outside the fixture and keep their value from one test to the next, so
        // they are put back before each window opens.
        kTypeOrderShown = false;
        kUpdateAppShown = false;
    }
    void cleanup() { m_fixture.close(); }

    // Each mode is stored, puts the selected order aside and reloads the menu; only "At restaurant" fetches
    // the online orders again.
    void orderType_data() {
        // The last column counts the fetches made after the choice, not the one that open()
        // already waited for.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("typeOrder");
        QTest::addColumn<int>("onlineFetches");
        QTest::newRow("at the restaurant") << "orderTypeOfflineButton" << 2 << 1;
        QTest::newRow("selling online") << "orderTypeOnlineButton" << 1 << 0;
    }
    void orderType() {
        QFETCH(QString, button);
        QFETCH(int, typeOrder);
        QFETCH(int, onlineFetches);
        m_fixture.open();
        // Stores the opposite mode first: 1 when the row expects 2, and 2 when it expects 1. The
        // later check then proves that the button wrote the value.
        LocalStorage::setTypeOrderWaiter(typeOrder == 2 ? 1 : 2);
        m_fixture.selection->changeOrderSelect(tableOrder());
        const auto menuLoads = m_fixture.requests(kMenuLoadPath);
        const auto fetches = m_fixture.requests(kOnlinePath);

        // Not waited for, because the test itself has to press the button that answers the dialog.
        startDetached(showOrderTypeSelectDialog(m_fixture.page, m_fixture.container()));
        QTRY_VERIFY(m_fixture.window->topAs<OrderTypeSelectDialog>());
        QVERIFY(m_fixture.dialogChild<QLabel>(QStringLiteral("orderTypeMessage")));
        // Neither Escape nor a tap outside closes this dialog: the user has to pick a mode.
        QTest::keyClick(m_fixture.window->top(), Qt::Key_Escape);
        QVERIFY(m_fixture.window->topAs<OrderTypeSelectDialog>());
        m_fixture.window->tapOutside();
        QVERIFY(m_fixture.window->topAs<OrderTypeSelectDialog>());

        m_fixture.window->click(button);
        QTRY_COMPARE(m_fixture.requests(kMenuLoadPath), menuLoads + 1);
        QCOMPARE(LocalStorage::getTypeOrderWaiter(), typeOrder);
        // The provider is checked beside the storage, since the running app must follow the new
        // mode as well as the next start. The stored number converts directly to the enum value.
        QCOMPARE(m_fixture.container().read(typeOrderWaiterProvider), SellMode(typeOrder));
        QVERIFY(!m_fixture.selection->state().orderSelect);
        // The manual clock stands still unless moved, so a fetch delayed by up to 1.5 s comes due
        // only through this step.
        m_fixture.clock->advance(1'500'000);
        QTRY_COMPARE(m_fixture.requests(kOnlinePath) - fetches, onlineFetches);
        QVERIFY(!m_fixture.window->topDialog());
    }

    // The More sheet's mode switch is the same dialog without its note; its reload reloads the menu and orders.
    void moreSheetActions() {
        m_fixture.open();
        // The actions are read from the container and called directly, so the sheet itself need
        // not be open.
        const MoreSheetActions actions = m_fixture.container().read(moreSheetActionsProvider);
        const auto openingLoads = m_fixture.requests(kMenuLoadPath);
        startDetached(actions.selectOrderType(m_fixture.page));
        QTRY_VERIFY(m_fixture.window->topAs<OrderTypeSelectDialog>());
        QVERIFY(!m_fixture.dialogChild<QLabel>(QStringLiteral("orderTypeMessage")));
        m_fixture.window->click(QStringLiteral("orderTypeOfflineButton"));
        QTRY_VERIFY(!m_fixture.window->topDialog());
        // The choice's menu load has ended: a newer load would take the reload's place.
        QTRY_COMPARE(m_fixture.requests(kMenuLoadPath), openingLoads + 1);

        // The order is selected only now, after the mode choice, so that the reload is what has to
        // clear it.
        m_fixture.selection->changeOrderSelect(tableOrder());
        const auto menuLoads = m_fixture.requests(kMenuLoadPath);
        // The task must end with true; a task that ended without a value counts as a failure here.
        const auto reloaded = settle(actions.reloadData(m_fixture.page));
        QVERIFY(reloaded.value.value_or(false));
        // Asks for at least one more load, where the mode choice above had to make exactly one.
        QTRY_VERIFY(m_fixture.requests(kMenuLoadPath) > menuLoads);
        QVERIFY(!m_fixture.selection->state().orderSelect);
    }

    void restaurantInformation_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("with a restaurant") << true;
        QTest::newRow("without login data") << false;
    }
    void restaurantInformation() {
        QFETCH(bool, stored);
        m_fixture.open();
        // The login data goes after open(), so the home page still starts signed in and the dialog
        // alone meets the missing data.
        if (!stored)
            m_fixture.backendFixture.storeLogin(std::nullopt);
        showInfoRestaurantDialog(m_fixture.page, m_fixture.container());
        QTRY_VERIFY(m_fixture.window->topAs<InfoRestaurantDialog>());
        const auto* name = m_fixture.dialogChild<ListTileButton>(QStringLiteral("infoRestaurantName"));
        const auto* address = m_fixture.dialogChild<ListTileButton>(QStringLiteral("infoRestaurantAddress"));
        const LoginResponse login = sampleLogin(m_fixture.backendFixture.backend());
        // Without login data the dialog still opens, with empty lines. A login whose restaurant
        // has no address also expects an empty address line.
        QCOMPARE(name->titleText(), stored ? *login.restaurant->name : QString());
        QCOMPARE(address->titleText(), stored ? login.restaurant->address.value_or(QString()) : QString());
        QCOMPARE(m_fixture.dialogChild<ListTileButton>(QStringLiteral("infoRestaurantVersion"))->titleText(),
                 QStringLiteral("Zanthor Pos - V3.0.2"));
        // The dialog takes at least half the window's width: in a window 1000 pixels wide, 500 or
        // more.
        QVERIFY(m_fixture.window->topDialog()->width() >= m_fixture.window->window()->width() / 2);
        // Unlike the order type dialog, this one closes on a tap outside.
        m_fixture.window->tapOutside();
        QTRY_VERIFY(!m_fixture.window->topDialog());
    }

    // The chip of the language in use only says so; another asks, and once agreed the open screens speak
    // the new language at once and the menu loads again in it.
    void languageSwitch() {
        m_fixture.open();
        m_fixture.selection->changeOrderSelect(tableOrder());
        m_fixture.container().read(menuIdProvider)->changeIgnoreCheckCodeWaiter();
        // The chat popup stays open through the whole test as the screen that must change its
        // language without being reopened.
        QTest::mouseClick(m_fixture.page->findChild<QWidget*>(QStringLiteral("homeChatBubble")), Qt::LeftButton);
        QTRY_VERIFY(m_fixture.window->window()->findChild<ChatPopup*>());
        auto* chatTitle = m_fixture.window->window()->findChild<QLabel*>(QStringLiteral("homeChatTitle"));
        QCOMPARE(chatTitle->text(), S::current().chat_with_customers());
        // Copied now because the label's text is replaced by the switch; the copy shows at the end
        // that the text really differs.
        const QString vietnameseTitle = chatTitle->text();

        showInfoRestaurantDialog(m_fixture.page, m_fixture.container());
        QTRY_VERIFY(m_fixture.window->topAs<InfoRestaurantDialog>());
        QVERIFY(m_fixture.dialogChild<LanguageChip>(QStringLiteral("languageChip_vi"))->isSelected());
        // A tap on the chip already in use answers with a snack bar and leaves the dialog open,
        // with no question asked.
        m_fixture.window->click(QStringLiteral("languageChip_vi"));
        QTRY_COMPARE(m_fixture.snackBar(), S::current().current_language_use() + " [" + S::current().tiengViet() + "]");
        QVERIFY(m_fixture.window->topAs<InfoRestaurantDialog>());

        const auto menuLoads = m_fixture.requests(kMenuLoadPath);
        // Read before the switch, since the question names the new language in the words of the
        // old one.
        const QString japanese = S::current().tiengNhat();
        m_fixture.window->click(QStringLiteral("languageChip_ja"));
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmActionDialog>());
        QCOMPARE(m_fixture.dialogChild<QLabel>(QStringLiteral("confirmActionMessage"))->text(),
                 S::current().confirm_change_language(japanese));
        // Asking alone must not store anything; the same check follows the cancel, which leads
        // back to the information dialog.
        QCOMPARE(LocalStorage::getLanguageLocal(), QStringLiteral("vi"));
        m_fixture.window->click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(m_fixture.window->topAs<InfoRestaurantDialog>());
        QCOMPARE(LocalStorage::getLanguageLocal(), QStringLiteral("vi"));

        m_fixture.window->click(QStringLiteral("languageChip_ja"));
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmActionDialog>());
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        // Agreeing closes the question and the information dialog beneath it.
        QTRY_VERIFY(!m_fixture.window->topDialog());
        QCOMPARE(LocalStorage::getLanguageLocal(), QStringLiteral("ja"));
        QCOMPARE(S::currentLanguageCode(), QStringLiteral("ja"));
        // S::current() now gives the Japanese texts, and the label is the same object as before,
        // so it must have been updated in place.
        QCOMPARE(chatTitle->text(), S::current().chat_with_customers());
        QVERIFY(chatTitle->text() != vietnameseTitle);
        // The count was taken before the first question, so one extra load also proves that the
        // cancelled attempt loaded nothing.
        QTRY_COMPARE(m_fixture.requests(kMenuLoadPath), menuLoads + 1);
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("ja") << "ja";
    }
    void screenshots() {
        QFETCH(QString, language);
        m_fixture.open(language);
        startDetached(showOrderTypeSelectDialog(m_fixture.page, m_fixture.container()));
        QTRY_VERIFY(m_fixture.window->topAs<OrderTypeSelectDialog>());
        m_fixture.window->saveShot(QStringLiteral("order_type_select_dialog_") + language);
        // A mode has to be chosen to clear the way for the second dialog, as this one does not
        // close otherwise.
        m_fixture.window->click(QStringLiteral("orderTypeOfflineButton"));
        QTRY_VERIFY(!m_fixture.window->topDialog());
        showInfoRestaurantDialog(m_fixture.page, m_fixture.container());
        QTRY_VERIFY(m_fixture.window->topAs<InfoRestaurantDialog>());
        m_fixture.window->saveShot(QStringLiteral("info_restaurant_dialog_") + language);
    }
};

ZANTHOR_GUI_TEST(HomeDialogsTest)
#include "tst_home_dialogs.moc"
