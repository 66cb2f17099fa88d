/*
 * Draws the small parts of a request row: tick box, tap row, action button, status and age chips,
 * and the notes line. Taps leave through the callbacks given to the constructors; these widgets
 * report a tap and do not change what they show because of it. The two kinds of chip share one
 * minimum width, the same margins and the status colours, so they line up in a list. The age chip
 * also has its own timer, which reads the clock again and restyles the chip on each tick.
 */
#include "ui/pages/order_to_online/request_status_widgets.h"

#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/style.h"
#include "ui/kit/text_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include <chrono>

namespace {

constexpr int kChipIcon = 20;
const QColor kStatusGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kStatusDarkGrey = QColor::fromRgba(0xFF616161);
const QColor kStatusLightGrey = QColor::fromRgba(0xFFEEEEEE);
const QColor kStatusGreen = QColor::fromRgba(0xFF2E7D32);

// The opacity replaces the colour's own alpha instead of scaling it. The colour comes by value, so
// the shared constants stay unchanged.
QColor statusFaded(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

// A rounded chip of the request rows: an icon and a bold or medium label in one colour on a background.
QWidget* chip(QWidget* chipWidget, AppIcon icon, const QColor& color, const QColor& background, QLabel* label) {
    // Without this attribute a QWidget subclass does not paint the background that its style sheet
    // gives it.
    chipWidget->setAttribute(Qt::WA_StyledBackground);
    chipWidget->setMinimumWidth(requestChipMinimumWidth());
    // The selector uses the object name, so the caller must set that name before calling chip();
    // it also keeps the background off the child widgets. HexArgb keeps the alpha: green at 0.2
    // becomes #332e7d32, where 33 is 51 of 255.
    chipWidget->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                                  .arg(chipWidget->objectName(), background.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chipWidget);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);
    // Equal stretches at both ends keep the icon and label centred when the minimum width is more
    // than they need.
    row->addStretch(1);
    row->addWidget(new IconLabel(icon, color, kChipIcon, chipWidget));
    // The label arrives without a parent; from here the chip owns it.
    label->setParent(chipWidget);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    row->addWidget(label);
    row->addStretch(1);
    return chipWidget;
}

} // namespace

CustomCheckbox::CustomCheckbox(std::function<void()> onTap, bool checked, QWidget* parent)
    : QAbstractButton(parent), m_checked(checked) {
    setObjectName(QStringLiteral("customCheckbox"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // The click leaves m_checked as it was, so a new state needs a new widget. The action must not
    // be empty, as calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void CustomCheckbox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box fills the left 24 pixels of the 36 wide widget; the other 12 stay blank but still
    // take clicks.
    const QRectF box(0.5, 0.5, 23, 23);
    if (m_checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CustomStyle::redColor);
        painter.drawRoundedRect(box, 4, 4);
        painter.drawPixmap(2, 2, appIconPixmap(AppIcon::check, Qt::white, 20));
    } else {
        painter.setPen(QPen(kStatusGrey, 1.5));
        painter.setBrush(Qt::white);
        // The outline is centred on the rectangle's edge, so the box shrinks to run from 1 to 23.
        // With the 1.5 pen it then covers 0.25 to 23.75 and is not clipped.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void TapArea::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget receive the release too. Without an action, or for
    // another button, the base class lets the press go on to the parent.
    if (m_onTap && event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

// Null is ignored. Once the parent is removed, the old parent no longer finds the widget among its
// children or deletes it; the deferred delete does that.
void discardWidget(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs before the action, because the action may discard this widget and
    // nothing here should touch it afterwards.
    QWidget::mouseReleaseEvent(event);
    // The release arrives even when the pointer has left the widget, so the position check lets
    // the user slide off to cancel a tap.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

CustomButtonAction::CustomButtonAction(const QString& text, std::function<void()> onTap, QColor background,
                                       QColor textColor, QWidget* parent)
    : QAbstractButton(parent), m_background(std::move(background)), m_textColor(std::move(textColor)) {
    setText(text);
    setFont(styleConfig().textMedium.font());
    setCursor(Qt::PointingHandCursor);
    // The button can be reached with the Tab key, but a click does not take the focus from another
    // field.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QSize CustomButtonAction::sizeHint() const {
    // A text 40 wide gives 88 and is raised to 96, while one 100 wide gives 148. A font 18 high
    // gives 42 and is raised to 44.
    const QFontMetrics metrics(font());
    // Wide and tall enough for a finger.
    return {std::max(96, metrics.horizontalAdvance(text()) + 48), std::max(44, metrics.height() + 24)};
}

void CustomButtonAction::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // While pressed, the background has twice its alpha, capped at 1 to stay in the valid range:
    // 0.1 becomes 0.2 and 0.6 becomes 1.
    painter.setBrush(isDown() ? statusFaded(m_background, std::min(1.0f, m_background.alphaF() * 2)) : m_background);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setPen(m_textColor);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

int requestChipMinimumWidth() {
    // The text width is rounded up so that no part of a pixel is lost: 95.2 gives 36 + 96 = 132.
    return 36 + int(std::ceil(TextMetrics::getTextSize(styleConfig().textMedium.withSize(12).font()).width()));
}

StatusRequestWidget::StatusRequestWidget(bool accepted, QWidget* parent) : QWidget(parent) {
    // The name must be set before chip() runs, since the chip's style sheet selects by it.
    setObjectName(accepted ? QStringLiteral("statusRequestAccepted") : QStringLiteral("statusRequestCanceled"));
    const S& s = S::current();
    auto* label = new QLabel(accepted ? s.accepted() : s.canceled());
    label->setFont(styleConfig().textBold.withSize(12).font());
    if (accepted)
        chip(this, AppIcon::checkCircle, kStatusGreen, statusFaded(kStatusGreen, 0.2), label);
    else
        chip(this, AppIcon::cancelCircle, kStatusDarkGrey, kStatusLightGrey, label);
}

QWidget* statusRequestOrderWidget(RequestProcessingStatus status, QWidget* parent) {
    switch (status) {
    case RequestProcessingStatus::accept:
        return new StatusRequestWidget(true, parent);
    case RequestProcessingStatus::cancel:
        return new StatusRequestWidget(false, parent);
    case RequestProcessingStatus::all:
    case RequestProcessingStatus::waiting:
        break;
    }
    // Callers must expect null for these two statuses. Leaving out a default case lets the
    // compiler warn when a new status is added.
    return nullptr;
}

RequestTimeWidget::RequestTimeWidget(DateTime time, RequestProcessingStatus status, std::shared_ptr<Clock> clock,
                                     QWidget* parent)
    : QWidget(parent), m_time(std::move(time)), m_status(status), m_clock(std::move(clock)),
      m_icon(new IconLabel(AppIcon::hourglass, kStatusGreen, kChipIcon)), m_text(new QLabel) {
    setObjectName(QStringLiteral("requestTimeWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(requestChipMinimumWidth());
    setToolTip(DateTimeUtils::formatToString(QStringLiteral("HH:mm:ss dd/MM/yyyy"), m_time));
    m_text->setObjectName(QStringLiteral("requestTimeText"));
    m_text->setFont(styleConfig().textMedium.withSize(12).font());
    m_text->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);
    row->addStretch(1);
    m_icon->setParent(this);
    row->addWidget(m_icon);
    m_text->setParent(this);
    row->addWidget(m_text);
    row->addStretch(1);
    m_timer.setInterval(std::chrono::seconds(1));
    connect(&m_timer, &QTimer::timeout, this, &RequestTimeWidget::tick);
    m_timer.start();
    // The first tick runs at once, after the icon and label exist; otherwise the chip would stay
    // without a text for its first second.
    tick();
}

QString RequestTimeWidget::ageText() const {
    return m_text->text();
}

void RequestTimeWidget::tick() {
    const DateTime now = m_clock->now();
    // The division drops the fraction, so 899.9 seconds counts as 899 and is not yet late; 900 is
    // late.
    const qint64 age = m_time.microsecondsTo(now) / 1'000'000;
    m_late = age >= kLateSeconds;
    m_text->setText(DateTimeUtils::calcElapsedTime(m_time.toLocal(), now));
    QColor color = kStatusDarkGrey;
    AppIcon icon = AppIcon::schedule;
    // Lateness changes the look of waiting requests alone, but m_late and the "late" property
    // follow the age for any status.
    if (m_status == RequestProcessingStatus::waiting) {
        color = m_late ? CustomStyle::redColor : kStatusGreen;
        icon = m_late ? AppIcon::alarm : AppIcon::hourglass;
    }
    m_icon->setIcon(icon, color);
    m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    setProperty("late", m_late);
    setStyleSheet(QStringLiteral("#requestTimeWidget { background: %1; border-radius: 8px; }")
                      .arg(statusFaded(color, 0.2).name(QColor::HexArgb)));
}

ReasonCancelItemWidget::ReasonCancelItemWidget(const QString& notes, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reasonCancelItem"));
    const QString trimmed = notes.trimmed();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (trimmed.isEmpty()) {
        // An explicit hide stays in force when the parent is shown, so blank notes take no room in
        // the row's layout.
        hide();
        return;
    }
    row->addWidget(new IconLabel(AppIcon::comment, kStatusGrey, 20, this));
    auto* text = new QLabel(trimmed, this);
    text->setObjectName(QStringLiteral("reasonCancelText"));
    // Plain text makes any markup inside the notes appear as it was typed.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(styleConfig().textBold.font());
    text->setStyleSheet(QStringLiteral("color: %1;").arg(kStatusDarkGrey.name()));
    row->addWidget(text, 1);
}
