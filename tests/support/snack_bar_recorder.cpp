/*
 * Collects label texts through an event filter on the application object, which must therefore
 * exist before a recorder is made.
 */
#include "support/snack_bar_recorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace zanthor::test {

SnackBarRecorder::SnackBarRecorder() {
    QCoreApplication::instance()->installEventFilter(this);
}

bool SnackBarRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("doneSnackBarText")) {
        if (auto* label = qobject_cast<QLabel*>(watched))
            m_texts << label->text();
    }
    // False passes the event on; true would keep the label from getting its own show event.
    return false;
}

} // namespace zanthor::test
