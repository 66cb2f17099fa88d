#include "ui/kit/color_fill.h"

#include <QPaintEvent>
#include <QPainter>

ColorFill::ColorFill(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
    // What is under an opaque fill is not painted.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
}

void ColorFill::paintEvent(QPaintEvent* event) {
    QPainter(this).fillRect(event->rect(), m_color);
}
