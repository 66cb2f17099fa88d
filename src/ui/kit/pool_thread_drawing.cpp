#include "ui/kit/pool_thread_drawing.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

void drawOnPoolThread(const std::function<void()>& draw) {
    const auto done = std::make_shared<QSemaphore>();
    if (!QThreadPool::globalInstance()->tryStart([done, &draw] {
            draw();
            done->release();
        })) {
        draw();
        return;
    }
    done->acquire();
}
