/*
 * Asks the style where the slider lies and paints a translucent rounded handle centred in it,
 * leaving range, value and mouse handling to QScrollBar.
 */
#include "ui/kit/thin_scroll_bar.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

constexpr double kHandleWidth = 6;
constexpr double kHandleRadius = 3;
const QColor kHandleColor(0, 0, 0, 70);

} // namespace

ThinScrollBar::ThinScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void ThinScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (slider.isEmpty())
        return;
    const double width = std::min(kHandleWidth, double(slider.width()));
    // QRect::center() names a pixel, and 0.5 leads to its middle: a slider 11 wide from x = 0 has
    // centre 5, so the handle runs from 2.5 to 8.5.
    const QRectF handle(slider.center().x() + 0.5 - width / 2, slider.top(), width, slider.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHandleColor);
    painter.drawRoundedRect(handle, kHandleRadius, kHandleRadius);
}
