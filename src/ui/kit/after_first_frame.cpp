#include "ui/kit/after_first_frame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Posts the task at the widget's first paint event, then goes.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* widget, std::function<void()> task) : QObject(widget), m_task(std::move(task)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Posted: the frame being painted is flushed before the task runs.
            QTimer::singleShot(0, watched, std::move(m_task));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_task;
};

} // namespace

void runAfterFirstFrame(QWidget* widget, std::function<void()> task) {
    new FirstFrameWatch(widget, std::move(task));
}
