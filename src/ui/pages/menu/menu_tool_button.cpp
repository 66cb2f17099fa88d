/*
 * Paints the menu's square icon buttons by hand rather than through the widget style. A repaint
 * goes to paintFilledToolButton, which lays down a backdrop pixmap from a cache shared by all
 * buttons and centres the icon on it; paintEvent then adds the badge on top. The cache is a plain
 * static without a lock, so painting has to stay on the GUI thread.
 */
#include "ui/pages/menu/menu_tool_button.h"

#include "ui/kit/style.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int kSize = 46;
constexpr int kIconSize = 26;
constexpr double kToolButtonRadius = 10;

struct ToolBackdropKey {
    int width;
    int height;
    double radius;
    QRgb color;
    qreal ratio;
    bool operator==(const ToolBackdropKey&) const = default;
};

// Mixes in the same five fields that operator== compares. A value that alters the fill but is
// missing from the key would make two different fills share one pixmap.
size_t qHash(const ToolBackdropKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.width, key.height, key.radius, key.color, key.ratio);
}

// A rounded fill, drawn once per size, radius, colour and pixel ratio: the buttons of a row share it.
const QPixmap& filledBackdrop(QSize size, double radius, const QColor& color, qreal ratio) {
    // The returned reference points into this hash, so it holds only until the next call, which
    // may clear or grow it.
    static QHash<ToolBackdropKey, QPixmap> kept;
    const ToolBackdropKey key{size.width(), size.height(), radius, color.rgba(), ratio};
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    // Palettes come and go: a few dozen fills at most.
    if (kept.size() >= 64)
        kept.clear();
    // Sized in device pixels: 46 at a ratio of 1.5 makes 69. With the ratio set before the painter
    // opens, the path below stays in logical units.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(RoundedRectangleBorder{BorderRadius::circular(radius)}.path(QRectF(QPointF(), size)), color);
    painter.end();
    return *kept.insert(key, pixmap);
}

} // namespace

MenuToolButton::MenuToolButton(AppIcon icon, const QString& tooltip, const QString& objectName, QWidget* parent)
    : QToolButton(parent), m_background(CustomStyle::bgButtonSquare) {
    setObjectName(objectName);
    setToolTip(tooltip);
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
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

void MenuToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFilledToolButton(*this, painter, isDown() ? m_background.darker(115) : m_background, kToolButtonRadius);
    if (m_badge.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = styleConfig().textBold.withSize(10).font();
    painter.setFont(font);
    // At least as wide as high: text 6 wide gives 14, raised to 18, which the radius of 9 makes a
    // circle; text 16 wide gives a pill of 24.
    const double width = std::max(18.0, QFontMetricsF(font).horizontalAdvance(m_badge) + 8);
    const QRectF badge(this->width() - width, 0, width, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomStyle::redColor);
    painter.drawRoundedRect(badge, 9, 9);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, m_badge);
}

void paintFilledToolButton(const QToolButton& button, QPainter& painter, const QColor& background, double radius) {
    painter.drawPixmap(QPoint(),
                       filledBackdrop(button.size(), radius, background, painter.device()->devicePixelRatio()));
    const QSize size = button.size().boundedTo(button.iconSize());
    const QPixmap pixmap = button.icon().pixmap(size, painter.device()->devicePixelRatio(),
                                                button.isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // Back to logical units for centring: 52 pixels at a ratio of 2 take up 26. The pixmap itself
    // is measured because an icon may yield a smaller one than asked for.
    const QSize shown = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
    painter.drawPixmap(QStyle::alignedRect(button.layoutDirection(), Qt::AlignCenter, shown, button.rect()), pixmap);
}
