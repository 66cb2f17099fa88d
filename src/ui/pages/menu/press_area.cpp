/*
 * Sorts presses with one single-shot timer: a left release while it still runs is a tap, and its
 * timeout is the long press, after which the release does nothing.
 */
#include "ui/pages/menu/press_area.h"

#include <QMouseEvent>

PressArea::PressArea(std::function<void()> onTap, std::function<void()> onLongPress, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kLongPressMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_held = true;
        if (m_onLongPress)
            m_onLongPress();
    });
}

void PressArea::mousePressEvent(QMouseEvent* event) {
    m_held = false;
    if (event->button() == Qt::LeftButton)
        m_timer.start();
}

void PressArea::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the stop, which would clear it: a release at 300 ms finds the timer running, one
    // at 600 ms doesn't.
    const bool pressed = m_timer.isActive();
    m_timer.stop();
    if (event->button() == Qt::LeftButton && pressed && !m_held && m_onTap)
        m_onTap();
}
