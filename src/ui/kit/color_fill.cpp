#include "ui/kit/color_fill.h"

#include <QPaintEvent>
#include <QPainter>

// Not marked opaque: Qt paints an opaque widget that has children twice in a window's first picture, alone and
// then with its children again.
ColorFill::ColorFill(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {}

void ColorFill::paintEvent(QPaintEvent* event) {
    QPainter(this).fillRect(event->rect(), m_color);
}
