/*
 * Draws one reservation as a card and, for sale bookings, an icon that swings to and fro. The
 * constructor builds the whole card from the values it is given and nothing refreshes them later,
 * so a changed reservation or selection needs a new card. Only the fold of the details, the
 * swinging icon and the tap stay live. Texts from the reservation pass through textLabel, which
 * shows them literally.
 */
#include "ui/pages/table_order/reservation_list/reservation_item.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QDate>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Time of one sweep from side to side; there and back takes 600 ms.
constexpr int kShakeMs = 300;
constexpr double kShakeAngle = 0.25;
constexpr int kReservationIconSize = 24;
constexpr int kLabelWidth = 200;
const QColor kBorderGrey = QColor(0xE0, 0xE0, 0xE0);
const QColor kAmber = QColor(0xFF, 0xC1, 0x07);

QLabel* textLabel(const QString& text, QWidget* parent, const QString& css = {}) {
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise detect rich text by itself and render markup typed into a name or a
    // note.
    label->setTextFormat(Qt::PlainText);
    if (!css.isEmpty())
        label->setStyleSheet(css);
    return label;
}

// The row has no parent until the caller adds it to a layout; its widgets belong to `parent` or to
// whoever made them.
QHBoxLayout* iconRow(AppIcon icon, const QColor& color, QWidget* content, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new IconLabel(icon, color, kReservationIconSize, parent));
    row->addWidget(content, 1, Qt::AlignLeft);
    return row;
}

QString yesNo(bool value) {
    return value ? S::current().yes() : S::current().no();
}

// Turns year-month-day into day/month/year. Text that does not parse in exactly that form, the
// empty string included, is shown as it came.
QString dayText(const QString& date) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : date;
}

} // namespace

ShakeRotateIcon::ShakeRotateIcon(const QColor& color, QWidget* parent)
    : QWidget(parent), m_color(color), m_animation(new QVariantAnimation(this)) {
    // The 8 extra pixels leave room for the turned corners: a 24 pixel square at 0.25 radians
    // needs about 29.2 pixels each way, and the widget has 32.
    setFixedSize(kReservationIconSize + 8, kReservationIconSize + 8);
    m_animation->setDuration(kShakeMs);
    m_animation->setStartValue(-kShakeAngle);
    m_animation->setEndValue(kShakeAngle);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
    // Back and forth without end.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The direction is turned before the restart because a backward animation starts from its
        // end value. The icon goes on from the angle it stopped at instead of jumping to the other
        // side.
        m_animation->setDirection(m_animation->direction() == QAbstractAnimation::Forward
                                      ? QAbstractAnimation::Backward
                                      : QAbstractAnimation::Forward);
        m_animation->start();
    });
    m_animation->start();
}

bool ShakeRotateIcon::isRunning() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void ShakeRotateIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre before the rotation, and the pixmap is then drawn from minus
    // half its size. In another order the icon would swing about a corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(qRadiansToDegrees(m_angle));
    painter.drawPixmap(-kReservationIconSize / 2, -kReservationIconSize / 2,
                       appIconPixmap(AppIcon::phoneAndroid, m_color, kReservationIconSize));
}

ReservationItem::ReservationItem(const ReservationModel& reservation, bool selected, bool assigned,
                                 std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("reservationItem"));
    setProperty("selected", selected);
    setProperty("assigned", assigned);
    setCursor(Qt::PointingHandCursor);
    // The selector uses the object name set above, so the border stays on the card and does not
    // spread to the labels inside. Renaming the object drops the style.
    setStyleSheet(QStringLiteral("#reservationItem { background: white; border-radius: 8px; border: %1px solid %2; }")
                      .arg(selected ? 2 : 1)
                      .arg((selected ? CustomStyle::mainColor : kBorderGrey).name()));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 30));
    setGraphicsEffect(shadow);

    const StyleConfig& style = styleConfig();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    // A missing customer and a customer without a name both give an empty label, so the head row
    // keeps its layout.
    const QString name = reservation.customer ? reservation.customer->name.value_or(QString()) : QString();
    auto* head = new QHBoxLayout;
    auto* nameLabel = textLabel(name, this, QStringLiteral("color: %1;").arg(CustomStyle::mainColor.name()));
    nameLabel->setObjectName(QStringLiteral("reservationItemName"));
    nameLabel->setFont(style.textSemiBold.withSize(ScreenUtil::sp(14)).font());
    head->addWidget(nameLabel, 1);
    head->addWidget(new IconLabel(AppIcon::person, Qt::black, kReservationIconSize, this));
    head->addWidget(textLabel(QString::number(reservation.guest), this));
    column->addLayout(head);

    auto* phone = textLabel(reservation.customer ? reservation.customer->phoneNumber : QString(), this);
    phone->setObjectName(QStringLiteral("reservationItemPhone"));
    phone->setMaximumWidth(kLabelWidth);
    column->addLayout(iconRow(AppIcon::phoneAndroid, Qt::black, phone, this));
    auto* time = textLabel(reservation.startTime + QStringLiteral(" - ") + reservation.endTime, this);
    time->setObjectName(QStringLiteral("reservationItemTime"));
    column->addLayout(iconRow(AppIcon::schedule, Qt::black, time, this));
    // The row is left out when the table text is absent or blank. Text that is not blank implies a
    // value, so the optional can be dereferenced inside.
    if (!reservation.table.value_or(QString()).trimmed().isEmpty()) {
        auto* tables = textLabel(*reservation.table, this);
        tables->setObjectName(QStringLiteral("reservationItemTables"));
        tables->setWordWrap(true);
        column->addLayout(iconRow(AppIcon::home, Qt::black, tables, this));
    }

    const ReservationStatus status = reservation.getReservationStatus();
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    // This one status gets the moving icon in a fixed red. The others get a still icon in the
    // colour of their status, and the text below takes the status colour in both cases.
    if (status == ReservationStatus::saleBooking) {
        auto* shake = new ShakeRotateIcon(CustomStyle::redColor, this);
        shake->setObjectName(QStringLiteral("reservationItemShake"));
        statusRow->addWidget(shake);
    } else {
        statusRow->addWidget(
            new IconLabel(AppIcon::verifiedUser, ReservationStatusEx::color(status), kReservationIconSize, this));
    }
    auto* statusText = textLabel(ReservationStatusEx::title(status), this,
                                 QStringLiteral("color: %1;").arg(ReservationStatusEx::color(status).name()));
    statusText->setObjectName(QStringLiteral("reservationItemStatus"));
    statusText->setWordWrap(true);
    statusRow->addWidget(statusText, 1);
    // Independent of `selected`: a card can be the order's own reservation, the current choice,
    // both or neither.
    if (assigned) {
        auto* mark = new IconLabel(AppIcon::tag, kAmber, kReservationIconSize, this);
        mark->setObjectName(QStringLiteral("reservationItemAssigned"));
        mark->setToolTip(S::current().assigned_reservation());
        statusRow->addWidget(mark);
    }
    column->addLayout(statusRow);

    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("reservationItemMore"));
    more->setText(S::current().see_other_info());
    more->setCheckable(true);
    more->setAutoRaise(true);
    more->setToolButtonStyle(Qt::ToolButtonTextOnly);
    column->addWidget(more);
    auto* details = new QWidget(this);
    details->setObjectName(QStringLiteral("reservationItemDetails"));
    auto* rows = new QVBoxLayout(details);
    rows->setContentsMargins(0, 0, 0, 0);
    // Absent amounts are shown as numbers, 1 for adults and 0 for children, so a reader cannot
    // tell them from amounts that were entered.
    const QList<std::pair<QString, QString>> lines{
        {S::current().reservation_date(), dayText(reservation.reservationDate)},
        {S::current().bOD(), yesNo(reservation.hasBirthday)},
        {S::current().has_elderly(), yesNo(reservation.isElderly)},
        {S::current().adult_amount(), QString::number(reservation.amountAdult.value_or(1))},
        {S::current().children_amount(), QString::number(reservation.amountChildren.value_or(0))},
        {S::current().reservation_note(), reservation.note},
        {S::current().reservation_order_info(), reservation.infoOrder}};
    for (const auto& [label, value] : lines) {
        auto* row = new QHBoxLayout;
        auto* key = textLabel(label, details);
        key->setFixedWidth(kLabelWidth);
        row->addWidget(key);
        auto* text = textLabel(value, details, QStringLiteral("font-family: monospace;"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        rows->addLayout(row);
    }
    // Hidden to match the unchecked button. From then on `toggled` passes its bool straight to
    // setVisible, which keeps the two in step.
    details->setVisible(false);
    column->addWidget(details);
    connect(more, &QToolButton::toggled, details, &QWidget::setVisible);
}

// A press that is dragged off the card and released outside does not count, and an empty callback
// is skipped. The details button takes its own clicks, so unfolding does not select. The base
// class is called after the callback, so the callback must not destroy the card before it returns.
void ReservationItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}
