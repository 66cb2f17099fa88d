/*
 * Measures and paints a tag's label in static functions, which the widget uses for itself and
 * which need no widget. Both take the font from the shared text cache, so the plate fits the text
 * drawn on it.
 */
#include "ui/pages/menu/tag_view_widget.h"

#include "ui/kit/paint_text_cache.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kPaddingX = 6;
constexpr double kPaddingY = 2;
constexpr double kShadow = 2;
const QColor kShadowColor = QColor(0, 0, 0, 60);

const PaintTextCache::Font& labelFont() {
    return PaintTextCache::shared().font(styleConfig().textBold, ScreenUtil::sp(10));
}

} // namespace

TagViewWidget::TagViewWidget(QString name, QWidget* parent) : QWidget(parent), m_name(std::move(name)) {
    setObjectName(QStringLiteral("tagView"));
}

QSize TagViewWidget::sizeHint() const {
    // toSize() rounds to the nearest, so a pixel is added to keep a lost fraction: 41.3 becomes
    // 42.
    return labelSize(m_name).toSize() + QSize(1, 1);
}

QSizeF TagViewWidget::labelSize(const QString& name) {
    const PaintTextCache::Font& font = labelFont();
    return {PaintTextCache::shared().advance(font, name.toUpper()) + 2 * kPaddingX + kShadow,
            font.metrics.height() + 2 * kPaddingY + kShadow};
}

void TagViewWidget::paintLabel(QPainter& painter, QPointF at, const QString& name) {
    const QString text = name.toUpper();
    // Takes the shadow's share off again: a text 30 wide gives a label of 44 and a plate of 42.
    const QSizeF size = labelSize(name) - QSizeF(kShadow, kShadow);
    const QRectF plate(at, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kShadowColor);
    // Drawn before the plate, which covers all but its edge; 1 right and 2 down stays within the
    // label's size.
    painter.drawRoundedRect(plate.translated(kShadow / 2, kShadow), 6, 6);
    painter.setBrush(CustomStyle::bgTagInProduct);
    painter.drawRoundedRect(plate, 6, 6);
    painter.setFont(labelFont().font);
    painter.setPen(CustomStyle::tcTagInProduct);
    painter.drawText(plate, Qt::AlignCenter, text);
    painter.restore();
}

void TagViewWidget::paintEvent(QPaintEvent*) {
    // Comes before paintLabel(), which fetches the font without revalidating the cache itself.
    PaintTextCache::shared().revalidate();
    QPainter painter(this);
    paintLabel(painter, {0, 0}, m_name);
}
