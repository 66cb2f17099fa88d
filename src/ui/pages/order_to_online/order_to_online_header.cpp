/*
 * Shows the notifier's state above the online orders: a banner for an order that is being paid or
 * locked, a row of filter, sort, notice and chat buttons, and a banner for a failed refresh. Each
 * widget listens to the few state fields it shows and applies them once at the end of its
 * constructor, so it is right before the first change. Clicks don't alter the widgets directly.
 * They call the notifier, and the look changes when the new state comes back through the listener.
 */
#include "ui/pages/order_to_online/order_to_online_header.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/style.h"
#include "ui/pages/order_to_online/list_orders_o2o.h"
#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kBlueGrey = QColor::fromRgba(0xFF607D8B);
const QColor kDarkGrey = QColor::fromRgba(0xFF616161);
const QColor kRed = QColor::fromRgba(0xFFF44336);
constexpr int kChipHeight = 44;
constexpr int kToggleIcon = 30;

// Gives the colour as "#AARRGGBB", a form style sheets accept, since the plain name() would drop
// the alpha. The opacity runs from 0 to 1: 0.2 becomes alpha 51, so kDarkGrey turns into
// "#33616161". The colour is passed by value, so the caller's constant stays opaque.
QString rgba(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color.name(QColor::HexArgb);
}

// Sets the whole look of a chip for either case, so it can be called again and again on the same
// button. An unselected chip gets an empty icon, which removes the tick left from an earlier
// selection. The background is the text colour at a fifth of its opacity.
void styleChip(QPushButton* chip, RequestProcessingStatus status, bool selected) {
    const QColor color = selected ? RequestProcessingStatusEx::color(status) : kDarkGrey;
    chip->setIcon(selected ? appIcon(AppIcon::check, color, 18) : QIcon());
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                       " padding: 10px 16px; %3 }")
                            .arg(rgba(color, 0.2), color.name(), styleConfig().textMedium.css()));
}

} // namespace

OrderToOnlineStatusBanner::OrderToOnlineStatusBanner(std::shared_ptr<OrderToOnlinePageNotifier> notifier,
                                                     QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("o2oStatusBanner"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#o2oStatusBanner { background: %1; }").arg(kBlueGrey.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    row->addWidget(new IconLabel(AppIcon::bell, Qt::white, 24, this));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("o2oStatusText"));
    m_text->setFont(styleConfig().textSemiBold.withSize(15).font());
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(m_text);
    row->addStretch(1);
    column->addLayout(row);
    m_recheck = new ButtonSimpleWidget({.onTap = [this] { startDetached(m_notifier->checkStatusLockOrder()); },
                                        .text = S::current().check_the_order_status_again(),
                                        .background = CustomStyle::secondColor,
                                        .padding = QMargins(16, 10, 16, 10)},
                                       this);
    m_recheck->setObjectName(QStringLiteral("o2oRecheckLock"));
    column->addWidget(m_recheck, 0, Qt::AlignHCenter);
    // These two flags decide everything follow() sets: whether the banner shows, its text and its
    // button.
    m_follow = m_notifier->listen(
        [](const OrderToOnlineState& state) { return std::pair(state.beingPaid, state.beingLocked); },
        [this](const auto&) { follow(); });
    follow();
}

// Payment takes precedence over the lock. With both flags set the banner shows the payment text
// and no button; with the lock alone it shows the lock text and the button to check again. With
// neither the banner is hidden, and the text set below isn't seen.
void OrderToOnlineStatusBanner::follow() {
    const OrderToOnlineState& state = m_notifier->state();
    const S& s = S::current();
    setVisible(state.beingPaid || state.beingLocked);
    m_text->setText(state.beingPaid ? s.table_waiting_for_payment() : s.temporarily_locked_order());
    m_recheck->setVisible(!state.beingPaid && state.beingLocked);
}

OrderToOnlineHeaderRow::OrderToOnlineHeaderRow(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_sort(new QPushButton(this)), m_chat(new QToolButton(this)) {
    setObjectName(QStringLiteral("o2oHeaderRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(0);
    // The chips sit in a widget of their own, whose stretch gives them the width left by the
    // buttons on the right.
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(12, 12, chips);
    // The order of this list is the order of the chips on screen. A status added here gets its
    // click handler and its place in m_chips from the same loop.
    for (const RequestProcessingStatus status : {RequestProcessingStatus::all, RequestProcessingStatus::waiting,
                                                 RequestProcessingStatus::accept, RequestProcessingStatus::cancel}) {
        auto* chip = new QPushButton(RequestProcessingStatusEx::title(status), chips);
        chip->setObjectName(QStringLiteral("o2oFilter_") + requestProcessingStatusName(status));
        chip->setFixedHeight(kChipHeight);
        chip->setCursor(Qt::PointingHandCursor);
        // The status is captured by value, as the loop variable is gone by the time of a click.
        connect(chip, &QPushButton::clicked, this, [this, status] { m_notifier->changeFilterStatus(status); });
        flow->addWidget(chip);
        // Keeps the button together with its status, so follow() can tell which chip to mark. The
        // chip has no style of its own until follow() runs.
        m_chips.append({status, chip});
    }
    row->addWidget(chips, 1, Qt::AlignVCenter);
    row->addSpacing(20);

    m_sort->setObjectName(QStringLiteral("o2oSortToggle"));
    m_sort->setCursor(Qt::PointingHandCursor);
    m_sort->setMinimumHeight(kChipHeight);
    m_sort->setIconSize(QSize(kToggleIcon, kToggleIcon));
    m_sort->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: black; %1 }")
                              .arg(styleConfig().textMedium.css()));
    connect(m_sort, &QPushButton::clicked, this, [this] { m_notifier->changeSortByOrderTime(); });
    row->addWidget(m_sort);
    row->addSpacing(12);
    // From the initialiser list on, the notifier is in m_notifier; the parameter has been moved
    // from and is empty here.
    row->addWidget(new BtnNotificationByOrderId(m_notifier, this));
    row->addSpacing(12);

    m_chat->setObjectName(QStringLiteral("o2oChatToggle"));
    m_chat->setCursor(Qt::PointingHandCursor);
    // The radius of 22 in the style below is half this size and makes the button a circle, so the
    // two change together.
    m_chat->setFixedSize(44, 44);
    m_chat->setIconSize(QSize(24, 24));
    m_chat->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid #E0E0E0; border-radius: 22px; }")
            .arg(CustomStyle::bgIconChatPopup.name()));
    connect(m_chat, &QToolButton::clicked, this, [this] { m_notifier->onChangeShowChat(); });
    row->addWidget(m_chat);

    // Covers what follow() reads: the filter for the chips, the sort direction and the chat flag
    // for the two toggles.
    m_follow = m_notifier->listen(
        [](const OrderToOnlineState& state) {
            return std::tuple(state.filterStatus, state.sortByOrderTime, state.showChat);
        },
        [this](const auto&) { follow(); });
    follow();
}

// Restyles all the chips, not just the new choice, so that the chip selected before loses its
// colour and tick in the same pass.
void OrderToOnlineHeaderRow::follow() {
    const OrderToOnlineState& state = m_notifier->state();
    for (const auto& [status, chip] : std::as_const(m_chips))
        styleChip(chip, status, status == state.filterStatus);
    const S& s = S::current();
    // The text and the icon name the order in force now, not the one a click would bring: true
    // gives the latest first with the descending icon.
    m_sort->setText(state.sortByOrderTime ? s.latest() : s.oldest());
    m_sort->setIcon(
        appIcon(state.sortByOrderTime ? AppIcon::sortDescending : AppIcon::sortAscending, Qt::black, kToggleIcon));
    m_chat->setIcon(appIcon(state.showChat ? AppIcon::markChatRead : AppIcon::forum, CustomStyle::secondColor, 24));
}

// The strip is a child of this widget, which adds a gap of 10 below it. Hiding the outer widget
// removes the gap along with the strip, so the layout around it closes up.
RefreshErrorBanner::RefreshErrorBanner(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("o2oRefreshError"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("o2oRefreshErrorStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#o2oRefreshErrorStrip { background: %1; }").arg(rgba(kRed, 0.9)));
    outer->addWidget(strip);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(20, 6, 12, 6);
    auto* text = new QLabel(QStringLiteral("Không thể làm mới danh sách yêu cầu tại bàn!"), strip);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(styleConfig().textSemiBold.withSize(15).font());
    text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(text, 1);
    auto* retry = new QToolButton(strip);
    retry->setObjectName(QStringLiteral("o2oRefreshErrorRetry"));
    retry->setIcon(appIcon(AppIcon::refresh, Qt::white, 28));
    retry->setIconSize(QSize(28, 28));
    retry->setFixedSize(44, 44);
    retry->setAutoRaise(true);
    retry->setCursor(Qt::PointingHandCursor);
    // A click leaves the banner as it is. It goes when the notifier clears showErrorRefreshO2O, so
    // it can stay up while init() is still running.
    connect(retry, &QToolButton::clicked, this, [this] { startDetached(m_notifier->init()); });
    row->addWidget(retry);
    // A pointer to the member serves as the selector here, so the callback receives the flag
    // itself and needn't read the state again.
    m_follow = m_notifier->listen(&OrderToOnlineState::showErrorRefreshO2O, [this](bool shown) { setVisible(shown); });
    // Sets the start from the current flag, so a banner built after a failed refresh shows at once
    // and one built without an error stays hidden.
    setVisible(m_notifier->state().showErrorRefreshO2O);
}
