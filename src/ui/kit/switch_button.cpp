/*
 * Draws a two-state switch; QAbstractButton keeps and toggles the checked state, which each paint
 * reads to choose the colours and the thumb's size and side.
 */
#include "ui/kit/switch_button.h"

#include "ui/kit/style.h"

#include <QPainter>

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("switchButton"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the border, since half of the 2-wide pen falls outside the track.
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const double radius = track.height() / 2;
    painter.setPen(isChecked() ? Qt::NoPen : QPen(QColor::fromRgba(0xFF79747E), 2));
    painter.setBrush(isChecked() ? CustomStyle::mainColor : QColor::fromRgba(0xFFE7E0EC));
    painter.drawRoundedRect(track, radius, radius);
    // On a track 24 high, the thumb is 18 when checked, with a gap of 3, and 12 otherwise, with a
    // gap of 6.
    const double thumb = isChecked() ? track.height() - 6 : track.height() - 12;
    const double x = isChecked() ? track.right() - 3 - thumb : track.left() + 6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(Qt::white) : QColor::fromRgba(0xFF79747E));
    painter.drawEllipse(QRectF(x, track.center().y() - thumb / 2, thumb, thumb));
}
