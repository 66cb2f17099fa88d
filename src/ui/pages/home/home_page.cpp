/*
 * Joins the menu surface, the floating chat bubble and the session's events on one page. Listeners
 * set in the constructor feed a few idempotent steps: refreshProgress() derives the progress text,
 * updateChatBubble() the bubble's visibility and placeChatBubble() its position, each from the
 * current state and not from the change that triggered it. A tap on the bubble goes through the
 * confirm-code dialog to the chat pop-up, which is a child of the window and not of this page.
 * Work that needs the page in its place waits for afterFirstFrame().
 */
#include "ui/pages/home/home_page.h"

#include "base/async/clock_provider.h"
#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/services/firebase_use.h"
#include "core/services/firestore_client_provider.h"
#include "core/services/firestore_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "core/storages/stored_login.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/desktop_notifications.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/start_routes.h"
#include "ui/pages/home/chat_bubble.h"
#include "ui/pages/home/chat_popup.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/online_requests.h"
#include "ui/session/order_selection.h"
#include "ui/session/request_order_notice.h"
#include "ui/session/session_events.h"
#include "ui/session/waiter_session.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

// Whether the stored restaurant takes online orders; false when the stored login cannot be read.
bool restaurantTakesOnlineOrders() {
    const auto restaurant = storedRestaurant();
    return restaurant && restaurant->o2oStatus;
}

// Room around the chat bubble in its place below the categories.
constexpr int kBubbleGap = 12;

// A missing user or name becomes an empty text. Name "An" with user name "an01" ends in "An
// (AN01)"; without a user the brackets stay empty.
QString switchedAccountText(const LoginResponse& login) {
    const std::optional<UserModel>& user = login.user;
    const QString name = user ? user->name.value_or(QString()) : QString();
    const QString userName = user ? user->username.value_or(QString()) : QString();
    return QStringLiteral("Đã chuyển sang tài khoản ") + name + QStringLiteral(" (") + userName.toUpper() +
           QStringLiteral(")");
}

} // namespace

HomePage::HomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_ref(container, this, [this] { build(); }), m_events(container.read(sessionEventsProvider)),
      m_selection(container.read(orderSelectionProvider)), m_requests(container.read(onlineRequestsProvider)),
      m_session(container.read(waiterSessionProvider)) {
    setObjectName(QStringLiteral("homePage"));
    // The listener has nothing to do; it is the subscription that is kept, and it is taken before
    // the notifier is read.
    m_menuHold = container.listen(menuIdProvider, [](const auto&) {});
    m_menu = container.read(menuIdProvider);
    // The surface is made before the bubble, because a later sibling is stacked above an earlier
    // one.
    m_surface = new MenuIdPage(container, this);
    m_bubble = new ChatBubble([this] { openChat(); }, this);
    m_bubble->move(0, 0);
    connect(m_bubble, &ChatBubble::placed, this, &HomePage::placeChatBubble);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &HomePage::didChangeAppLifecycleState);
    connect(&S::notifier(), &LanguageNotifier::languageChanged, this, &HomePage::rebuildSurface);
    m_requestOrders = listenRequestOrders(
        *m_requests, [this](const LocalNotificationModel& event) { showRequestOrderNotice(event); });
    m_eventListener = m_events->listen(&SessionEventState::event, [this](HomeEvent event) { listenEvent(event); });
    m_coverListener = m_events->progressCovers()->listen([this](const auto&) { refreshProgress(); });
    m_orderListener =
        m_selection->listen(&OrderSelectionState::orderSelect, [this](const auto&) { updateChatBubble(); });
    // The category column exists once the menu has loaded; the bubble goes to its room then. Keystrokes of the
    // search and menus swapped in behind the shown one leave the column where it is.
    m_menuListener = m_menu->listen(
        &MenuIdState::pageState, [this](MenuIdPageState) { QTimer::singleShot(0, this, &HomePage::placeChatBubble); });
    // Runs from the event loop, after the constructor has returned and the caller has had the
    // chance to put the page under a navigator.
    QTimer::singleShot(0, this, &HomePage::afterFirstFrame);

    updateChatBubble();
    build();
}

HomePage::~HomePage() {
    // The pop-up belongs to the window and would outlive the page, so it is closed by hand.
    closeChatPopup();
    kTypeOrderShown = false;
}

// Surface and bubble are in no layout, so both are fitted here. keepInside() matters for a bubble
// the user has placed, since placeChatBubble() leaves that one alone.
void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_surface->setGeometry(rect());
    m_bubble->keepInside();
    placeChatBubble();
    build();
}

// The menu reads its texts as it builds them: a new one shows the new language everywhere. Its state lives on
// in the menu notifier; the language switch loads the menu again itself. An open progress shows its text anew.
void HomePage::rebuildSurface() {
    QWidget* previous = m_surface;
    // Hidden and detached at once, so the old menu cannot show beside the new one. The deletion
    // waits for the event loop, which lets a handler still running inside the old menu finish.
    previous->hide();
    previous->setParent(nullptr);
    previous->deleteLater();
    m_surface = new MenuIdPage(m_ref.container(), this, MenuIdPage::Start::show);
    // A child added to a page already on screen stays hidden until show(), and it lands above its
    // siblings, so the bubble has to be raised again.
    m_surface->setGeometry(rect());
    m_surface->show();
    m_bubble->raise();
    placeChatBubble();
    refreshProgress();
}

// Called by the constructor, by the callback given to m_ref and on each resize, so both checks are
// started many times in the life of a page.
void HomePage::build() {
    startDetached(checkUpdateApp(m_ref, this));
    startDetached(checkTypeOrder(m_ref.container(), this));
}

void HomePage::afterFirstFrame() {
    if (Navigator* navigator = Navigator::of(this))
        connect(navigator, &Navigator::routesChanged, this, &HomePage::updateChatBubble);
    placeChatBubble();
    const FirestoreService firestore(m_ref.container().read(firestoreClientProvider));
    startDetached(firestore.checkDeviceAppUpdate(m_ref.container().read(useFirebaseProvider),
                                                 m_ref.container().read(clockProvider)->now()));
    startDetached(m_requests->loadOrderToOnline());
    // The flag limits the page to one reload timer.
    if (!m_timerStarted) {
        m_timerStarted = true;
        m_ref.container().read(clockProvider)->every(kReloadMenuPeriod, this, [this] { m_session->checkReloadMenu(); });
    }
}

void HomePage::didChangeAppLifecycleState(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive || !m_menu->getCheckReloadWhenHiddenApp())
        return;
    // The mark is cleared before the menu loads, so coming to the front again during the load does
    // not start a second one.
    m_menu->updateReloadWhenHiddenApp(false);
    startDetached(m_menu->init());
}

void HomePage::showRequestOrderNotice(const LocalNotificationModel& event) {
    const std::optional<QString> text = requestOrderNoticeText(event, LocalStorage::getTypeOrderWaiter());
    if (text)
        DesktopNotifications::instance().show(*text, *text);
}

void HomePage::listenEvent(HomeEvent event) {
    using Kind = HomeEventReaction::Kind;
    const HomeEventReaction reaction = homeEventReaction(event);
    // Done first for all events, so the progress already fits the new state before a dialog or
    // snack bar appears. For closeProgress and showProgress this is the whole reaction.
    refreshProgress();
    switch (reaction.kind) {
    case Kind::closeProgress:
    case Kind::showProgress:
        return;
    case Kind::showError:
        startDetached(showErrorDialog(this, m_events->getMessageError()));
        return;
    case Kind::showSwitchSuccess:
        showDoneSnackBar(this, switchedAccountText(m_ref.container().read(userInfoProvider)));
        return;
    case Kind::openLogin:
        // Progress and pop-up are taken down before the route is replaced; the pop-up lies on the
        // window and could otherwise stand over the login page.
        m_progress.show(this, std::nullopt);
        closeChatPopup();
        startDetached(pushReplacement(this, m_ref.container().read(loginRouteProvider)()));
        return;
    }
}

void HomePage::refreshProgress() {
    QString text;
    // A cover takes precedence over the last event: while one is open, its text shows even if the
    // event was closeProgress. Without a cover, an event other than showProgress leaves the text
    // empty.
    if (const std::optional<HomeEvent> cover = m_events->progressCovers()->top()) {
        text = homeEventReaction(*cover).progressText;
    } else {
        const HomeEventReaction reaction = homeEventReaction(m_events->state().event);
        if (reaction.kind == HomeEventReaction::Kind::showProgress)
            text = reaction.progressText;
    }
    m_progress.show(this, text);
}

bool HomePage::chatBubbleWanted() const {
    // The tests stop at the first failure, so the stored values are not read while no order is
    // selected.
    return m_selection->state().orderSelect.has_value() &&
           LocalStorage::getTypeOrderWaiter() == appConfig().typeOrderAtRestaurant && restaurantTakesOnlineOrders();
}

void HomePage::updateChatBubble() {
    // An open dialog hides the bubble but does not change chatBubbleWanted(), which governs the
    // dock. The room below the categories stays, and the column does not jump.
    const bool shown = chatBubbleWanted() && !dialogOpen();
    m_bubble->setVisible(shown);
    if (shown)
        m_bubble->raise();
    placeChatBubble();
}

// A dialog or sheet and its shade cover the whole window; the bubble does not float over them.
bool HomePage::dialogOpen() const {
    // The cast only satisfies the parameter of Navigator::of(); nothing is changed through it.
    // Without a navigator no dialog counts as open.
    const Navigator* navigator = Navigator::of(const_cast<HomePage*>(this));
    const Route* top = navigator ? navigator->topRoute() : nullptr;
    return top && top->isPopup();
}

bool HomePage::eventFilter(QObject* watched, QEvent* event) {
    // Events of a dock from an earlier surface fail the first test, since m_dock then names the
    // new one.
    if (watched == m_dock &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeChatBubble();
    return QWidget::eventFilter(watched, event);
}

// Until the user moves it, the bubble waits in the room the category column makes for it below the categories,
// so that it covers no control; the room is there while the bubble belongs on the page and waits in it.
void HomePage::placeChatBubble() {
    auto* dock = m_surface->findChild<QWidget*>(QStringLiteral("menuChatDock"));
    // The dock changes when a surface is replaced or its column appears, so it is looked up on
    // each call, and height and filter are set once per dock. The height is 80 + 2 * 12 = 104.
    if (dock != m_dock) {
        m_dock = dock;
        if (dock) {
            dock->setFixedHeight(ChatBubble::kSize + 2 * kBubbleGap);
            dock->installEventFilter(this);
        }
    }
    // Showing the dock can call this method again through the event filter. That inner call finds
    // the dock already shown, so no further event follows.
    if (dock)
        dock->setVisible(chatBubbleWanted() && !m_bubble->placedByUser());
    if (m_bubble->placedByUser())
        return;
    // isHidden() reports only an explicit hide, so a dock whose parents are not on screen yet
    // still counts. In a dock 200 wide the bubble sits at x (200 - 80) / 2 = 60 and y 12.
    if (dock && !dock->isHidden())
        m_bubble->move(dock->mapTo(this, QPoint((dock->width() - m_bubble->width()) / 2, kBubbleGap)));
    else
        m_bubble->move(0, kBubbleGap);
    m_bubble->keepInside();
}

void HomePage::openChat() {
    // The dialog keeps the callback, which may run after the page is gone; the guarded pointer
    // turns it into nothing then.
    const QPointer<HomePage> self(this);
    startDetached(showConfirmCodeDialog(this, m_ref.container(), [self] {
        if (self)
            self->showChatPopup();
    }));
}

void HomePage::showChatPopup() {
    startDetached(m_requests->loadChatMessages());
    // At most one pop-up is open: an earlier one is closed before the new one takes its place.
    closeChatPopup();
    QWidget* screen = window();
    // The bubble is measured in window coordinates, because the pop-up covers the window and
    // places its panel there.
    const QRect bubble(m_bubble->mapTo(screen, QPoint(0, 0)), m_bubble->size());
    m_chatPopup = new ChatPopup(m_requests, chatPopupPosition(bubble, screen->size()), screen);
    connect(m_chatPopup, &ChatPopup::closeRequested, this, &HomePage::closeChatPopup);
    m_chatPopup->show();
    m_chatPopup->raise();
}

void HomePage::closeChatPopup() {
    // Later: the close may come from a button inside the pop-up.
    if (m_chatPopup) {
        m_chatPopup->hide();
        m_chatPopup->deleteLater();
    }
    // Cleared so that a second close request finds nothing to do.
    m_chatPopup = nullptr;
}
