/*
 * An event filter that acts on the Polish event of scroll areas and hands every event on to the
 * base class. MyApp::start installs it on the application, so it sees the events of all widgets
 * from then on.
 */
#include "app/drag_scrolling.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScroller>
#include <QTextEdit>

bool DragScrolling::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        auto* area = qobject_cast<QAbstractScrollArea*>(watched);
        // The two editor classes are tested separately, because neither derives from the other.
        if (area && !qobject_cast<QTextEdit*>(area) && !qobject_cast<QPlainTextEdit*>(area) &&
            !(area->window()->windowFlags() & Qt::Popup)) {
            QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
            // scrollerProperties() returns a copy, so the changed metrics count only after
            // setScrollerProperties below. Overshoot is turned off for both axes, so content stops
            // at its edge.
            QScrollerProperties properties = QScroller::scroller(area->viewport())->scrollerProperties();
            properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.0);
            properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
            properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                                       QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
            properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                                       QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
            QScroller::scroller(area->viewport())->setScrollerProperties(properties);
        }
    }
    return QObject::eventFilter(watched, event);
}
