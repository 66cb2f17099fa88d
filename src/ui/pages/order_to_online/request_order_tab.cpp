/*
 * Lists the requests of the selected order beside its chat, and lets staff confirm or cancel the
 * ticked dishes. The notifier's state is the one source of what is shown: three subscriptions
 * redraw the request list, redraw the chat, and show or hide the chat column. Taps, refreshes and
 * decisions go back to the notifier, and its changed state leads to the next redraw. The request
 * list is rebuilt as a whole each time, with its scroll position carried over. Confirming and
 * cancelling both need at least one ticked dish and first open a dialog.
 */
#include "ui/pages/order_to_online/request_order_tab.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_images.h"
#include "ui/kit/refresh_data_widget.h"
#include "ui/kit/style.h"
#include "ui/pages/order_to_online/order_to_online_notifier.h"
#include "ui/pages/order_to_online/order_to_online_rules.h"
#include "ui/pages/order_to_online/request_order_record.h"
#include "ui/pages/order_to_online/request_status_widgets.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/payment_cancel/payment_cancel_dialog.h"
#include "ui/shared/widgets/chat_content.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTabEmptyPicture = 150;
// Room below the last card for the floating QR button.
constexpr int kQrButtonRoom = 70;
constexpr int kChatBottomSpacing = 100;
const QColor kBlue = QColor::fromRgba(0xFF1976D2);
const QColor kTabRed = QColor::fromRgba(0xFFF44336);
const QColor kTabBlueGrey = QColor::fromRgba(0xFFB0BEC5);
const QColor kTabDivider = QColor::fromRgba(0xFFE0E0E0);

QColor tabFaded(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

QFrame* line(const QColor& color, bool vertical, QWidget* parent) {
    auto* frame = new QFrame(parent);
    if (vertical)
        frame->setFixedWidth(1);
    else
        frame->setFixedHeight(1);
    // name() gives the colour without its alpha, so a see-through colour passed in here would be
    // drawn solid.
    frame->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(color.name()));
    return frame;
}

} // namespace

// Builds both pages and the chat first, then subscribes, then fills them. The fill functions use
// the widgets created here, so they have to stay at the end.
RequestOrderTab::RequestOrderTab(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_pages(new QStackedWidget(this)), m_list(new QScrollArea) {
    setObjectName(QStringLiteral("requestOrderTab"));
    const S& s = S::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_emptyPage = new QWidget;
    m_emptyPage->setObjectName(QStringLiteral("requestEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch(1);
    auto* picture = new QLabel(m_emptyPage);
    picture->setPixmap(appImagePixmap(AppImage::requestOrder, kTabEmptyPicture));
    emptyColumn->addWidget(picture, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(12);
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("requestEmptyText"));
    m_emptyText->setFont(styleConfig().textMedium.withSize(15).font());
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    // The empty page is added first and gets index 0, and the list page follows with index 1.
    // showRequests() selects the list by that number, so the order matters.
    m_pages->addWidget(m_emptyPage);

    auto* listPage = new QWidget;
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_actions = new QWidget(listPage);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 8, 20, 8);
    actions->setSpacing(12);
    actions->addStretch(1);
    auto* accept = new CustomButtonAction(
        s.confirm(), [this] { startDetached(confirm()); }, tabFaded(kBlue, 0.2), kBlue, m_actions);
    accept->setObjectName(QStringLiteral("requestConfirmButton"));
    actions->addWidget(accept);
    auto* refuse = new CustomButtonAction(
        s.cancel(), [this] { cancel(); }, tabFaded(kTabRed, 0.1), kTabRed, m_actions);
    refuse->setObjectName(QStringLiteral("requestCancelButton"));
    actions->addWidget(refuse);
    listColumn->addWidget(m_actions);
    m_list->setObjectName(QStringLiteral("requestList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The refresh and reload handlers are handed to other widgets, so they hold a QPointer and do
    // nothing once the tab is gone.
    const QPointer<RequestOrderTab> self(this);
    auto* refresh = new RefreshDataWidget(
        m_list,
        [self] {
            if (self)
                startDetached(self->m_notifier->getOrderToOnline(std::nullopt, false));
        },
        RefreshEdge::both);
    listColumn->addWidget(refresh, 1);
    m_pages->addWidget(listPage);
    row->addWidget(m_pages, 2);

    m_chatColumn = new QWidget(this);
    auto* chatRow = new QHBoxLayout(m_chatColumn);
    chatRow->setContentsMargins(0, 0, 0, 0);
    chatRow->setSpacing(0);
    chatRow->addWidget(line(kTabDivider, true, m_chatColumn));
    m_chat = new ChatContent({.onReload =
                                  [self] {
                                      if (self)
                                          startDetached(self->m_notifier->getChatMessages());
                                  },
                              .bottomSpacing = kChatBottomSpacing},
                             m_chatColumn);
    chatRow->addWidget(m_chat, 1);
    row->addWidget(m_chatColumn, 1);

    // The selector covers all that the list and its cards read from the state, and the handler
    // draws from the state itself rather than from the value it receives.
    m_listFollow = m_notifier->listen(&RequestOrderTab::listInputs, [this](const ListInputs&) { showRequests(); });
    m_chatFollow = m_notifier->listen(
        [](const OrderToOnlineState& state) {
            return std::tuple(state.getChatMessageState, state.messageErrorChatMessage, state.chatMessages);
        },
        [this](const auto&) { showChat(); });
    m_chatShownFollow =
        m_notifier->listen(&OrderToOnlineState::showChat, [this](bool shown) { m_chatColumn->setVisible(shown); });
    // The column's visibility and both fills are set once by hand from the current state, so the
    // tab is right before any change arrives.
    m_chatColumn->setVisible(m_notifier->state().showChat);
    showRequests();
    showChat();
}

// Gathers the inputs of the request list. The ticked dishes and the request they belong to are
// included because the cards draw their tick boxes from them. If showRequests() or a card starts
// to read another part of the state, it has to be added here, or the list stays stale when that
// part changes.
RequestOrderTab::ListInputs RequestOrderTab::listInputs(const OrderToOnlineState& state) {
    return {state.datas,           state.selectedOrder, state.filterStatus,
            state.sortByOrderTime, state.orderItems,    state.requestOrderId};
}

// Applies the order, the filter and the sorting to the loaded requests. The list and the warning
// about unticked dishes both go through here, so they work on the same requests.
QList<RequestOrderModel> RequestOrderTab::requests() const {
    const OrderToOnlineState& state = m_notifier->state();
    return visibleRequests(state.datas, state.selectedOrder, state.filterStatus, state.sortByOrderTime);
}

// Switches between the empty page and the list, and rebuilds every card when there is something to
// show.
void RequestOrderTab::showRequests() {
    const OrderToOnlineState& state = m_notifier->state();
    const QList<RequestOrderModel> shown = requests();
    if (shown.isEmpty()) {
        const S& s = S::current();
        // The empty text depends on the filter: one for confirmed requests, one for cancelled
        // ones, and a shared one for the waiting and unfiltered views.
        switch (state.filterStatus) {
        case RequestProcessingStatus::accept:
            m_emptyText->setText(s.no_previously_confirmed_order_requests());
            break;
        case RequestProcessingStatus::cancel:
            m_emptyText->setText(s.no_orders_have_been_cancelled());
            break;
        case RequestProcessingStatus::all:
        case RequestProcessingStatus::waiting:
            m_emptyText->setText(s.no_orders_to_confirm());
            break;
        }
        m_pages->setCurrentWidget(m_emptyPage);
        // Returning here leaves the old cards in the hidden list page; they are replaced the next
        // time there are requests to show.
        return;
    }
    // Confirm and cancel make sense only where waiting requests can appear, so the buttons are
    // hidden under the accepted and cancelled filters.
    m_actions->setVisible(state.filterStatus == RequestProcessingStatus::all ||
                          state.filterStatus == RequestProcessingStatus::waiting);
    // Read before the content is swapped, since the new content would otherwise start at the top
    // after each tick.
    const int scrolled = m_list->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("requestListContent"));
    content->setStyleSheet(QStringLiteral("#requestListContent { background: white; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A line goes between cards, not before the first: three cards get two lines.
        if (i > 0)
            column->addWidget(line(kTabBlueGrey, false, content));
        column->addWidget(new RequestOrderRecord(shown[i], m_notifier, content));
    }
    // The room is added whenever the order has a QR link, which the floating button also requires.
    if (state.selectedOrder && !state.selectedOrder->qrO2O.isEmpty())
        column->addSpacing(kQrButtonRoom);
    // The stretch takes up spare height, so a few cards stay at the top at their own size.
    column->addStretch(1);
    // The old cards may be running the tap that led here, so they go once control returns to the loop.
    discardWidget(m_list->takeWidget());
    // The old content has to be taken out before this call, because setWidget() deletes at once
    // whatever widget the area still holds.
    m_list->setWidget(content);
    // If the new list is shorter, the scroll bar limits the value to its own range, so the view
    // ends at the bottom.
    m_list->verticalScrollBar()->setValue(scrolled);
    m_pages->setCurrentIndex(1);
}

// Shows one of three views by the load state; the error text is read only after a failed load, and
// the messages only after a successful one.
void RequestOrderTab::showChat() {
    const OrderToOnlineState& state = m_notifier->state();
    switch (state.getChatMessageState) {
    case PageCommonState::loading:
        m_chat->showLoading();
        break;
    case PageCommonState::error:
        m_chat->showError(state.messageErrorChatMessage);
        break;
    case PageCommonState::sucess:
        m_chat->showMessages(state.chatMessages);
        break;
    }
}

// Names the dishes of the request being decided that have no tick. With Soup, Tea and Rice in the
// request and Soup ticked, the result is "Tea, Rice". It is empty when all are ticked, or when the
// request is not among those shown.
QString RequestOrderTab::untickedNames() const {
    const OrderToOnlineState& state = m_notifier->state();
    QStringList names;
    for (const RequestOrderModel& request : requests()) {
        if (request.id != state.requestOrderId)
            continue;
        for (const RequestOrderItemModel& item : untickedOf(state.orderItems, request))
            names << item.name;
    }
    return names.join(QStringLiteral(", "));
}

QCoro::Task<> RequestOrderTab::confirm() {
    if (m_notifier->state().orderItems.isEmpty())
        co_return;
    const S& s = S::current();
    // The dialog can stay open for long, and the tab may be destroyed meanwhile. The pointer
    // reveals that, and the copied notifier does not depend on the tab's members.
    const QPointer<RequestOrderTab> self(this);
    const auto notifier = m_notifier;
    ConfirmInputOptions options;
    options.labelInput = s.notes();
    options.maxLineInput = 3;
    options.message = s.orderConfirm();
    // The decision is taken for the whole request: what is left unticked is named before the waiter agrees.
    if (const QString left = untickedNames(); !left.isEmpty())
        options.message = *options.message + QStringLiteral("\n\n") + s.unticked_dishes_not_served(left);
    auto asking = showConfirmInputDialog(this, s.notes(), s.agree(), s.confirm(), options);
    const std::optional<QString> note = co_await std::move(asking);
    // No value means that the dialog was left without agreeing. An empty note is still a value, so
    // a request can be accepted without one.
    if (!note || !self)
        co_return;
    auto accepting = notifier->acceptRequest(*note);
    co_await std::move(accepting);
}

// Asks for a reason and passes it to the notifier. The callback captures the notifier and not the
// tab, so it needs no check that the tab still exists.
void RequestOrderTab::cancel() {
    if (m_notifier->state().orderItems.isEmpty())
        return;
    showPaymentCancelDialog(
        this, [notifier = m_notifier](QString reason) { startDetached(notifier->cancelRequest(std::move(reason))); });
}
