/*
 * Draws one order request as a card, with a header, either the notes or a select-all row, and a
 * row for each dish. The card reads the notifier's state once, while it is built, and does not
 * listen to it. Taps go to the notifier, and the ticks change on screen when the owner builds new
 * cards from the new state. Whether the request is processed decides if its dishes can be ticked.
 * Two helper functions compare the ticked dishes with those of a request.
 */
#include "ui/pages/order_to_online/request_order_record.h"

#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/network_image.h"
#include "ui/kit/style.h"
#include "ui/pages/order_to_online/order_to_online_notifier.h"
#include "ui/pages/order_to_online/request_status_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPicture = 80;
const QColor kGrey = QColor::fromRgba(0xFF757575);
const QColor kRecordDivider = QColor::fromRgba(0xFFE0E0E0);

// Names and notes are typed by people, so they are shown as plain text. An empty name leaves the
// label without an object name.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(kRecordDivider.name()));
    return line;
}

// A set drops order and repeats, so the codes A, B, A become {A, B}.
QSet<QString> productCodes(const QList<RequestOrderItemModel>& items) {
    QSet<QString> codes;
    for (const RequestOrderItemModel& item : items)
        codes.insert(item.codeProduct);
    return codes;
}

} // namespace

// Compares the two sets of codes. With dishes A and B in the request, ticks on B and A give true
// and a tick on A alone gives false. Two empty lists also count as equal.
bool selectsAllOf(const QList<RequestOrderItemModel>& ticked, const RequestOrderModel& request) {
    return productCodes(ticked) == productCodes(request.listItem);
}

QList<RequestOrderItemModel> untickedOf(const QList<RequestOrderItemModel>& ticked, const RequestOrderModel& request) {
    QList<RequestOrderItemModel> left;
    for (const RequestOrderItemModel& item : request.listItem) {
        // Both the id and the product code have to match. If the request holds dishes 1, 2 and 3
        // and only 2 is ticked, the result is 1 and 3; with nothing ticked it is the whole list.
        const bool isTicked = std::any_of(ticked.begin(), ticked.end(), [&item](const RequestOrderItemModel& one) {
            return one.id == item.id && one.codeProduct == item.codeProduct;
        });
        if (!isTicked)
            left << item;
    }
    return left;
}

// Builds the row for one dish. A processed request gives the base class a null handler, so its
// rows do not react. The handler is copied into the base and not moved, because the tick box below
// needs it as well.
RequestOrderItem::RequestOrderItem(const RequestOrderModel& request, const RequestOrderItemModel& item, bool selected,
                                   std::function<void()> onTap, QWidget* parent)
    : TapArea(request.isProcessed() ? nullptr : onTap, parent), m_selected(selected) {
    setObjectName(QStringLiteral("requestOrderItem"));
    const StyleConfig& style = styleConfig();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row);
    // The tick box runs the same handler as the row, so a tap on either has the same effect.
    // Without a box, the gap keeps the picture indented.
    if (!request.isProcessed())
        row->addWidget(new CustomCheckbox(onTap, selected, this));
    else
        row->addSpacing(36);
    row->addWidget(new AppImageCacheNetworkWidget({.url = item.image,
                                                   .radius = BorderRadius::circular(20),
                                                   .width = kPicture,
                                                   .height = kPicture,
                                                   .fit = BoxFit::cover},
                                                  this));
    row->addSpacing(16);
    auto* details = new QVBoxLayout;
    details->setSpacing(6);
    details->addStretch(1);
    auto* name = plainLabel(item.name, style.textBold.font(), this, QStringLiteral("requestItemName"));
    name->setWordWrap(true);
    details->addWidget(name);
    const S& s = S::current();
    // This label is rich text because of the bold quantity, so the translated word is escaped
    // first. A quantity of 2 is shown as the word, a colon and a bold 2.
    auto* quantity =
        new QLabel(QStringLiteral("%1: <b>%2</b>").arg(s.quantityCut().toHtmlEscaped()).arg(item.quantity), this);
    quantity->setObjectName(QStringLiteral("requestItemQuantity"));
    quantity->setFont(style.textRegular.font());
    details->addWidget(quantity);
    // A note made only of spaces counts as empty and adds no label.
    if (!item.note.trimmed().isEmpty()) {
        auto* note = plainLabel(s.note() + QStringLiteral(": ") + item.note, style.textRegular.font(), this,
                                QStringLiteral("requestItemNote"));
        note->setWordWrap(true);
        details->addWidget(note);
    }
    details->addStretch(1);
    row->addLayout(details, 1);
    // The cashier's note goes into the outer column, below the picture and the details, and is
    // indented by 42 to set it off from the row above.
    if (!item.noteRestaurant.trimmed().isEmpty()) {
        auto* cashier = plainLabel(s.note_the_dish() + QStringLiteral(": ") + item.noteRestaurant.trimmed(),
                                   style.textMedium.font(), this, QStringLiteral("requestItemCashierNote"));
        cashier->setWordWrap(true);
        cashier->setContentsMargins(42, 0, 0, 0);
        column->addWidget(cashier);
    }
}

// The request is moved into m_request before the body runs, so the body and its helpers must read
// the member and not the emptied parameter.
RequestOrderRecord::RequestOrderRecord(RequestOrderModel request, std::shared_ptr<OrderToOnlinePageNotifier> notifier,
                                       QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("requestOrderRecord"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#requestOrderRecord { background: white; }"));
    const OrderToOnlineState& state = m_notifier->state();
    // The state holds the ticked dishes of one request, named by requestOrderId. Without this
    // test, a dish in another card with an equal id would be shown as ticked.
    const bool ticked = state.requestOrderId == m_request.id;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(8);
    column->addWidget(header());
    // A processed request shows its notes where a waiting one has the select-all row. With a
    // single dish that row is left out, as the dish's own tick box does the same job.
    if (m_request.isProcessed()) {
        auto* notes = new ReasonCancelItemWidget(m_request.notes, this);
        notes->setContentsMargins(62, 0, 20, 0);
        column->addWidget(notes);
    } else if (m_request.listItem.size() > 1) {
        column->addWidget(selectAllRow(selectsAllOf(state.orderItems, m_request)));
    }
    for (qsizetype i = 0; i < m_request.listItem.size(); ++i) {
        const RequestOrderItemModel& item = m_request.listItem[i];
        // The divider goes before each dish except the first, so three dishes get two dividers and
        // none hangs below the last.
        if (i > 0) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(56, 0, 0, 0);
            line->addWidget(divider(this));
            column->addLayout(line);
        }
        const bool selected =
            ticked && std::any_of(state.orderItems.begin(), state.orderItems.end(),
                                  [&item](const RequestOrderItemModel& chosen) { return chosen.id == item.id; });
        // The handler captures copies of the notifier, the request and the dish, not the card.
        // Selecting a dish can replace the card while the handler is running.
        column->addWidget(new RequestOrderItem(
            m_request, item, selected,
            [notifier = m_notifier, request = m_request, item] { notifier->onSelectRequestOrderItem(request, item); },
            this));
    }
}

QWidget* RequestOrderRecord::header() {
    const StyleConfig& style = styleConfig();
    const S& s = S::current();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 8, 0);
    row->setSpacing(0);
    auto* turn = new QLabel(s.turn() + QStringLiteral(" #") + QString::number(m_request.orderTimes), header);
    turn->setObjectName(QStringLiteral("requestTurn"));
    turn->setFont(style.textBold.withSize(15).font());
    row->addWidget(turn);
    row->addSpacing(12);
    const RequestProcessingStatus status = m_request.processingStatus();
    // The status widget can be null, in which case no chip is added.
    if (QWidget* chip = statusRequestOrderWidget(status, header))
        row->addWidget(chip);
    // The age is shown only while the request waits and only if its order time is known, since the
    // time is read through the optional.
    if (status == RequestProcessingStatus::waiting && m_request.timeOrder)
        row->addWidget(new RequestTimeWidget(*m_request.timeOrder, status, m_notifier->clock(), header));
    row->addSpacing(12);
    if (m_request.timeOrder) {
        row->addWidget(new IconLabel(AppIcon::schedule, kGrey, 18, header));
        row->addSpacing(4);
        // The time is converted to local time before formatting, so staff see the clock of the
        // device.
        auto* time = plainLabel(
            DateTimeUtils::formatToString(QStringLiteral("HH:mm dd-MM-yyyy"), m_request.timeOrder->toLocal()),
            style.textRegular.font(), header, QStringLiteral("requestTime"));
        row->addWidget(time);
        row->addSpacing(16);
    }
    row->addWidget(new IconLabel(AppIcon::person, kGrey, 18, header));
    row->addSpacing(4);
    auto* sender =
        plainLabel(m_request.userSender(), style.textRegular.font(), header, QStringLiteral("requestSender"));
    sender->setMinimumWidth(0);
    // With an ignored size hint and the stretch below, the sender takes whatever width is left,
    // and a long name cannot force the card wider.
    sender->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(sender, 1);
    return header;
}

// Builds the row that ticks or unticks all dishes. The handler asks for the opposite of the state
// drawn here: a checked row sends false, an unchecked one true. The value is fixed when the row is
// built, so the row relies on being rebuilt after each change of the ticks.
QWidget* RequestOrderRecord::selectAllRow(bool checked) {
    const auto toggle = [notifier = m_notifier, request = m_request, checked] {
        notifier->selectAll(request, !checked);
    };
    auto* line = new TapArea(toggle, this);
    line->setObjectName(QStringLiteral("requestSelectAll"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(0);
    // The box and the row around it share one handler, so the whole line can be tapped.
    row->addWidget(new CustomCheckbox(toggle, checked, line));
    auto* label = new QLabel(S::current().select_all(), line);
    label->setFont(styleConfig().textMedium.font());
    row->addWidget(label);
    row->addStretch(1);
    return line;
}
