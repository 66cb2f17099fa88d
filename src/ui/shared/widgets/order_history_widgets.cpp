/*
 * Presents what was ordered and cancelled, either as a list of turns or as the history of a single
 * dish. The turn list is built once from the data it is given, newest turn first. The dish history
 * follows the checkout provider: each change leads to a fresh read, which picks loading, error,
 * empty or lines, and a pure function filters the lines out of the turns. A switch lets the owner
 * move between views; it reports clicks and leaves the change itself to the owner. Cards, labels
 * and kitchen status colours come from shared local helpers.
 */
#include "ui/shared/widgets/order_history_widgets.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/style.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/translated.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kCancelTint = QColor::fromRgba(0xFFFFEBEE);
const QColor kTurnTint = QColor::fromRgba(0xFFECEFF1);
const QColor kHistoryBorder = QColor::fromRgba(0xFFE0E0E0);
const QColor kMuted = QColor::fromRgba(0xFF757575);

// Plain text format shows notes typed with markup characters literally. `css` is followed directly
// by another declaration, so it must end with a semicolon. The transparent background lets the
// tint of the card's head show through.
QLabel* label(const QString& text, const QString& css, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setWordWrap(true);
    result->setTextFormat(Qt::PlainText);
    result->setStyleSheet(QStringLiteral("QLabel { %1 background: transparent; }").arg(css));
    return result;
}

QString timeText(const DateTime& moment) {
    return appConfig().dateTimeFormatFull.format(moment);
}

// Groups the status codes that kitchenStatusText names: 1 is blue, 2 and 3 orange, 4 to 6 green,
// anything else grey. Cancellation is tested first and wins over the status. A new code needs a
// case in both functions.
QColor statusColor(const ProductHistory& line) {
    if (line.cancel)
        return CustomStyle::redColor;
    switch (line.status) {
    case 1:
        return QColor::fromRgba(0xFF1E88E5);
    case 2:
    case 3:
        return QColor::fromRgba(0xFFFB8C00);
    case 4:
    case 5:
    case 6:
        return QColor::fromRgba(0xFF43A047);
    default:
        return kMuted;
    }
}

// A rounded white card with a light border.
QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("historyCard"));
    frame->setStyleSheet(
        QStringLiteral("#historyCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(kHistoryBorder.name()));
    return frame;
}

// One turn as a card: a tinted head with title, notes and time, then a row per dish. The kitchen
// badge is added only when `useKds` is set.
QWidget* turnCard(const OrderHistory& turn, bool useKds, QWidget* parent) {
    const StyleConfig& style = styleConfig();
    // A single cancelled line is enough to mark the whole turn, which changes the tint, the icon
    // colour and the title.
    const bool hasCancel =
        std::any_of(turn.products.begin(), turn.products.end(), [](const ProductHistory& line) { return line.cancel; });
    QFrame* frame = card(parent);
    frame->setProperty("turn", turn.timesOrder);
    frame->setProperty("hasCancel", hasCancel);
    auto* column = new QVBoxLayout(frame);
    // The margin of 1 keeps the head off the card's border. The head's corner radius follows from
    // it: 12 - 1 = 11, so both curves run parallel.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* head = new QFrame(frame);
    head->setObjectName(QStringLiteral("turnHead"));
    head->setStyleSheet(QStringLiteral("#turnHead { background: %1; border-top-left-radius: 11px; "
                                       "border-top-right-radius: 11px; }")
                            .arg((hasCancel ? kCancelTint : kTurnTint).name()));
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 10, 14, 10);
    headRow->setSpacing(10);
    headRow->addWidget(
        new IconLabel(AppIcon::tag, hasCancel ? CustomStyle::redColor : QColor::fromRgba(0xFF607D8B), 20, head), 0,
        Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QString title = S::current().turn() + QLatin1Char(' ') + QString::number(turn.timesOrder) + QLatin1Char(' ');
    if (hasCancel)
        title += QStringLiteral(" - ") + S::current().cancelDish();
    auto* titleLabel = label(title, style.textBold.css(), head);
    titleLabel->setObjectName(QStringLiteral("turnTitle"));
    titles->addWidget(titleLabel);
    // Empty notes get no label, as it would still take up a line and its spacing.
    if (!turn.notes.isEmpty())
        titles->addWidget(label(turn.notes, style.textRegular.withColor(kMuted).css(), head));
    headRow->addLayout(titles, 1);
    auto* time = label(timeText(turn.createdAt), style.textRegular.withColor(kMuted).css(), head);
    time->setWordWrap(false);
    headRow->addWidget(time, 0, Qt::AlignTop);
    column->addWidget(head);

    for (const ProductHistory& line : turn.products) {
        auto* row = new QWidget(frame);
        row->setObjectName(QStringLiteral("historyLine"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 10, 16, 10);
        rowLayout->setSpacing(12);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(label(line.getNameView(), style.textMedium.css(), row));
        if (!line.notes.isEmpty())
            names->addWidget(label(line.notes, style.textRegular.withColor(kMuted).css(), row));
        rowLayout->addLayout(names, 1);
        // The quantity is printed with its sign here, unlike in historyLineCard, which drops it.
        auto* quantity = label(S::current().quantityCut() + QStringLiteral(": ") + QString::number(line.quantity),
                               style.textSemiBold.css(), row);
        quantity->setObjectName(QStringLiteral("historyQuantity"));
        quantity->setWordWrap(false);
        rowLayout->addWidget(quantity);
        if (useKds) {
            const QColor color = statusColor(line);
            auto* status = new QLabel(kitchenStatusText(line), row);
            status->setObjectName(QStringLiteral("kitchenStatus"));
            status->setAlignment(Qt::AlignCenter);
            status->setMinimumWidth(104);
            // The badge background is the text colour at alpha 28 of 255, about 11 percent.
            // HexArgb writes the alpha first, so blue #1e88e5 becomes #1c1e88e5; the plain name
            // would lose the transparency.
            status->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: "
                                                 "4px 10px; %3 }")
                                      .arg(color.name())
                                      .arg(QColor(color.red(), color.green(), color.blue(), 28).name(QColor::HexArgb))
                                      .arg(style.textMedium.withSize(12).css()));
            rowLayout->addWidget(status, 0, Qt::AlignVCenter);
        }
        column->addWidget(row);
    }
    column->addSpacing(6);
    return frame;
}

// One entry of a single dish's history: turn number, what happened with how many, notes, and the
// time if known.
QWidget* historyLineCard(const ProductHistory& line, QWidget* parent) {
    const StyleConfig& style = styleConfig();
    QFrame* frame = card(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);
    auto* turn = label(QStringLiteral("#") + QString::number(line.timesOrder), style.textBold.css(), frame);
    turn->setWordWrap(false);
    row->addWidget(turn);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // A cancellation is told by its wording, so the sign is dropped: a quantity of -2 reads as 2.
    // An added dish keeps its quantity as it came.
    const QString title = line.cancel
                              ? S::current().cancelRequest() + QLatin1Char(' ') + QString::number(qAbs(line.quantity))
                              : S::current().callMore() + QLatin1Char(' ') + QString::number(line.quantity);
    auto* titleLabel =
        label(title, style.textSemiBold.withColor(line.cancel ? CustomStyle::redColor : Qt::black).css(), frame);
    titleLabel->setObjectName(QStringLiteral("productHistoryTitle"));
    titles->addWidget(titleLabel);
    if (!line.notes.isEmpty())
        titles->addWidget(label(line.notes, style.textRegular.withColor(kMuted).css(), frame));
    row->addLayout(titles, 1);
    // The time belongs to the turn and not to the line, so it is present once productHistoryOfItem
    // has copied it over.
    if (line.timeByOrderHistory) {
        auto* time = label(timeText(*line.timeByOrderHistory), style.textRegular.withColor(kMuted).css(), frame);
        time->setWordWrap(false);
        row->addWidget(time);
    }
    return frame;
}

} // namespace

// Cancelled lines read as cancelled whatever their status. Codes outside 1 to 6 fall to the
// default text, which goes with the grey of statusColor.
QString kitchenStatusText(const ProductHistory& line) {
    if (line.cancel)
        return S::current().cancel();
    switch (line.status) {
    case 1:
        return QStringLiteral("Mới gọi");
    case 2:
        return QStringLiteral("Trong bếp");
    case 3:
        return QStringLiteral("Đang nấu");
    case 4:
        return QStringLiteral("Đã nấu xong");
    case 5:
        return QStringLiteral("Đã kiểm đồ");
    case 6:
        return QStringLiteral("Đã mang lên");
    default:
        return QStringLiteral("Không xác định");
    }
}

ViewOrderHistoryWidget::ViewOrderHistoryWidget(QList<OrderHistory> turns, ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_turns(std::move(turns)) {
    setObjectName(QStringLiteral("viewOrderHistory"));
    // Turns 1, 3, 2 are shown as 3, 2, 1. The stable sort keeps turns with the same number in the
    // order they came.
    std::stable_sort(m_turns.begin(), m_turns.end(),
                     [](const OrderHistory& a, const OrderHistory& b) { return a.timesOrder > b.timesOrder; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without turns the empty notice is the whole content, and neither the setting nor the scroll
    // area is needed.
    if (m_turns.isEmpty()) {
        layout->addWidget(new EmptyWidget({.text = &S::no_data}, this));
        return;
    }
    // Read once and not listened to, so this widget keeps the answer it got at construction.
    const bool useKds = container.read(checkUseKDSProvider);
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("orderHistoryList"));
    // The body takes the width of the viewport, so long dish names and notes wrap instead of
    // making the list scroll sideways.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("orderHistoryBody"));
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    for (const OrderHistory& turn : std::as_const(m_turns))
        column->addWidget(turnCard(turn, useKds, body));
    // Takes the spare height, so that a few cards stay at the top and aren't stretched.
    column->addStretch(1);
    // The body is created without a parent; the scroll area becomes its owner here.
    area->setWidget(body);
    layout->addWidget(area);
}

ButtonSwitchViewProductSelectedWidget::ButtonSwitchViewProductSelectedWidget(ViewProductSelected view,
                                                                             std::function<void(bool)> onChanged,
                                                                             QWidget* parent)
    : QWidget(parent), m_switch(new SwitchButton(this)) {
    setObjectName(QStringLiteral("buttonSwitchViewProductSelected"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    auto* text = label(QString(), styleConfig().textMedium.css(), this);
    text->setObjectName(QStringLiteral("switchViewLabel"));
    bindTexts(text, [text] { text->setText(S::current().view_order_and_cancel_history()); });
    row->addWidget(text, 1);
    row->addWidget(m_switch);
    setView(view);
    // Listens to clicked and not toggled, so setting the state from code through setView doesn't
    // call the owner back. This prevents a loop when the owner answers a click by calling setView.
    connect(m_switch, &QAbstractButton::clicked, this, [onChanged = std::move(onChanged)](bool on) {
        if (onChanged)
            onChanged(on);
    });
}

void ButtonSwitchViewProductSelectedWidget::setView(ViewProductSelected view) {
    m_switch->setChecked(view == ViewProductSelected::orderHistory);
}

// Collects the lines of one dish over all turns as copies, leaving the given turns unchanged. A
// dish that appears twice in a turn gives two entries, and a dish that was never ordered gives an
// empty list.
QList<ProductHistory> productHistoryOfItem(const QList<OrderHistory>& turns, qint64 itemId) {
    QList<ProductHistory> lines;
    for (const OrderHistory& turn : turns) {
        for (const ProductHistory& line : turn.products) {
            if (line.itemId != itemId)
                continue;
            ProductHistory copy = line;
            // The line is taken out of its turn here, so the turn's time has to travel with it for
            // historyLineCard to show.
            copy.timeByOrderHistory = turn.createdAt;
            // For a cancelled line the turn's notes replace the line's own.
            if (copy.cancel)
                copy.notes = turn.notes;
            lines << copy;
        }
    }
    // Latest turn first, by the number stored in the line. Lines with equal numbers keep the order
    // in which they were collected.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ProductHistory& a, const ProductHistory& b) { return a.timesOrder > b.timesOrder; });
    return lines;
}

// The callback ignores the value it is given, because showValue reads the provider itself. The
// direct call at the end shows the present state without waiting for a change.
ProductHistoryWidget::ProductHistoryWidget(qint64 itemId, const FutureProvider<ProductCheckoutResponse>& checkout,
                                           ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_itemId(itemId), m_checkout(checkout), m_container(container), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("productHistory"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_subscription = m_container.listen(m_checkout, [this](const auto&) { showValue(); });
    showValue();
}

void ProductHistoryWidget::clear() {
    // The retry button of an error view rebuilds from inside its own click: views go once that is over.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so without hiding the old view would stay visible
            // over the new one until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// Replaces the whole content according to the provider's state, and `m_shown` records which kind
// of view the column holds. The order of the tests matters: loading and refreshing are settled
// before the old view is dropped, and the error before the value is used.
void ProductHistoryWidget::showValue() {
    const AsyncValue<ProductCheckoutResponse> value = m_container.read(m_checkout);
    // Only a first load, with no value yet, empties the column.
    if (value.isLoading() && !value.hasValue()) {
        clear();
        m_shown = Shown::nothing;
        return;
    }
    // Leaves the present view in place during a refresh, so the list doesn't vanish and come back.
    // The listener calls again when the state changes.
    if (value.isRefreshing())
        return;
    clear();
    // An error takes precedence over a value, so the code below reads the value only when there is
    // no error.
    if (value.hasError()) {
        m_shown = Shown::error;
        // Retry does no more than invalidate the provider; the view is replaced when the listener
        // calls showValue. The first argument leaves the wording to the default error text.
        m_column->addWidget(new ErrorLineWidget(
            std::nullopt, [this] { m_container.invalidate(m_checkout); }, this));
        return;
    }
    const QList<ProductHistory> lines = productHistoryOfItem(value.value().dataCheckout().orderHistory, m_itemId);
    // A response that loaded well but holds no line of this dish gets its own notice, distinct
    // from the blank column of a first load.
    if (lines.isEmpty()) {
        m_shown = Shown::empty;
        auto* none = label(S::current().no_data(), styleConfig().textRegular.withColor(kMuted).css(), this);
        none->setObjectName(QStringLiteral("productHistoryEmpty"));
        m_column->addWidget(none);
        return;
    }
    m_shown = Shown::lines;
    for (const ProductHistory& line : lines)
        m_column->addWidget(historyLineCard(line, this));
}
