#include "ui/pages/menu/menu_tool_button.h"

#include "ui/kit/style.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int kSize = 46;
constexpr int kIconSize = 26;

} // namespace

MenuToolButton::MenuToolButton(AppIcon icon, const QString& tooltip, const QString& objectName, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(objectName);
    setToolTip(tooltip);
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 10px; }"
                                 "QToolButton:pressed { background: %2; }")
                      .arg(CustomStyle::bgButtonSquare.name(), CustomStyle::bgButtonSquare.darker(115).name()));
    setAppIcon(icon, Qt::white);
}

void MenuToolButton::setAppIcon(AppIcon icon, const QColor& color) {
    setIcon(appIcon(icon, color, kIconSize));
}

void MenuToolButton::setBadge(const QString& text) {
    if (text == m_badge)
        return;
    m_badge = text;
    update();
}

void MenuToolButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (m_badge.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = styleConfig().textBold.withSize(10).font();
    painter.setFont(font);
    const double width = std::max(18.0, QFontMetricsF(font).horizontalAdvance(m_badge) + 8);
    const QRectF badge(this->width() - width, 0, width, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomStyle::redColor);
    painter.drawRoundedRect(badge, 9, 9);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, m_badge);
}
