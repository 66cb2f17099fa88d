/*
 * Shows the order snapshots stored on the device, a searchable list on the left and the chosen
 * order on the right. The two sides never call each other: a tapped row or a typed search changes
 * the shared notifier, and its listeners rebuild what depends on that change. The page itself
 * listens to the stored snapshots and decides between error, loading, empty and list. Once the
 * list stands, new snapshots are fed into it, so search, selection and open tab survive.
 */
#include "ui/pages/order_offline/order_offline_page.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/order_offline_service.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/app_top_bar.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/divider_line.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/tab_custom_widget.h"
#include "ui/kit/title_widgets.h"
#include "ui/pages/order_offline/order_offline_notifier.h"
#include "ui/shared/widgets/coupon_info_widget.h"
#include "ui/shared/widgets/customer_info_widget.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/order_history_widgets.h"
#include "ui/shared/widgets/product_checkout_line_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace {

// Shown both when nothing is stored and when the search matches no row.
const QString kNoOrders = QStringLiteral("Không có đơn bàn nào");

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Names and codes come from stored data; as plain text, a "<b>" in them is shown as typed and
    // not taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* centred(const QString& text, const QString& name, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The scroll area takes ownership of the content. The parent may be null when the caller hands the
// area to a container that adopts it.
QScrollArea* offlineScrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QLabel* offlineHeading(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(14)).withWeight(700).font());
    return label;
}

// The ordered lines of a snapshot with their sum, or its history of sends and cancellations.
QWidget* infoProductWidget(ProviderContainer& container, const OrderOffline& snapshot, ViewProductSelected view,
                           const std::shared_ptr<OrderOfflineNotifier>& notifier) {
    // Has no parent until showSnapshot adds it to the stacked widget, which then owns it.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("orderOfflineLines"));
    auto* column = new QVBoxLayout(box);
    auto* head = new QHBoxLayout;
    auto* title = new TitleLineWidget(
        {.text = QStringLiteral("Sản phẩm đã gọi (") + QString::number(snapshot.orderItem.size()) + QLatin1Char(')'),
         .color = QColor(Qt::black)},
        box);
    title->setObjectName(QStringLiteral("orderOfflineLinesTitle"));
    head->addWidget(title, 1);
    // Added up from the lines at each build, so the sum always belongs to the snapshot on show; a
    // snapshot without lines gives 0.
    double total = 0;
    for (const ProductCheckoutModel& line : snapshot.orderItem)
        total += line.totalOrdered;
    auto* sum = plainLabel(appConfig().currencyFormat.format(total), box);
    sum->setObjectName(QStringLiteral("orderOfflineLinesTotal"));
    sum->setWordWrap(false);
    sum->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(CustomStyle::redColor.name()).arg(ScreenUtil::sp(15)));
    head->addWidget(sum);
    column->addLayout(head);
    // The flag passed by the button is ignored, as the notifier flips the view itself. That change
    // reaches showSnapshot, which builds this box again with the other view. The captured shared
    // pointer keeps the notifier alive for the callback.
    auto* toggle = new ButtonSwitchViewProductSelectedWidget(
        view, [notifier](bool) { notifier->changeViewProduct(); }, box);
    toggle->setObjectName(QStringLiteral("orderOfflineViewSwitch"));
    column->addWidget(toggle);
    // Title, sum and switch are already in place, so both views share them; only the part below
    // differs.
    if (view == ViewProductSelected::orderHistory) {
        column->addWidget(new ViewOrderHistoryWidget(snapshot.orderHistory, container, box), 1);
        return box;
    }
    auto* lines = new QWidget;
    auto* list = new QVBoxLayout(lines);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(0);
    for (const ProductCheckoutModel& line : snapshot.orderItem)
        list->addWidget(new ProductCheckoutLineWidget(container, line, false, {}, false, false, lines));
    // Takes the spare height, so a few lines stay at the top and are not spread out.
    list->addStretch(1);
    column->addWidget(offlineScrolling(lines, box), 1);
    return box;
}

// The snapshot's customer and coupons, read-only. The snapshot keeps no guest count, so a per-guest coupon
// shows without its dishes.
QWidget* couponWidget(ProviderContainer& container, const OrderOffline& snapshot) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("orderOfflineCustomer"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(offlineHeading(S::current().customerPolicy(), content));
    if (snapshot.customer) {
        auto* card = new CustomerInfoWidget(*snapshot.customer, {}, {}, {}, {}, false, content);
        card->setObjectName(QStringLiteral("orderOfflineCustomerCard"));
        column->addWidget(card);
    } else {
        auto* none = plainLabel(S::current().noInfo(), content);
        none->setObjectName(QStringLiteral("orderOfflineNoCustomer"));
        column->addWidget(none);
    }
    column->addWidget(dividerLine(content));
    column->addWidget(offlineHeading(S::current().discountCode(), content));
    // A snapshot without a coupon list and one with an empty list are treated alike, and both show
    // the "no discount" text.
    const QList<CustomerPolicyModel> coupons = snapshot.coupons.value_or(QList<CustomerPolicyModel>());
    if (coupons.isEmpty()) {
        auto* none = plainLabel(S::current().notDiscountApply(), content);
        none->setObjectName(QStringLiteral("orderOfflineNoCoupon"));
        column->addWidget(none);
    }
    if (!coupons.isEmpty()) {
        auto* info = new CouponInfoWidget(container, coupons, snapshot.orderItem, {}, content);
        info->setObjectName(QStringLiteral("orderOfflineCoupons"));
        column->addWidget(info);
    }
    column->addStretch(1);
    // No parent is given because the stacked widget adopts the area when it is added as a page.
    return offlineScrolling(content, nullptr);
}

} // namespace

OrderOfflineRow::OrderOfflineRow(const OrderOffline& snapshot, bool selected, std::function<void()> onTap,
                                 QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("orderOfflineRow"));
    setProperty("selected", selected);
    setCursor(Qt::PointingHandCursor);
    QColor tint = CustomStyle::mainColor;
    // 0.15 is about 38 of 255, so the tint has to be written with its alpha; without it the row
    // would be filled with the full main colour.
    tint.setAlphaF(0.15);
    // The selector names the row itself, so the background is not passed on to the labels inside
    // it.
    if (selected)
        setStyleSheet(QStringLiteral("#orderOfflineRow { background: %1; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    auto* texts = new QVBoxLayout;
    auto* title = plainLabel(snapshot.getNameView(), this);
    title->setObjectName(QStringLiteral("orderOfflineRowTitle"));
    title->setFont((selected ? styleConfig().textSemiBold : styleConfig().textRegular).font());
    texts->addWidget(title);
    auto* time = plainLabel(snapshot.getLastUpdate(), this);
    time->setStyleSheet(QStringLiteral("color: grey;"));
    texts->addWidget(time);
    row->addLayout(texts, 1);
    if (selected) {
        // The back arrow turned to point forward.
        auto* arrow = new QLabel(this);
        // A scale of -1 across and 1 down mirrors the picture left to right.
        arrow->setPixmap(appIconPixmap(AppIcon::arrowBack, Qt::black, 18).transformed(QTransform().scale(-1, 1)));
        row->addWidget(arrow);
    }
}

// A tap counts when the left button is released inside the row; pressing, dragging out and letting
// go chooses nothing. An empty callback is skipped, since calling it would throw.
void OrderOfflineRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}

OrderOfflineListOrderWidget::OrderOfflineListOrderWidget(QList<OrderOffline> snapshots,
                                                         std::shared_ptr<OrderOfflineNotifier> notifier,
                                                         QWidget* parent)
    : QWidget(parent), m_snapshots(std::move(snapshots)), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("orderOfflineList"));
    auto* column = new QVBoxLayout(this);
    m_title = new TitleLineWidget(
        {.text = QStringLiteral("Danh sách đơn bàn (") + QString::number(m_snapshots.size()) + QLatin1Char(')'),
         .fontSize = ScreenUtil::sp(14)},
        this);
    m_title->setObjectName(QStringLiteral("orderOfflineListTitle"));
    column->addWidget(m_title);
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("orderOfflineSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm tên bàn, mã bill"));
    // The search that filters the rows is the one the field shows.
    m_search->setText(m_notifier->state().search);
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("orderOfflineSearchClear"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(appIcon(AppIcon::close, CustomStyle::clearSearch, 20));
    // Starts hidden; showRows sets the visibility from the search each time it runs.
    m_clear->setVisible(false);
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(offlineScrolling(rows, this), 1);

    // Connected after the field has been filled from the state, so that filling does not write the
    // search back. Only the state gets the trimmed text: typing " 12 " searches for "12" while the
    // field keeps the spaces.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notifier->changeSearch(text.trimmed()); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_notifier->changeSearch(QString());
    });
    // Listens to the whole state because the rows depend on the search as well as on the
    // selection. The call after it makes the first fill.
    m_subscription = m_notifier->listen([this](const OrderOfflinePageState&) { showRows(); });
    showRows();
}

// Replaces the data only. Search and selection live in the notifier, so showRows applies them to
// the new snapshots, and the title counts what is stored, not what the search lets through.
void OrderOfflineListOrderWidget::setSnapshots(QList<OrderOffline> snapshots) {
    m_snapshots = std::move(snapshots);
    m_title->setText(QStringLiteral("Danh sách đơn bàn (") + QString::number(m_snapshots.size()) + QLatin1Char(')'));
    showRows();
}

// Builds the rows from scratch out of m_snapshots and the notifier's state, so it can be called
// after a change in either.
void OrderOfflineListOrderWidget::showRows() {
    const OrderOfflinePageState& state = m_notifier->state();
    m_clear->setVisible(!state.search.isEmpty());
    clearLayout(m_rows);
    // Only the search is lowered here, "BILL 7" becoming "bill 7", so a match depends on
    // getDataSearch giving lower-case text.
    const QString search = state.search.toLower();
    QWidget* parent = m_rows->parentWidget();
    int shown = 0;
    for (const OrderOffline& snapshot : m_snapshots) {
        if (!search.isEmpty() && !snapshot.getDataSearch().contains(search))
            continue;
        // The line goes before each row but the first shown one: three matches get two lines,
        // whatever was skipped between them.
        if (shown > 0)
            m_rows->addWidget(dividerLine(parent));
        // The callback holds its own copy of the snapshot, because setSnapshots may replace the
        // list while the row exists. The highlight follows the model's equality, not the position
        // in the list.
        m_rows->addWidget(new OrderOfflineRow(
            snapshot, state.orderOfflineSelected == snapshot,
            [this, snapshot] { m_notifier->onChangeOrderSelect(snapshot); }, parent));
        ++shown;
    }
    // Reached with an empty list as well as with a search that matches nothing.
    if (shown == 0)
        m_rows->addWidget(centred(kNoOrders, QStringLiteral("orderOfflineListEmpty"), parent));
    m_rows->addStretch(1);
}

OrderOfflineDetailOrderWidget::OrderOfflineDetailOrderWidget(ProviderContainer& container,
                                                             std::shared_ptr<OrderOfflineNotifier> notifier,
                                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("orderOfflineDetail"));
    m_subscription = m_notifier->listen(
        [](const OrderOfflinePageState& state) {
            // The search is left out of the watched values, so typing in the list does not rebuild
            // the detail and lose its scroll position.
            return std::pair(state.orderOfflineSelected, state.viewProductSelected);
        },
        [this](const auto&) { showSnapshot(); });
    showSnapshot();
}

// Rebuilds the whole right side for the selected snapshot, or shows a hint when none is selected.
// It runs once from the constructor and then on a new selection or a switched view.
void OrderOfflineDetailOrderWidget::showSnapshot() {
    clearLayout(m_column);
    // The cleared widgets must not be reached through old pointers. A null m_pages also tells
    // showTab that there are no pages to switch.
    m_lineTab = m_customerTab = nullptr;
    m_pages = nullptr;
    const OrderOfflinePageState& state = m_notifier->state();
    if (!state.orderOfflineSelected) {
        m_column->addWidget(
            centred(QStringLiteral("Chọn đơn bàn để xem chi tiết"), QStringLiteral("orderOfflineDetailEmpty"), this));
        return;
    }
    const OrderOffline& snapshot = *state.orderOfflineSelected;
    // The code is optional: with "A12" the tab reads as the invoice label followed by "(A12)",
    // without one it is the label alone.
    const std::optional<QString> code = snapshot.getOrderMisc();
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    // m_tab outlives the rebuild, so choosing another order or switching the view leaves the same
    // tab open.
    m_lineTab = new TabCustomWidget(
        m_tab == 0,
        code ? S::current().invoice() + QStringLiteral(" (") + *code + QLatin1Char(')') : S::current().invoice(), this);
    m_lineTab->setObjectName(QStringLiteral("orderOfflineTabLines"));
    m_customerTab = new TabCustomWidget(m_tab == 1, QStringLiteral("Khách hàng & Ưu đãi"), this);
    m_customerTab->setObjectName(QStringLiteral("orderOfflineTabCustomer"));
    for (TabCustomWidget* tab : {m_lineTab, m_customerTab}) {
        // The clicks on the tabs are caught by eventFilter of this widget.
        tab->installEventFilter(this);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addWidget(tab, 1);
    }
    m_column->addLayout(tabs);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("orderOfflineTabs"));
    // The order is fixed by the tab numbers: 0 is the lines and 1 the customer, as in showTab and
    // eventFilter.
    m_pages->addWidget(infoProductWidget(m_container, snapshot, state.viewProductSelected, m_notifier));
    m_pages->addWidget(couponWidget(m_container, snapshot));
    m_pages->setCurrentIndex(m_tab);
    m_column->addWidget(m_pages, 1);
}

// The index is stored before the test, so it holds for the next snapshot even when no pages exist
// now. Pages and both tabs are created together, so m_pages stands for all three.
void OrderOfflineDetailOrderWidget::showTab(int index) {
    m_tab = index;
    if (!m_pages)
        return;
    m_pages->setCurrentIndex(index);
    m_lineTab->setSelected(index == 0);
    m_customerTab->setSelected(index == 1);
}

// Returning true ends the release here, so the tab does not handle it too. While no snapshot is
// shown both tab pointers are null and match no watched object.
bool OrderOfflineDetailOrderWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_lineTab || watched == m_customerTab)) {
        showTab(watched == m_lineTab ? 0 : 1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

OrderOfflinePage::OrderOfflinePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("orderOfflinePage"));
    // A QWidget subclass needs this attribute to paint a background given by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#orderOfflinePage { background: white; }"));
    // The provider is disposed of when nobody listens. This listener does nothing but keep it
    // alive, and it is set before the read so that the notifier read is the one being held.
    m_notifierHold = container.listen(orderOfflinePageProvider, [](const auto&) {});
    m_notifier = container.read(orderOfflinePageProvider);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppTopBar(QStringLiteral("Lịch sử đơn bàn thao tác (trên thiết bị)"), this));
    // The content has a widget of its own, so showSnapshots can clear it without touching the top
    // bar.
    auto* body = new QWidget(this);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body, 1);
    m_snapshots = container.listen(orderOfflineLocalProvider,
                                   [this](const AsyncValue<QList<OrderOffline>>& value) { showSnapshots(value); });
    // Shows the value already there; the listener above brings the later ones.
    showSnapshots(container.read(orderOfflineLocalProvider));
}

// Chooses what the body shows. An error or an emptied store replaces the list even when one is
// already on show; otherwise a standing list is kept.
void OrderOfflinePage::showSnapshots(const AsyncValue<QList<OrderOffline>>& snapshots) {
    // A snapshot stored while the list is shown: the list, its search and its selection stay.
    if (m_list && !snapshots.hasError() && (snapshots.isLoading() || !snapshots.value().isEmpty())) {
        // While a reload runs there is no new value to take, so the old rows simply stay.
        if (!snapshots.isLoading())
            m_list->setSnapshots(snapshots.value());
        return;
    }
    clearLayout(m_body);
    QWidget* parent = m_body->parentWidget();
    // Error and loading are handled before value() is read for the list. Retry only invalidates
    // the provider, and the outcome comes back through the listener.
    if (snapshots.hasError()) {
        m_body->addWidget(new AppErrorWidget({.onRetry = [this] { m_container.invalidate(orderOfflineLocalProvider); },
                                              .message = snapshots.errorText()},
                                             m_container, parent));
        return;
    }
    if (snapshots.isLoading()) {
        m_body->addWidget(new AppLoadingSimpleWidget(std::nullopt, parent));
        return;
    }
    if (snapshots.value().isEmpty()) {
        m_body->addWidget(centred(kNoOrders, QStringLiteral("orderOfflineEmpty"), parent));
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // List and detail get the same notifier, which is how a tap on the left reaches the right. The
    // stretches 1 and 2 split the width left by the divider: of 901 pixels the list gets about 300
    // and the detail about 600.
    m_list = new OrderOfflineListOrderWidget(snapshots.value(), m_notifier, parent);
    row->addWidget(m_list, 1);
    auto* divider = new QFrame(parent);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    row->addWidget(divider);
    row->addWidget(new OrderOfflineDetailOrderWidget(m_container, m_notifier, parent), 2);
    m_body->addLayout(row, 1);
}

// Takes the container from the navigator around the context, so callers need to pass only a
// widget. The More sheet reaches this function through openOrderOffline.
void showOrderOfflinePage(QWidget* context) {
    auto* page = new OrderOfflinePage(Navigator::of(context)->container());
    startDetached(push(context, page));
}
