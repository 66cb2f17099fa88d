/*
 * Draws a button by hand and sorts mouse presses into taps and long presses. sizeHint() and
 * paintEvent() work from the same padding, gap, icon size and font, so a change to how one adds
 * them up must be made in the other. A press starts a timer when a long-press action is set; if it
 * runs out while the button is down, the release is swallowed and no click follows. Otherwise the
 * base class emits clicked, which runs the tap action.
 */
#include "ui/kit/filled_button.h"

#include "ui/kit/translated.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconGap = 8;

} // namespace

FilledButton::FilledButton(QWidget* parent)
    : QAbstractButton(parent), m_background([] { return CustomStyle::mainColor; }),
      m_foreground([] { return QColor(Qt::white); }), m_textStyle(styleConfig().textRegular) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint when the pointer enters or leaves; paintEvent() reads underMouse() for the
    // highlight.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_longPressTimer.setSingleShot(true);
    m_longPressTimer.setInterval(kLongPressMs);
    connect(&m_longPressTimer, &QTimer::timeout, this, [this] {
        // Dragging off the button lifts it, so a press held outside it when the time runs out does
        // nothing.
        if (!m_onLongPress || !isDown())
            return;
        // Set before the action runs, so a release that arrives while the action is still running
        // is swallowed too.
        m_longPressFired = true;
        m_onLongPress();
        Q_EMIT longPressed();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
    bindTexts(this, [this] { applyLabel(); });
    connect(CustomStyle::notifier(), &CustomStyleNotifier::styleChanged, this, qOverload<>(&QWidget::update));
}

void FilledButton::setLabel(std::optional<QString> label) {
    m_label = std::move(label);
    applyLabel();
}

void FilledButton::setDefaultLabel(std::function<QString()> label) {
    m_defaultLabel = std::move(label);
    applyLabel();
}

void FilledButton::applyLabel() {
    // A set label wins even when it is an empty string; only an unset one falls back to the
    // default.
    const QString text = m_label ? *m_label : (m_defaultLabel ? m_defaultLabel() : QString());
    if (text != this->text()) {
        setText(text);
        updateGeometry();
    }
}

void FilledButton::setBackground(std::function<QColor()> color) {
    m_background = std::move(color);
    update();
}

void FilledButton::setForeground(std::function<QColor()> color) {
    m_foreground = std::move(color);
    update();
}

void FilledButton::setIconKind(std::optional<AppIcon> icon, int size) {
    m_iconKind = icon;
    m_iconSize = size;
    updateGeometry();
    update();
}

void FilledButton::setPadding(const QMargins& padding) {
    m_padding = padding;
    updateGeometry();
}

void FilledButton::setMinimumButtonWidth(int width) {
    m_minimumWidth = width;
    updateGeometry();
}

void FilledButton::setTextStyle(const TextStyle& style) {
    m_textStyle = style;
    updateGeometry();
    update();
}

void FilledButton::setCornerRadius(double radius) {
    m_radius = radius;
    update();
}

void FilledButton::setRound(bool round) {
    m_round = round;
    update();
}

QSize FilledButton::sizeHint() const {
    const QFontMetrics metrics(m_textStyle.font(font()));
    int contentWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    int contentHeight = text().isEmpty() ? 0 : std::max(metrics.height(), 20);
    if (m_iconKind) {
        contentWidth += m_iconSize + (text().isEmpty() ? 0 : kIconGap);
        contentHeight = std::max(contentHeight, m_iconSize);
    }
    const int width = contentWidth + m_padding.left() + m_padding.right();
    const int height = contentHeight + m_padding.top() + m_padding.bottom();
    // A round button takes its longer side for both and ignores the minimum width.
    if (m_round)
        return {std::max(width, height), std::max(width, height)};
    return {std::max(width, m_minimumWidth), height};
}

void FilledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (m_round)
        shape.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    else
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, background());
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, 40));
    else if (underMouse())
        painter.fillPath(shape, QColor(255, 255, 255, 30));

    const QColor color = foreground();
    if (m_focusOutlined && hasFocus()) {
        const double inset = 1.5;
        QPainterPath outline;
        const QRectF inner = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        if (m_round)
            outline.addEllipse(inner);
        else
            outline.addRoundedRect(inner, std::max(0.0, m_radius - inset), std::max(0.0, m_radius - inset));
        painter.strokePath(outline, QPen(color, 2));
    }
    const QFont labelFont = m_textStyle.font(font());
    const QFontMetrics metrics(labelFont);
    const QRect inner = rect().marginsRemoved(m_padding);
    const int iconWidth = m_iconKind ? m_iconSize + (text().isEmpty() ? 0 : kIconGap) : 0;
    const int room = std::max(0, inner.width() - iconWidth);
    const int fullWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const QString label = fullWidth <= room ? text() : metrics.elidedText(text(), Qt::ElideRight, room);
    const int textWidth = std::min(fullWidth, room);
    // QRect::center() rounds down, hence the + 1. In a button 100 wide with padding 12 and a
    // 20-pixel icon, room is 76 - 28 = 48; a 60-pixel text is elided to 48, and the block of 76
    // starts at 50 - 38 = 12, just inside the padding.
    int x = rect().center().x() + 1 - (textWidth + iconWidth) / 2;
    if (m_iconKind) {
        const int y = rect().center().y() - m_iconSize / 2 + 1;
        painter.drawPixmap(x, y, appIconPixmap(*m_iconKind, color, m_iconSize));
        x += iconWidth;
    }
    if (!label.isEmpty()) {
        painter.setFont(labelFont);
        painter.setPen(color);
        // drawText() clips to its rectangle, so four spare pixels leave room for glyphs that reach
        // past the measured width.
        painter.drawText(QRect(x, rect().top(), textWidth + 4, rect().height()), Qt::AlignVCenter | Qt::AlignLeft,
                         label);
    }
}

void FilledButton::mousePressEvent(QMouseEvent* event) {
    // Clears a mark left by a long press whose release never came; it would swallow this tap.
    m_longPressFired = false;
    QAbstractButton::mousePressEvent(event);
    if (isDown() && m_onLongPress)
        m_longPressTimer.start();
}

void FilledButton::mouseReleaseEvent(QMouseEvent* event) {
    m_longPressTimer.stop();
    if (m_longPressFired) {
        m_longPressFired = false;
        // The base class is skipped so that clicked is not emitted, which means the button has to
        // be lifted here.
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void FilledButton::focusInEvent(QFocusEvent* event) {
    // Focus that returns for another reason, such as the window being activated, draws no outline.
    m_focusOutlined = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void FilledButton::focusOutEvent(QFocusEvent* event) {
    m_focusOutlined = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

bool FilledButton::hitButton(const QPoint& pos) const {
    if (!m_round)
        return rect().contains(pos);
    const QPointF centre = QRectF(rect()).center();
    const QPointF delta = pos - centre;
    const double radius = std::min(width(), height()) / 2.0;
    // Leaves out the corners: at 44 by 44 the point (3, 3) gives 19² + 19² = 722, more than 22² =
    // 484, so it misses.
    return delta.x() * delta.x() + delta.y() * delta.y() <= radius * radius;
}
