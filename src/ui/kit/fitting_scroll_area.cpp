/*
 * Reports the content's size hint plus the frame as its own, and answers a layout request of the
 * content with updateGeometry(), so the layout around it asks for the hint again.
 */
#include "ui/kit/fitting_scroll_area.h"

#include <QEvent>

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area watches its content from here on.
    setWidget(content);
}

QSize FittingScrollArea::sizeHint() const {
    const int frame = 2 * frameWidth();
    return (widget() ? widget()->sizeHint() : QSize()) + QSize(frame, frame);
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
