#include "ui/kit/pool_thread_drawing.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

void drawOnPoolThread(const std::function<void()>& draw) {
    const auto done = std::make_shared<QSemaphore>();
    QThreadPool* const pool = QThreadPool::globalInstance();
    // The pool is gone only while the program ends.
    if (!pool || !pool->tryStart([done, &draw] {
            draw();
            done->release();
        })) {
        draw();
        return;
    }
    done->acquire();
}
