/*
 * Lends a drawing job to a pool thread while the caller blocks, and checks which thread is the
 * interface thread.
 */
#include "ui/kit/pool_thread_drawing.h"

#include "base/logging/log_categories.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <memory>

void drawOnPoolThread(const std::function<void()>& draw) {
    // Shared with the job, because the caller may wake and return while release() is still
    // finishing on the pool thread.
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

bool onInterfaceThread(const char* what) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return true;
    qCWarning(lcUi) << what << "is asked for off the interface thread";
    return false;
}
