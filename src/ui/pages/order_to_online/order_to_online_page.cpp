/*
 * Builds the online-orders sheet and ties it to its notifier: the child widgets are given the
 * notifier, and the page answers its events with dialogs. The body is a stack with the "no orders"
 * picture at index 0 and, while there are orders, a content widget made on demand. Loading starts
 * from the event loop after the constructor, followed by the subscription to the online requests,
 * whose reports lead back into the notifier as reloads or order changes. Coroutines that wait
 * watch the page through a QPointer, since it can be closed meanwhile.
 */
#include "ui/pages/order_to_online/order_to_online_page.h"

#include "base/async/clock_provider.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/changes/order_change_rules.h"
#include "models/ip_order_model.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/app_images.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/pages/order_to_online/list_orders_o2o.h"
#include "ui/pages/order_to_online/order_to_online_header.h"
#include "ui/pages/order_to_online/order_to_online_notifier.h"
#include "ui/pages/order_to_online/order_to_online_rules.h"
#include "ui/pages/order_to_online/qr_o2o_dialogs.h"
#include "ui/pages/order_to_online/request_order_tab.h"
#include "ui/session/online_requests.h"
#include "ui/session/request_order_notice.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"
#include "ui/shared/dialogs/printer_connect_fail/printer_connect_fail_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr auto kReloadAfterRequest = std::chrono::milliseconds(1500);
constexpr int kAppBarHeight = 64;
constexpr int kEmptyPicture = 300;
const QColor kDivider = QColor::fromRgba(0xFFE0E0E0);

} // namespace

OrderToOnlinePage::OrderToOnlinePage(ProviderContainer& container, std::optional<qint64> orderId, QWidget* parent)
    : QDialog(parent), m_container(container), m_orderId(orderId), m_body(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("orderToOnlinePage"));
    // The listener does nothing; it is there for its subscription, which m_notifierHold keeps for
    // as long as the page lives.
    m_notifierHold = container.listen(orderToOnlinePageNotifier, [](const auto&) {});
    m_notifier = container.read(orderToOnlinePageNotifier);

    // The sheet's window is see-through; the page paints its own white ground.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new QWidget(this);
    ground->setObjectName(QStringLiteral("o2oGround"));
    ground->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the white background does not pass on to the child
    // widgets.
    ground->setStyleSheet(QStringLiteral("#o2oGround { background: white; }"));
    outer->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar());
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("o2oNoOrders"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* picture = new QLabel(empty);
    picture->setPixmap(appImagePixmap(AppImage::productEmpty, kEmptyPicture));
    emptyColumn->addWidget(picture, 0, Qt::AlignHCenter);
    auto* text = new QLabel(S::current().no_orders(), empty);
    text->setObjectName(QStringLiteral("o2oNoOrdersText"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(styleConfig().textMedium.withSize(16).font());
    emptyColumn->addWidget(text);
    emptyColumn->addStretch(1);
    // Added first and so at index 0, which followOrders shows while there are no orders.
    m_body->addWidget(empty);
    column->addWidget(m_body, 1);

    // In no layout: it floats over the body and placeFab positions it. It has to exist before the
    // first followOrders, which raises it.
    m_fab = new ShowQRO2OFab(m_notifier, this);
    // The selector reduces the state to the one thing followOrders depends on, whether the list is
    // empty. Other changes of the orders are left to the widgets inside the content.
    m_ordersFollow = m_notifier->listen([](const OrderToOnlineState& state) { return state.orders.isEmpty(); },
                                        [this](bool) { followOrders(); });
    // Sets the stack for the state as it is now; the subscription above is for later changes.
    followOrders();
    listenEvent();

    const QPointer<OrderToOnlinePage> self(this);
    // A zero timer fires once control is back in the event loop, so loading, and the dialogs its
    // events open, starts after the constructor is done. Qt drops the call if the page, its
    // context object, is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        startDetached(self->m_notifier->init(self->m_orderId));
        // The handler holds a bare page pointer, so the subscription is a member of the page and
        // must not outlive it.
        self->m_requestOrders = listenRequestOrders(
            *self->m_container.read(onlineRequestsProvider),
            [page = self.data()](const LocalNotificationModel& event) { page->onRequestOrder(event); });
    });
}

// Asks for the size of the whole window: over a window of 1280 by 720 the hint is 1280 by 720.
// Without a parent it is the free area of the primary screen, and a fixed size when there is no
// screen.
QSize OrderToOnlinePage::sizeHint() const {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window)
        return window->size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 800);
}

QWidget* OrderToOnlinePage::appBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("o2oAppBar"));
    bar->setFixedHeight(kAppBarHeight);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#o2oAppBar { background: white; border-bottom: 1px solid %1; }").arg(kDivider.name()));
    auto* row = new QHBoxLayout(bar);
    // The right margin is part of the balance around the title: 56 for refresh, 12 of added
    // spacing and this 12 make up the 80 of the back button.
    row->setContentsMargins(0, 0, 12, 0);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("o2oBack"));
    back->setIcon(appIcon(AppIcon::arrowBack, Qt::black, 40));
    back->setIconSize(QSize(40, 40));
    back->setFixedSize(80, kAppBarHeight);
    back->setCursor(Qt::PointingHandCursor);
    back->setFocusPolicy(Qt::TabFocus);
    back->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(back);
    auto* title = new QLabel(S::current().order_to_online(), bar);
    title->setObjectName(QStringLiteral("o2oTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(styleConfig().textBold.withSize(20).font());
    row->addWidget(title, 1);
    auto* refresh = new QToolButton(bar);
    refresh->setObjectName(QStringLiteral("o2oRefresh"));
    refresh->setIcon(appIcon(AppIcon::refresh, Qt::black, 30));
    refresh->setIconSize(QSize(30, 30));
    refresh->setFixedSize(56, 56);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setFocusPolicy(Qt::TabFocus);
    refresh->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    // No order id is passed here, unlike in the first load, which asks for m_orderId.
    connect(refresh, &QToolButton::clicked, this, [this] { startDetached(m_notifier->init()); });
    row->addWidget(refresh);
    // As wide as the back slot, so that the title sits in the middle.
    row->addSpacing(80 - 56 - 12);
    return bar;
}

// Builds the order list beside the selected order's side, with stretches of 1 to 5: at a width of
// 1201 the divider takes 1, the list about 200 and the right side about 1000, as far as the
// widgets' size limits allow. On the right only the request tab stretches, so the banners and the
// header take no more than their own height. Each call makes a new set of widgets; followOrders
// sees to it that one set is in use at a time.
QWidget* OrderToOnlinePage::content() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("o2oContent"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new ListOrdersO2O(m_notifier, content), 1);
    auto* divider = new QWidget(content);
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(kDivider.name()));
    row->addWidget(divider);
    auto* right = new QWidget(content);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OrderToOnlineStatusBanner(m_notifier, right));
    column->addWidget(new OrderToOnlineHeaderRow(m_notifier, right));
    column->addWidget(new RefreshErrorBanner(m_notifier, right));
    column->addWidget(new RequestOrderTab(m_notifier, right), 1);
    row->addWidget(right, 5);
    return content;
}

// The orders and their requests exist only while there are orders; they are built anew when orders arrive.
void OrderToOnlinePage::followOrders() {
    if (m_notifier->state().orders.isEmpty()) {
        m_body->setCurrentIndex(0);
        if (m_content) {
            // Deferred, since this can run inside a notifier callback while the content is still
            // in use. The pointer is cleared at once, so that orders arriving before the deletion
            // get a new content widget.
            m_content->deleteLater();
            m_content = nullptr;
        }
        return;
    }
    if (!m_content) {
        m_content = content();
        m_body->addWidget(m_content);
    }
    // Chosen by pointer, not by index: an old content widget still waiting for its deletion can be
    // at index 1.
    m_body->setCurrentWidget(m_content);
    m_fab->raise();
}

void OrderToOnlinePage::listenEvent() {
    // The message, the printer and the undecided decision are read from the state when the event
    // arrives, so the notifier has to set them no later than the event itself.
    m_eventFollow = m_notifier->listen(&OrderToOnlineState::event, [this](OrderToOnlineEvent event) {
        const QString message = m_notifier->state().message;
        switch (event) {
        case OrderToOnlineEvent::normal:
            return;
        case OrderToOnlineEvent::loading:
            // The handle is kept because a later success or error event has to close this dialog.
            m_progress = showProcessingDialog(this, message);
            return;
        case OrderToOnlineEvent::success:
            m_progress.close();
            return;
        case OrderToOnlineEvent::error:
            m_progress.close();
            // The more specific cause goes first: an unreachable printer replaces the message, an
            // undecided decision takes it along as detail, and the rest, a successful print
            // included, gets the plain message dialog.
            if (const std::optional<IpOrderModel> printer = m_notifier->state().unreachablePrinter)
                startDetached(showPrinterConnectFail(this, *printer));
            else if (const std::optional<PendingOnlineDecision> undecided = m_notifier->state().undecided)
                startDetached(askAboutPendingDecision(*undecided, message));
            else
                startDetached(showMessageDialog(this, message));
            return;
        }
    });
}

// The notices are read again for each report, whatever its kind. A new request then reloads after
// a delay, while a changed order is handed to the notifier at once; the request is tested first,
// so one report takes one of the two ways.
void OrderToOnlinePage::onRequestOrder(const LocalNotificationModel& event) {
    m_notifier->getNotifications();
    if (event.isRequestOrder)
        startDetached(reloadAfterRequest());
    else if (event.changeOrder)
        startDetached(m_notifier->changeStatusOrder(*event.changeOrder));
}

// Waits 1.5 seconds, then starts the reloads of orders and chat side by side, neither waiting for
// the other. The page can be closed during the wait, so no member is used before `self` is tested.
QCoro::Task<> OrderToOnlinePage::reloadAfterRequest() {
    const QPointer<OrderToOnlinePage> self(this);
    const std::shared_ptr<Clock> clock = m_container.read(clockProvider);
    auto waiting = clock->sleepFor(kReloadAfterRequest, this);
    co_await std::move(waiting);
    if (!self)
        co_return;
    startDetached(m_notifier->getOrderToOnline());
    startDetached(m_notifier->getChatMessages());
}

// Both arguments are taken by value: the caller starts this detached, and its own copies are gone
// while the dialog is still open.
QCoro::Task<> OrderToOnlinePage::askAboutPendingDecision(PendingOnlineDecision pending, QString detail) {
    const QPointer<OrderToOnlinePage> self(this);
    // A second owner of the notifier. The answer callback captures it instead of the page, so an
    // answer can still be delivered when the page is gone.
    const auto notifier = m_notifier;
    const S& s = S::current();
    const PendingChangeQuestion question =
        onlineDecisionQuestion(pending, notifier->state().orders.find(pending.orderId));
    auto asking = askPendingChange(this, m_container, question, detail,
                                   [notifier, pending](bool carriedOut, ConfirmAnswer confirm) {
                                       return notifier->answerPendingDecision(pending, carriedOut, std::move(confirm));
                                   });
    const PendingChangeChoice choice = co_await std::move(asking);
    // The page is tested before the choice is acted on, because the message dialog below needs it
    // as parent.
    if (!self || choice == PendingChangeChoice::close)
        co_return;
    if (choice == PendingChangeChoice::checkAgain) {
        auto checking = notifier->checkPendingDecision(pending);
        co_await std::move(checking);
        co_return;
    }
    // Only this choice is followed by a message; the others end without one.
    if (choice == PendingChangeChoice::notArrived)
        startDetached(showMessageDialog(this, s.answer_recorded_not_done()));
}

PendingChangeQuestion onlineDecisionQuestion(const PendingOnlineDecision& pending,
                                             const std::optional<OrderModel>& order) {
    const S& s = S::current();
    // An order that has left the list since the decision was sent is named by its id, so the
    // question can still be asked.
    const QString what =
        pendingChangeName(onlineDecisionName(pending), order ? order->getNameView() : orderNamedById(pending.orderId));
    return {.what = what,
            .since = pending.sentAt,
            .arrivedTitle = s.answer_carried_out(),
            .notArrivedTitle = s.answer_not_carried_out(),
            .finding = onlineDecisionFinding(pending.orderId, pending.requestId)};
}

// No layout moves the floating button, so each resize has to place it again.
void OrderToOnlinePage::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeFab();
}

// Bottom right corner, 24 from both edges: on a page of 800 by 600 a button of 100 by 40 goes to
// 676, 536. The size is taken anew each time, so a changed hint is followed at the next resize.
void OrderToOnlinePage::placeFab() {
    m_fab->adjustSize();
    const QSize size = m_fab->sizeHint();
    m_fab->setGeometry(width() - size.width() - 24, height() - size.height() - 24, size.width(), size.height());
}

// Starts the sheet detached, so the caller does not wait for it to close. The page is made without
// a parent and handed to the sheet.
void showOrderToOnlinePage(QWidget* context, ProviderContainer& container, std::optional<qint64> orderId) {
    startDetached(showModalBottomSheet(context, new OrderToOnlinePage(container, orderId)));
}
