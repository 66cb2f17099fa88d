/*
 * Shows the notifier's orders as a scrolling list and the notices of the selected order in a
 * dialog, with a button that opens that dialog. The list and the dialog hold no copy of the data:
 * they listen to a part of the notifier's state and build their content anew from it, swapping the
 * old content widget for the new one. Taps go the other way, as a detached changeOrder() on the
 * notifier, and the new selection comes back through the listener. The list keeps its scroll
 * position over such a swap, and jumps to the selected order once, after it is first shown.
 */
#include "ui/pages/order_to_online/list_orders_o2o.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/pages/order_to_online/order_to_online_notifier.h"
#include "ui/pages/order_to_online/request_status_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used as a minimum, so a row with a long wrapped name can grow beyond it.
constexpr int kRowHeight = 100;
// The width of the visible card; the dialog adds its shadow margins on top.
constexpr int kNoticesWidth = 700;
const QColor kListSelectedRow = QColor::fromRgba(0xFFEEEEEE);
const QColor kListDivider = QColor::fromRgba(0xFFE0E0E0);
const QColor kListGrey = QColor::fromRgba(0xFF9E9E9E);

QWidget* listDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(kListDivider.name()));
    return line;
}

// Builds one notice: an icon that tells a payment request from other notices, then the body above
// its time. The row and its labels belong to the given parent, so they go when the list around
// them goes.
QWidget* noticeRow(const NotificationModel& notice, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("o2oNotice"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(20);
    layout->addWidget(notice.requestPayment ? new IconLabel(AppIcon::payment, CustomStyle::mainColor, 28, row)
                                            : new IconLabel(AppIcon::person, kListGrey, 28, row));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* body = new QLabel(notice.body, row);
    body->setObjectName(QStringLiteral("o2oNoticeBody"));
    // The body is data, so markup in it has to appear as typed; by default a QLabel would detect
    // rich text and render it.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(styleConfig().textRegular.withSize(15).font());
    column->addWidget(body);
    auto* time = new QLabel(DateTimeUtils::formatToString(QStringLiteral("HH:mm:ss dd/MM/yyyy"), notice.datetime), row);
    time->setObjectName(QStringLiteral("o2oNoticeTime"));
    time->setFont(styleConfig().textRegular.font());
    time->setStyleSheet(QStringLiteral("color: %1;").arg(kListGrey.name()));
    column->addWidget(time);
    // The stretch gives the text the width left by the icon, which is the width the body wraps to.
    layout->addLayout(column, 1);
    return row;
}

} // namespace

// Counts below zero give an empty string too, and rebuild() takes an empty string as "make no
// badge". At the limit, 99 gives "99" and 100 gives "99+".
QString pendingBadgeText(qint64 count) {
    if (count <= 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

ListOrdersO2O::ListOrdersO2O(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_area(new QScrollArea(this)) {
    setObjectName(QStringLiteral("listOrdersO2O"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_area->setObjectName(QStringLiteral("listOrdersO2OArea"));
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_area);
    // The selector picks the two parts of the state that rebuild() reads. If rebuild() comes to
    // depend on another field, that field belongs in this pair too.
    m_follow =
        m_notifier->listen([](const OrderToOnlineState& state) { return std::pair(state.orders, state.selectedOrder); },
                           [this](const auto&) { rebuild(); });
    // The first fill comes from the state as it is now, without waiting for a change.
    rebuild();
}

// Builds a complete new content widget beside the old one and swaps it in at the end. m_rows is
// refilled on the way, because its old pointers lead to rows of the content being discarded.
void ListOrdersO2O::rebuild() {
    const OrderToOnlineState& state = m_notifier->state();
    // Read before the swap, while the bar still describes the old content, and put back once the
    // new content is in place.
    const int scrolled = m_area->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("listOrdersO2OContent"));
    // The id selector keeps the white background on this widget; a bare rule would pass down to
    // the rows and labels.
    content->setStyleSheet(QStringLiteral("#listOrdersO2OContent { background: white; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_rows.clear();
    const StyleConfig& style = styleConfig();
    for (const OrderCountMap::Entry& entry : state.orders.entries()) {
        const OrderModel& order = entry.first;
        // m_rows is still empty at the first order, so dividers stand just between rows: three
        // orders get two.
        if (!m_rows.isEmpty())
            column->addWidget(listDivider(content));
        const bool selected = state.selectedOrder == order;
        // The notifier and the order are captured by value, so a tap doesn't depend on the state's
        // entry, which may have changed since the row was built.
        auto* row =
            new TapArea([notifier = m_notifier, order] { startDetached(notifier->changeOrder(order)); }, content);
        row->setObjectName(QStringLiteral("o2oOrderRow"));
        row->setProperty("orderId", order.id);
        row->setProperty("selected", selected);
        row->setMinimumHeight(kRowHeight);
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#o2oOrderRow { background: %1; }")
                               .arg(selected ? kListSelectedRow.name() : QStringLiteral("white")));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(20, 20, 20, 20);
        line->setSpacing(6);
        // Together with the equal stretch after the badge, this centres name and badge as one
        // group.
        line->addStretch(1);
        auto* name = new QLabel(S::current().table() + QLatin1Char(' ') + order.name, row);
        name->setObjectName(QStringLiteral("o2oOrderName"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignCenter);
        name->setFont((selected ? style.textBold : style.textRegular).font());
        line->addWidget(name);
        if (const QString badge = pendingBadgeText(entry.second); !badge.isEmpty()) {
            auto* mark = new QLabel(badge, row);
            mark->setObjectName(QStringLiteral("o2oOrderBadge"));
            const QFont font = style.textBold.withSize(12).font();
            mark->setFont(font);
            mark->setAlignment(Qt::AlignCenter);
            const QFontMetrics metrics(font);
            // The badge is as high as its text plus 12, and at least as wide as it is high. With a
            // font height of 15 the side is 27: a digit 7 wide needs 23 and gets a 27 by 27
            // circle, while "99+" at 24 wide gets a pill of 40 by 27. Half the side as the radius
            // rounds the ends in both cases.
            const int side = metrics.height() + 12;
            mark->setFixedSize(std::max(side, metrics.horizontalAdvance(badge) + 16), side);
            mark->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: %2px;")
                                    .arg(CustomStyle::redColor.name())
                                    .arg(side / 2));
            line->addWidget(mark);
        }
        line->addStretch(1);
        column->addWidget(row);
        // Rows are added in the order of the entries, without the dividers, so an index in m_rows
        // matches the index of its order. scrollToSelected() relies on this.
        m_rows << row;
    }
    // Takes the spare height, so a few rows stay at the top and aren't spread out.
    column->addStretch(1);
    // QScrollArea::setWidget() deletes the widget it replaces at once. Taking the old content out
    // first leaves its end to discardWidget(). On the first call there is no old content and
    // takeWidget() returns null.
    discardWidget(m_area->takeWidget());
    m_area->setWidget(content);
    // The scroll bar limits the value to its range, so a list that became shorter ends up at its
    // end.
    m_area->verticalScrollBar()->setValue(scrolled);
}

void ListOrdersO2O::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_scrolled)
        return;
    // Set before the timer fires, so hiding and showing the widget again neither queues a second
    // jump nor moves a list the user has scrolled.
    m_scrolled = true;
    const QPointer<ListOrdersO2O> self(this);
    // A zero timer runs from the event loop after this show event is done, when the widget has had
    // the chance to get its real size.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->scrollToSelected();
    });
}

// Finds the selected order by id and puts its row at the top of the view. With no selection, or
// when the order isn't in the list, the position stays as it is.
void ListOrdersO2O::scrollToSelected() {
    const OrderToOnlineState& state = m_notifier->state();
    if (!state.selectedOrder)
        return;
    const QList<OrderModel> orders = state.orders.keys();
    // The second bound keeps the index inside m_rows should the state hold more orders than there
    // are rows built.
    for (qsizetype i = 0; i < orders.size() && i < m_rows.size(); ++i) {
        if (orders[i].id == state.selectedOrder->id) {
            // Sizes the content first, because the y read next is only meaningful once the rows
            // are laid out. Counted from the top of the content, it serves directly as the scroll
            // value: with rows of 100 and dividers of 1, the third row is at 202.
            m_area->widget()->adjustSize();
            m_area->verticalScrollBar()->setValue(m_rows[i]->y());
            return;
        }
    }
}

O2ONotificationByOrderIdDialog::O2ONotificationByOrderIdDialog(std::shared_ptr<OrderToOnlinePageNotifier> notifier,
                                                               QWidget* parent)
    : AppDialog(parent), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("o2oNotificationDialog"));
    setBackClosable(true);
    auto* frame = addCard(kNoticesWidth + dialogShadowMargins().left() + dialogShadowMargins().right());
    QVBoxLayout* column = frame->column();
    // An empty placeholder that marks the place above the close button. It must be in the layout
    // before rebuild() runs, which finds the content to replace through it.
    m_content = new QWidget(frame);
    column->addWidget(m_content);
    column->addSpacing(16);
    auto* close = new ButtonSimpleWidget({.onTap = [this] { reject(); },
                                          .text = S::current().close(),
                                          .background = CustomStyle::bgButtonMain,
                                          .textColor = Qt::white,
                                          .minimumWidth = 120},
                                         frame);
    close->setObjectName(QStringLiteral("o2oNotificationClose"));
    setEnterButton(close);
    column->addWidget(close, 0, Qt::AlignRight);
    m_follow = m_notifier->listen(
        [](const OrderToOnlineState& state) { return std::pair(state.notifications, state.selectedOrder); },
        [this](const auto&) { rebuild(); });
    rebuild();
}

// Puts a new content widget in the place of the old one, so the close button and the frame around
// it stay untouched.
void O2ONotificationByOrderIdDialog::rebuild() {
    const OrderToOnlineState& state = m_notifier->state();
    auto* fresh = new QWidget;
    auto* column = new QVBoxLayout(fresh);
    // replaceWidget() returns the layout item of the old widget, which now belongs to the caller
    // and is deleted here. That doesn't delete the widget itself, so it is discarded separately.
    // The new widget gets its parent from the layout.
    delete m_content->parentWidget()->layout()->replaceWidget(m_content, fresh);
    discardWidget(m_content);
    // Has to come before the labels below, which take m_content as their parent.
    m_content = fresh;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const S& s = S::current();
    auto* title = new QLabel(s.list_request_o2o() + QStringLiteral(" (") + s.table() + QLatin1Char(' ') +
                                 (state.selectedOrder ? state.selectedOrder->name : QString()) + QLatin1Char(')'),
                             m_content);
    title->setObjectName(QStringLiteral("o2oNotificationTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(styleConfig().textBold.withSize(15).font());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(CustomStyle::mainColor.name()));
    column->addWidget(title);
    column->addSpacing(12);
    if (state.notifications.isEmpty()) {
        auto* empty = new QLabel(s.no_o2o_request(), m_content);
        empty->setObjectName(QStringLiteral("o2oNotificationEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        column->addWidget(empty);
        return;
    }
    // Made without a parent; the scroll area takes ownership in setWidget().
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The rows keep the order of the state; nothing is sorted here.
    for (qsizetype i = 0; i < state.notifications.size(); ++i) {
        if (i > 0)
            rows->addWidget(listDivider(list));
        rows->addWidget(noticeRow(state.notifications[i], list));
    }
    rows->addStretch(1);
    auto* area = new QScrollArea(m_content);
    area->setObjectName(QStringLiteral("o2oNotificationList"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(list);
    // Measured after the rows are in. A list 250 high asks for 250 and needs no scrolling, while
    // one of 900 asks for 420 and scrolls.
    area->setMinimumHeight(std::min(list->sizeHint().height(), 420));
    column->addWidget(area);
}

BtnNotificationByOrderId::BtnNotificationByOrderId(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("btnNotificationByOrderId"));
    setIcon(appIcon(AppIcon::history, Qt::black, 30));
    setIconSize(QSize(30, 30));
    setFixedSize(48, 48);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(S::current().list_request_o2o());
    // The lambda keeps the notifier for the life of the connection and hands a copy to a new
    // dialog on each click. The dialog then reads the selected order from the state itself, so the
    // button needs no listener.
    connect(this, &QToolButton::clicked, this, [this, notifier = std::move(notifier)] {
        startDetached(openAppDialog(Navigator::of(this), new O2ONotificationByOrderIdDialog(notifier), true));
    });
}
