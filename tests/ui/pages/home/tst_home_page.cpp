/*
 * Runs the home page in a window against a fake back end and checks how it answers session events,
 * the clock, the application's state, mouse drags and the language. PageFixture::open() builds
 * settings, back end and window, then takes the shared session objects out of the window's
 * container. A test writes to those objects, lets the event loop run and reads the result from
 * dialogs, labels, geometry or the number of requests. Two of the tests, notices and popupPlace,
 * call plain functions and open no page.
 */
#include "support/app_update_fakes.h"
#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/services/firebase_use.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "support/manual_clock.h"
#include "ui/kit/navigator.h"
#include "ui/pages/app_check/app_check.h"
#include "ui/pages/home/chat_bubble.h"
#include "ui/pages/home/chat_popup.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/login/login_page_check_update.h"
#include "ui/pages/menu/category_tree_view.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/menu_reload.h"
#include "ui/session/online_requests.h"
#include "ui/session/order_selection.h"
#include "ui/session/request_order_notice.h"
#include "ui/session/session_events.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"
#include "ui/shared/widgets/chat_content.h"

#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTextBrowser>

using namespace zanthor::test;

// The data tables keep their columns by meta-type, so a list of events has to be known to the
// meta-type system before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(HomeEvent)
Q_DECLARE_METATYPE(QList<HomeEvent>)

namespace {

// Delivers the event straight to the widget and returns after it was handled. `buttons` is what is
// still held after the event: the left button for a press or a move, none for a release.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Presses the middle of the widget, moves it until its top-left corner is at `target` in its parent, drops it.
void dragTo(QWidget* widget, QPoint target) {
    // The widget is held by its middle, so `grip` is added to each wanted top-left corner to get
    // the pointer's place.
    const QPoint grip(widget->width() / 2, widget->height() / 2);
    sendMouse(widget, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // Both steps are worked out before the first move. The short one of 20 pixels each way gets
    // the drag going, the second goes to the target.
    for (const QPoint step : {widget->pos() + QPoint(20, 20), target}) {
        // The widget moves under the pointer, so its local coordinates are worked out anew for
        // each step from the parent's. Take one of 80 x 80 at (100, 100): the first step puts the
        // pointer at (160, 160) in the parent, which is (60, 60) in the widget. Once it has
        // followed to (120, 120), a target of (820, 300) means (860, 340) in the parent and (740,
        // 220) in the widget.
        const QPoint global = widget->parentWidget()->mapToGlobal(step + grip);
        sendMouse(widget, QEvent::MouseMove, widget->mapFromGlobal(global), Qt::LeftButton);
    }
    // After the last move the widget lies under the pointer again, so the release is at the grip
    // once more.
    sendMouse(widget, QEvent::MouseButtonRelease, grip, Qt::NoButton);
}

const QString kMenuLoadPath = QStringLiteral("/v1/make-menu-search");

// The home page as the root of the app's window, over the sample restaurant on the fake back end, with the
// menu check's reloads counted.
class PageFixture {
public:
    void open(const QString& language = QStringLiteral("vi"), std::shared_ptr<Clock> clock = Clock::system()) {
        // The temporary settings come first because the lines below already write to LocalStorage.
        // The language is stored before the window is built, so the page is made with it.
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        backendFixture.init();
        LocalStorage::setLanguageLocal(language);
        auto overrides = backendFixture.overrides();
        overrides.push_back(override(useFirebaseProvider, [](Ref&) { return false; }));
        overrides.push_back(override(clockProvider, [clock](Ref&) { return clock; }));
        overrides.push_back(noReleaseOverride());
        // Puts a counter in place of the real menu reload. The function keeps a pointer to this
        // fixture, which therefore has to outlive the window.
        overrides.push_back(
            override(menuReloadProvider, [this](Ref&) { return std::function<void()>([this] { ++menuChecks; }); }));
        window = std::make_unique<WindowFixture>(std::move(overrides),
                                                 [](ProviderContainer& container) { return new HomePage(container); });
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        page = qobject_cast<HomePage*>(window->navigator()->widget(0));
        QVERIFY(page);
        // These objects belong to the window's container, so what a test changes through them is
        // what the page sees.
        selection = window->container().read(orderSelectionProvider);
        events = window->container().read(sessionEventsProvider);
        requests = window->container().read(onlineRequestsProvider);
    }

    void close() {
        // Takes things down in the reverse order of open(): first the handles into the container,
        // then the window with its container, then the back end, and last the settings, which the
        // others may use until they are gone.
        requests.reset();
        events.reset();
        selection.reset();
        window.reset();
        backendFixture.cleanup();
        m_settings.reset();
    }

    ChatBubble* bubble() const { return page->findChild<ChatBubble*>(); }
    // Searched from the window, as the pop-up is not looked for inside the page. Gives null while
    // no chat is open, which the tests use to see that it closed.
    ChatPopup* popup() const { return window->window()->findChild<ChatPopup*>(); }
    std::shared_ptr<MenuIdNotifier> menu() const { return window->container().read(menuIdProvider); }
    qsizetype menuLoads() const { return backendFixture.backend().requestsTo(kMenuLoadPath).size(); }
    // The path ends in the device id of the login context, so a route for a chat can be set only
    // after open() has set up the back end.
    QString chatPath(qint64 orderId) const {
        return QStringLiteral("%1/12/%2/%3")
            .arg(QLatin1String(kSampleChatPath))
            .arg(orderId)
            .arg(backendFixture.loginContext.deviceId);
    }
    // Selects an order and opens its chat without the waiter code.
    void openChat() {
        // The order matters: the bubble shows only while an order is selected, and the waiter code
        // has to be waived before the click that opens the chat.
        selection->changeOrderSelect(orderNamed());
        QTRY_VERIFY(bubble()->isVisible());
        menu()->changeIgnoreCheckCodeWaiter();
        QTest::mouseClick(bubble(), Qt::LeftButton);
        QTRY_VERIFY(popup());
    }
    // Its id of 15 is the one the tests pass to chatPath(), so the selected order and the routed
    // chat belong together.
    static OrderModel orderNamed() {
        OrderModel order;
        order.id = 15;
        order.name = QStringLiteral("Bàn 1");
        return order;
    }
    // An absent label and a hidden one both give an empty text, so a notice that has gone counts
    // as none.
    QString snackBar() const {
        auto* text = window->window()->findChild<QLabel*>(QStringLiteral("doneSnackBarText"));
        return text && text->isVisible() ? text->text() : QString();
    }

    // Mutable because the const helpers above reach the fake back end through it.
    mutable RepositoryFixture backendFixture;
    std::unique_ptr<WindowFixture> window;
    HomePage* page = nullptr;
    std::shared_ptr<OrderSelection> selection;
    std::shared_ptr<SessionEvents> events;
    std::shared_ptr<OnlineRequests> requests;
    // Raised by the function that open() puts in for menuReloadProvider.
    int menuChecks = 0;

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

} // namespace

// One fixture serves the tests in turn. Each test that needs the page opens it itself, as
// language, clock and routes differ, and cleanup() closes it even when a check fails midway.
class HomePageTest : public QObject {
    Q_OBJECT
private:
    PageFixture m_fixture;

private Q_SLOTS:
    void init() {
        // Both flags live outside the fixture, so closing it doesn't set them back and a value
        // left by one test would reach the next.
        kTypeOrderShown = false;
        kUpdateAppShown = false;
    }
    void cleanup() { m_fixture.close(); }

    // Each operation's progress dialog closes when its event ends, and a close never takes away another
    // dialog: a late normal leaves an error dialog where it is.
    void eventReactions_data() {
        // `held` names the operations still running at the end, `events` what is written to the
        // session in turn. `depth` counts the home page too: 1 means no dialog, 2 one dialog, 3 an
        // error over a progress. In `shownText`, "progress" and "snack" are only marks for the
        // kind of text; the real text is worked out in the test.
        QTest::addColumn<QList<HomeEvent>>("held");
        QTest::addColumn<QList<HomeEvent>>("events");
        QTest::addColumn<QString>("topDialog");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<int>("depth");
        using E = HomeEvent;
        QTest::newRow("normal while normal") << QList<E>{} << QList<E>{E::normal} << ""
                                             << "" << 1;
        QTest::newRow("progress") << QList<E>{} << QList<E>{E::createNewOrder} << "processingDialog"
                                  << "progress" << 2;
        QTest::newRow("progress, then normal") << QList<E>{} << QList<E>{E::transferOrder, E::normal} << ""
                                               << "" << 1;
        QTest::newRow("progress, then error") << QList<E>{} << QList<E>{E::updateOrder, E::errorInfo} << "errorDialog"
                                              << "Bàn đã có đơn" << 2;
        QTest::newRow("error, then a late normal")
            << QList<E>{} << QList<E>{E::loadingChangeOrderCurrent, E::errorInfo, E::normal} << "errorDialog"
            << "Bàn đã có đơn" << 2;
        // The reload ends with a normal while the send still runs. That normal must not take the
        // send's cover away, so the depth stays at 2.
        QTest::newRow("menu reload during a kitchen send")
            << QList<E>{E::processOrder} << QList<E>{E::processOrder, E::loadingChangeOrderCurrent, E::normal}
            << "processingDialog"
            << "progress" << 2;
        // Two operations still run, yet they share one progress dialog. With the home page below
        // and the error on top, that makes 3.
        QTest::newRow("a reload that fails during a create")
            << QList<E>{E::createNewOrder, E::loadingChangeOrderCurrent}
            << QList<E>{E::createNewOrder, E::loadingChangeOrderCurrent, E::errorInfo} << "errorDialog"
            << "Bàn đã có đơn" << 3;
        QTest::newRow("a second progress replaces the first")
            << QList<E>{} << QList<E>{E::processOrder, E::addCustomerToOrder} << "processingDialog"
            << "progress" << 2;
        QTest::newRow("account switch") << QList<E>{} << QList<E>{E::switchAccount, E::switchAccountSuccess} << ""
                                        << "snack" << 1;
    }
    void eventReactions() {
        QFETCH(QList<HomeEvent>, held);
        QFETCH(QList<HomeEvent>, events);
        QFETCH(QString, topDialog);
        QFETCH(QString, shownText);
        QFETCH(int, depth);
        m_fixture.open();
        auto state = m_fixture.events->state();
        // Set before the events run, as the error dialog takes its message from the state when
        // errorInfo arrives.
        state.messageError = QStringLiteral("Bàn đã có đơn");
        m_fixture.events->setState(state);
        // The operations still running hold their covers; the events are those they and others set.
        std::vector<ProgressCovers::Hold> holds;
        for (HomeEvent event : held)
            holds.push_back(m_fixture.events->progressCovers()->hold(event));
        for (HomeEvent event : events) {
            m_fixture.events->updateEvent(event);
            // Lets the page react to each event by itself. Without it several events could fall
            // together, and a row would test only the last one.
            QCoreApplication::processEvents();
        }

        QTRY_COMPARE(m_fixture.window->navigator()->depth(), depth);
        QDialog* dialog = m_fixture.window->topDialog();
        // No dialog counts as an empty name, which matches the rows with an empty `topDialog`.
        QCOMPARE(dialog ? dialog->objectName() : QString(), topDialog);
        // The text belongs to the last operation held, or to the last event if none is held. For
        // "menu reload during a kitchen send" the events end in normal, but held.last() is
        // processOrder, so the send's text is expected.
        if (topDialog == QLatin1String("processingDialog"))
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("processingText"))->text(),
                     homeEventReaction(held.isEmpty() ? events.last() : held.last()).progressText);
        if (topDialog == QLatin1String("errorDialog"))
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("errorDialogMessage"))->text(), shownText);
        if (shownText == QLatin1String("snack")) {
            const UserModel user = *m_fixture.window->container().read(userInfoProvider).user;
            QCOMPARE(m_fixture.snackBar(),
                     QStringLiteral("Đã chuyển sang tài khoản %1 (%2)")
                         .arg(user.name.value_or(QString()), user.username.value_or(QString()).toUpper()));
        }
    }

    // A progress open during a language switch shows its text in the new language.
    void anOpenProgressFollowsALanguageSwitch() {
        m_fixture.open();
        ProgressCovers::Hold send = m_fixture.events->coverWith(HomeEvent::processOrder);
        // Gives an empty text while no progress dialog is on top, so the repeated comparisons wait
        // through the change of dialogs instead of reading a null pointer.
        const auto progressText = [this]() -> QString {
            QDialog* dialog = m_fixture.window->topDialog();
            if (!dialog || dialog->objectName() != QLatin1String("processingDialog"))
                return {};
            return dialog->findChild<QLabel*>(QStringLiteral("processingText"))->text();
        };
        // The send's cover says what it waits on.
        const auto sending = [] {
            // Reads S::current() on each call, so after the switch the same lambda gives the
            // expected text in the new language.
            return S::current().waiting_server_reply(S::current().pending_kitchen_send(), QStringLiteral("161"));
        };
        QTRY_COMPARE(progressText(), sending());
        const QString vietnamese = progressText();
        // The loaded language is shared by the whole process. The guard loads Vietnamese again
        // even when a check below returns early.
        const auto back = qScopeGuard([] { S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt}); });
        S::load(Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        QTRY_COMPARE(progressText(), sending());
        // Proves that the two languages differ here. If they had the same text, the comparison
        // above would hold without any switch.
        QVERIFY(progressText() != vietnamese);
        // The operation ends in two steps, first the normal event and then the release of its
        // hold. The dialog is gone only after both.
        m_fixture.events->updateEvent();
        send.release();
        QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
    }

    // Two holds overlap, and the later one gives the dialog its text. When it is released the
    // dialog falls back to the earlier hold, at an unchanged depth of 2, and it closes with the
    // last release. At the end no hold may be left in the covers' state.
    void theCoverStaysUntilTheLastOperationEnds() {
        m_fixture.open();
        const auto covers = m_fixture.events->progressCovers();
        const auto progressText = [this]() -> QString {
            QDialog* dialog = m_fixture.window->topDialog();
            if (!dialog || dialog->objectName() != QLatin1String("processingDialog"))
                return {};
            return dialog->findChild<QLabel*>(QStringLiteral("processingText"))->text();
        };
        ProgressCovers::Hold send = m_fixture.events->coverWith(HomeEvent::processOrder);
        ProgressCovers::Hold reload = m_fixture.events->coverWith(HomeEvent::loadingChangeOrderCurrent);
        QTRY_COMPARE(progressText(), homeEventReaction(HomeEvent::loadingChangeOrderCurrent).progressText);
        // The reload ends first, writing normal: the send's cover comes back.
        m_fixture.events->updateEvent();
        reload.release();
        QTRY_COMPARE(progressText(), homeEventReaction(HomeEvent::processOrder).progressText);
        QCOMPARE(m_fixture.window->navigator()->depth(), 2);
        send.release();
        QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
        QVERIFY(covers->state().isEmpty());
    }

    void logoutReplacesTheHomePageByTheLogin() {
        m_fixture.open();
        // Stores the fake back end's address before the login page takes over, so that page finds
        // it in the settings.
        LocalStorage::setApiUrl(m_fixture.backendFixture.backend().baseUrl());
        // The chat is open during the logout to show that the pop-up goes together with the page.
        m_fixture.openChat();
        // A QPointer turns null when the page is deleted, which is how its end is seen below. The
        // fixture's own `page` is a plain pointer and must not be used after that.
        const QPointer<HomePage> page = m_fixture.page;
        m_fixture.events->updateEvent(HomeEvent::onLogout);
        m_fixture.events->updateEvent(HomeEvent::logoutSuccess);
        QTRY_VERIFY(m_fixture.window->topAs<LoginPageCheckUpdate>());
        QCOMPARE(m_fixture.window->navigator()->depth(), 1);
        QTRY_VERIFY(!m_fixture.popup());
        QTRY_VERIFY(!page);
        // The login page is now the root of the navigator, so Escape must leave it standing.
        QTest::keyClick(m_fixture.window->top(), Qt::Key_Escape);
        QVERIFY(m_fixture.window->topAs<LoginPageCheckUpdate>());
    }

    void theMenuIsCheckedEvery300Seconds() {
        // A clock moved by hand lets minutes pass at once; no time passes for the page unless the
        // test advances it.
        const auto clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 10, 5));
        m_fixture.open(QStringLiteral("vi"), clock);
        QCoreApplication::processEvents();
        // Puts the last reload at 20:00 the evening before, 14 hours and 5 minutes before the
        // clock's start.
        LocalStorage::setLastReloadMenu(DateTime::local(2026, 3, 4, 20, 0));

        // The steps are in microseconds: 299'000'000 is 299 seconds, one short of the interval.
        // The next 1'000'000 completes the 300 seconds and brings the first check, and another 300
        // seconds bring the second.
        clock->advance(299'000'000);
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture.menuChecks, 0);
        clock->advance(1'000'000);
        QTRY_COMPARE(m_fixture.menuChecks, 1);
        clock->advance(300'000'000);
        QTRY_COMPARE(m_fixture.menuChecks, 2);
    }

    void foregroundReturn_data() {
        QTest::addColumn<bool>("menuChanged");
        QTest::addColumn<Qt::ApplicationState>("state");
        QTest::addColumn<int>("reloads");
        QTest::newRow("menu changed, active twice") << true << Qt::ApplicationActive << 1;
        QTest::newRow("nothing changed") << false << Qt::ApplicationActive << 0;
        QTest::newRow("menu changed, hidden") << true << Qt::ApplicationHidden << 0;
        QTest::newRow("menu changed, inactive") << true << Qt::ApplicationInactive << 0;
    }
    void foregroundReturn() {
        QFETCH(bool, menuChanged);
        QFETCH(Qt::ApplicationState, state);
        QFETCH(int, reloads);
        m_fixture.open();
        // Opening the page may load the menu as well, so only the loads after this point are
        // counted.
        const auto before = m_fixture.menuLoads();
        m_fixture.menu()->updateReloadWhenHiddenApp(menuChanged);
        m_fixture.page->didChangeAppLifecycleState(state);
        // The state is reported twice on purpose. The first report of an active application uses
        // up the mark that the menu changed, so the second must not load again: one reload, not
        // two.
        m_fixture.page->didChangeAppLifecycleState(state);
        QTRY_COMPARE(m_fixture.menuLoads() - before, reloads);
        // The mark survives when no reload took place. With a changed menu and a hidden
        // application it is still true, ready for the return; after the reload, or with nothing
        // changed, it is false.
        QCOMPARE(m_fixture.menu()->getCheckReloadWhenHiddenApp(), menuChanged && reloads == 0);
    }

    void notices_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("body");
        // By the names of the rows, 1 stands for selling online and 2 for being at the restaurant.
        // An empty `shown` means that no notice appears.
        QTest::addColumn<int>("typeOrder");
        QTest::addColumn<std::optional<QString>>("shown");
        const std::optional<QString> text = QStringLiteral("Table 5 has a new order request");
        QTest::newRow("at the restaurant") << text << text << 2 << text;
        QTest::newRow("selling online") << text << text << 1 << std::optional<QString>();
        // The body alone is not enough: without a title no notice is shown, although the title
        // itself never appears in the text.
        QTest::newRow("only a body") << std::optional<QString>() << text << 2 << std::optional<QString>();
        QTest::newRow("refresh signal") << std::optional<QString>() << std::optional<QString>() << 2
                                        << std::optional<QString>();
        QTest::newRow("the body is shown, not the title")
            << std::optional<QString>(QStringLiteral("Gọi nhân viên")) << text << 2 << text;
    }
    void notices() {
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, body);
        QFETCH(int, typeOrder);
        QFETCH(std::optional<QString>, shown);
        LocalNotificationModel event;
        event.title = title;
        event.body = body;
        QCOMPARE(requestOrderNoticeText(event, typeOrder), shown);
    }

    void bubble_data() {
        QTest::addColumn<bool>("orderSelected");
        QTest::addColumn<int>("typeOrder");
        QTest::addColumn<bool>("onlineOrdering");
        QTest::addColumn<bool>("shown");
        // The bubble needs an order, type 2 and online ordering together. The first row has all
        // three, and each of the others takes away just one.
        QTest::newRow("all three") << true << 2 << true << true;
        QTest::newRow("selling online") << true << 1 << true << false;
        QTest::newRow("no order") << false << 2 << true << false;
        QTest::newRow("no online ordering") << true << 2 << false << false;
    }
    void bubble() {
        QFETCH(bool, orderSelected);
        QFETCH(int, typeOrder);
        QFETCH(bool, onlineOrdering);
        QFETCH(bool, shown);
        m_fixture.open();
        LocalStorage::setTypeOrderWaiter(typeOrder);
        LoginResponse login = sampleLogin(m_fixture.backendFixture.backend());
        login.restaurant->o2oStatus = onlineOrdering;
        // The type and the login are stored before an order is selected, so the selection meets
        // the final settings.
        m_fixture.backendFixture.storeLogin(login);
        m_fixture.selection->changeOrderSelect(PageFixture::orderNamed());
        // The order is selected first and then dropped, so this row also covers a bubble that has
        // to go away again.
        if (!orderSelected)
            m_fixture.selection->changeOrderSelect(std::nullopt);
        QTRY_COMPARE(m_fixture.bubble()->isVisible(), shown);
    }

    // The bubble waits below the menu's logo, not over it, and stays away from a dialog and its shade.
    void bubbleClearOfLogoAndDialogs() {
        m_fixture.open();
        LocalStorage::setTypeOrderWaiter(2);
        m_fixture.backendFixture.storeLogin(sampleLogin(m_fixture.backendFixture.backend()));
        m_fixture.selection->changeOrderSelect(PageFixture::orderNamed());
        ChatBubble* bubble = m_fixture.bubble();
        QTRY_VERIFY(bubble->isVisible());
        QTRY_VERIFY(m_fixture.page->findChild<QWidget*>(QStringLiteral("menuLogo")));
        const auto* logo = m_fixture.page->findChild<QWidget*>(QStringLiteral("menuLogo"));
        // The logo has to be laid out before its place means something; with a height of 0 it
        // would intersect nothing and the next check would hold for no reason.
        QTRY_VERIFY(logo->isVisible() && logo->height() > 0);
        // The logo's rectangle is mapped to the page, so that it is in the same coordinates as the
        // bubble's geometry.
        QTRY_VERIFY(!bubble->geometry().intersects(QRect(logo->mapTo(m_fixture.page, QPoint()), logo->size())));

        auto shown = showProcessingDialog(m_fixture.page);
        QTRY_VERIFY(!bubble->isVisible());
        shown.close();
        QTRY_VERIFY(bubble->isVisible());
    }

    // The bubble waits in a room of its own below the categories: it covers no line of the category column, nor
    // its logo or payment button; dragged away, it leaves the room to the categories.
    void bubbleCoversNoControlOfTheCategoryColumn() {
        m_fixture.open();
        // A fixed size keeps the layout of the column, and with it the places compared below, the
        // same from run to run.
        m_fixture.window->window()->resize(1280, 800);
        LocalStorage::setTypeOrderWaiter(2);
        m_fixture.backendFixture.storeLogin(sampleLogin(m_fixture.backendFixture.backend()));
        m_fixture.selection->changeOrderSelect(PageFixture::orderNamed());
        ChatBubble* bubble = m_fixture.bubble();
        QTRY_VERIFY(bubble->isVisible());
        // The categories come with the loaded menu. Before that there would be no lines for the
        // bubble to cover.
        QTRY_COMPARE(m_fixture.menu()->state().pageState, MenuIdPageState::normal);
        QTRY_VERIFY(m_fixture.page->findChild<CategoryTreeView*>());
        HomePage* page = m_fixture.page;
        const auto onPage = [page](const QWidget* widget, const QRect& rect) {
            return QRect(widget->mapTo(page, rect.topLeft()), rect.size());
        };
        // The controls of the column the bubble covers, by name.
        const auto covered = [&] {
            QStringList names;
            const auto* lines = page->findChild<CategoryTreeView*>();
            const auto* tree = page->findChild<QScrollArea*>(QStringLiteral("categoryTree"));
            const QRect viewport = onPage(tree->viewport(), tree->viewport()->rect());
            for (const CategoryModel& category : m_fixture.menu()->state().categories) {
                const std::optional<QRect> line = lines->lineRect(category.id);
                // A line scrolled out of view still has a rectangle, so it is cut down to the
                // tree's viewport: only the part that shows can be covered. A category without a
                // line is passed over.
                if (line && bubble->geometry().intersects(onPage(lines, *line) & viewport))
                    names << category.title;
            }
            for (const QString& name : {QStringLiteral("menuLogo"), QStringLiteral("menuPaymentNow")}) {
                const auto* control = page->findChild<QWidget*>(name);
                // The payment button may be absent or hidden, and then it can't be covered.
                if (control && control->isVisible() && bubble->geometry().intersects(onPage(control, control->rect())))
                    names << name;
            }
            return names;
        };
        const auto* dock = page->findChild<QWidget*>(QStringLiteral("menuChatDock"));
        QTRY_VERIFY(dock && dock->isVisible());
        // Repeated until it holds, as the bubble may reach its room only after the layout has
        // settled.
        QTRY_VERIFY(onPage(dock, dock->rect()).contains(bubble->geometry()));
        QCOMPARE(covered(), QStringList());
        saveScreenshot(m_fixture.window->window(), QStringLiteral("home_chat_bubble_below_the_categories"));

        // Once the bubble has left, the dock is hidden and its height goes back to the categories,
        // while the bubble itself stays visible.
        dragTo(bubble, QPoint(820, 300));
        QTRY_VERIFY(!dock->isVisible());
        QVERIFY(bubble->isVisible());
    }

    // Where the pop-up opens beside a bubble of 80 x 80 on a screen of 1280 x 800.
    void popupPlace_data() {
        QTest::addColumn<QPoint>("bubble");
        QTest::addColumn<QPoint>("place");
        // To the right of the bubble the pop-up starts 5 pixels after its edge: 0 + 80 + 5 = 85.
        // To the left it starts 605 before the bubble: 1200 - 605 = 595. It normally lies 40 below
        // the bubble's top, so 100 gives 140.
        QTest::newRow("left, top") << QPoint(0, 0) << QPoint(85, 40);
        QTest::newRow("right, top") << QPoint(1200, 100) << QPoint(595, 140);
        // The side changes between 594 and 595. At 594 the pop-up is still on the right, 594 + 85
        // = 679; one pixel further it is on the left, 595 - 605 = -10, and so begins just outside
        // the screen.
        QTest::newRow("just left of the middle") << QPoint(594, 0) << QPoint(679, 40);
        QTest::newRow("just right of the middle") << QPoint(595, 0) << QPoint(-10, 40);
        // Too low to open downwards, it starts 600 above the bubble's top: 700 - 600 = 100. From
        // 400 the same sum would give -200, so the last row stops at 10.
        QTest::newRow("low: above the bubble") << QPoint(0, 700) << QPoint(85, 100);
        QTest::newRow("middle: 10 from the top") << QPoint(1200, 400) << QPoint(595, 10);
    }
    void popupPlace() {
        QFETCH(QPoint, bubble);
        QFETCH(QPoint, place);
        QCOMPARE(chatPopupPosition(QRect(bubble, QSize(80, 80)), QSize(1280, 800)), place);
    }

    // Dragged to the right and dropped: the bubble settles at the right edge and the chat opens to its left
    // with the messages of the order; a guest's markup stays text that loads nothing.
    void chatOpensBesideTheDraggedBubble() {
        m_fixture.open();
        // The image's address points to the fake back end, so a load of it would appear among the
        // recorded requests.
        const QByteArray hostile = "[{\"device_id\":\"guest-1\",\"user_name\":\"Kh\u00e1ch\",\"message\":"
                                   "\"<img src=\\\"" +
                                   m_fixture.backendFixture.backend().baseUrl().toUtf8() +
                                   "/tracker.png\\\"><a href=\\\"http:\\/\\/evil.example\\/\\\">b\u1ea5m</a>\","
                                   "\"created_at\":\"2026-03-05T11:52:00\"}]";
        // The route is set before the order is selected and the chat opened, so that the messages
        // are there when they are asked for.
        m_fixture.backendFixture.backend().routeJson("GET", m_fixture.chatPath(15), hostile);
        m_fixture.selection->changeOrderSelect(PageFixture::orderNamed());
        ChatBubble* bubble = m_fixture.bubble();
        QTRY_VERIFY(bubble->isVisible());
        dragTo(bubble, QPoint(820, 300));
        // The height is kept as dropped and holds at once. The horizontal place is waited for, as
        // the bubble still moves to the edge after the release.
        QCOMPARE(bubble->y(), 300);
        QTRY_COMPARE(bubble->x(), m_fixture.page->width() - ChatBubble::kSize);

        m_fixture.menu()->changeIgnoreCheckCodeWaiter();
        QTest::mouseClick(bubble, Qt::LeftButton);
        QTRY_VERIFY(m_fixture.popup());
        QWidget* window = m_fixture.window->window();
        // Mapped to the window, because the pop-up's panel is placed in the window's coordinates
        // and against the window's size.
        const QRect placed(bubble->mapTo(window, QPoint(0, 0)), bubble->size());
        QCOMPARE(m_fixture.popup()->panel()->geometry().topLeft(), chatPopupPosition(placed, window->size()));
        QVERIFY(m_fixture.popup()->panel()->geometry().right() < placed.left());

        QTRY_COMPARE(m_fixture.requests->state().getChatMessageState, PageCommonState::sucess);
        QTRY_VERIFY(m_fixture.popup()->findChild<QWidget*>(QStringLiteral("chatMessages")));
        // Gives the message view a turn of the event loop, so that a load started by showing the
        // text has a chance to go out before the requests are counted.
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture.backendFixture.backend().requestsTo(QStringLiteral("/tracker.png")).size(), 0);

        // A late end of an operation leaves the pop-up open; a tap outside the panel closes it.
        m_fixture.events->updateEvent(HomeEvent::processOrder);
        m_fixture.events->updateEvent(HomeEvent::normal);
        // The depth is 1 although the chat is open: the pop-up is not part of the navigator's
        // stack, so closing a progress dialog doesn't touch it.
        QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
        QVERIFY(m_fixture.popup());
        // The click goes to the pop-up itself, near its corner, where the panel does not lie.
        QTest::mouseClick(m_fixture.popup(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!m_fixture.popup());
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("ja") << "ja";
    }
    void screenshots() {
        QFETCH(QString, language);
        m_fixture.open(language);
        // The route is set before openChat(), so the picture shows the sample messages. Waiting
        // for the message list below keeps a loading view out of the screenshot.
        m_fixture.backendFixture.backend().routeJson("GET", m_fixture.chatPath(15), "restaurant/chat_messages.json");
        m_fixture.openChat();
        QTRY_VERIFY(m_fixture.popup()->findChild<QWidget*>(QStringLiteral("chatMessages")));
        // The expected title is read from the loaded language, so each row checks its own
        // translation before the picture is saved under the language's name.
        QCOMPARE(m_fixture.popup()->findChild<QLabel*>(QStringLiteral("homeChatTitle"))->text(),
                 S::current().chat_with_customers());
        saveScreenshot(m_fixture.window->window(), QStringLiteral("home_chat_popup_") + language);
    }
};

ZANTHOR_GUI_TEST(HomePageTest)
#include "tst_home_page.moc"
