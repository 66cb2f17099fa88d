/*
 * Lets one button serve both as a tap target and as a thing to drag. A press records where it
 * began; moves turn it into a drag once they pass the platform's drag distance; the release either
 * goes to the base class as a click or snaps the bubble to a side. Each move made here passes
 * through clampedToParent(). chatPopupPosition() is a free function that depends only on its
 * arguments.
 */
#include "ui/pages/home/chat_bubble.h"

#include "ui/kit/app_icons.h"
#include "ui/kit/style.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kIconSize = 40;
constexpr int kPopupGap = 5;
constexpr int kPopupTopMargin = 10;

} // namespace

ChatBubble::ChatBubble(std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("homeChatBubble"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
}

void ChatBubble::keepInside() {
    move(clampedToParent(pos()));
}

void ChatBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(CustomStyle::bgTitleChatPopup));
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    const QRect icon((width() - kIconSize) / 2, (height() - kIconSize) / 2, kIconSize, kIconSize);
    painter.drawPixmap(icon, appIconPixmap(AppIcon::chat, CustomStyle::bgIconChatPopup, kIconSize));
}

void ChatBubble::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractButton::mousePressEvent(event);
    // The offset within the bubble keeps the grabbed point under the pointer; the global point
    // measures how far the pointer has gone.
    m_pressOffset = event->position().toPoint();
    m_pressGlobal = event->globalPosition().toPoint();
    m_dragging = false;
    QAbstractButton::mousePressEvent(event);
}

void ChatBubble::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !parentWidget())
        return;
    const QPoint global = event->globalPosition().toPoint();
    // The distance is the sum of both axes: with a threshold of 10, a move by (4, 5) is 9 and
    // still counts as a tap.
    if (!m_dragging && (global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    setDown(false);
    // With the pointer at (200, 150) in the parent and a press offset of (30, 20), the top left
    // goes to (170, 130).
    move(clampedToParent(parentWidget()->mapFromGlobal(global) - m_pressOffset));
}

void ChatBubble::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || !parentWidget())
        return QAbstractButton::mouseReleaseEvent(event);
    // The base class does not get the release that ends a drag, so no click follows and the tap
    // action does not run.
    m_dragging = false;
    m_placedByUser = true;
    setDown(false);
    // The bubble's middle decides: in a parent 1000 wide, a bubble dropped at x 470 has its middle
    // at 509 and settles at x 920.
    const bool rightHalf = geometry().center().x() >= parentWidget()->width() / 2;
    move(clampedToParent({rightHalf ? parentWidget()->width() - width() : 0, y()}));
    Q_EMIT placed();
}

QPoint ChatBubble::clampedToParent(QPoint topLeft) const {
    if (!parentWidget())
        return topLeft;
    // The limit stays at 0 in a parent smaller than the bubble, since std::clamp needs its lower
    // bound not to exceed the upper.
    const int maxX = std::max(0, parentWidget()->width() - width());
    const int maxY = std::max(0, parentWidget()->height() - height());
    return {std::clamp(topLeft.x(), 0, maxX), std::clamp(topLeft.y(), 0, maxY)};
}

// For a bubble of 80 at (920, 700) on a 1000 x 800 screen, 740 + 600 runs past the bottom, so top
// is 700 - 600 = 100; left is 920 - 600 - 5 = 315. At y 300 the top would be -300 and becomes 10.
QPoint chatPopupPosition(const QRect& bubble, const QSize& screen) {
    const int popupWidth = kChatPopupSize.width();
    const int popupHeight = kChatPopupSize.height();
    int top = bubble.y() + bubble.height() / 2;
    if (top + popupHeight > screen.height())
        top = bubble.y() - popupHeight;
    if (top < 0)
        top = kPopupTopMargin;
    const bool rightHalf = bubble.x() + bubble.width() / 2.0 + kPopupGap >= screen.width() / 2.0;
    const int left = rightHalf ? bubble.x() - popupWidth - kPopupGap : bubble.x() + bubble.width() + kPopupGap;
    return {left, top};
}
