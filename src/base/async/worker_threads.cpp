/*
 * Hands jobs to Qt's global thread pool by default; a job waits in its queue while all pool
 * threads are busy.
 */
#include "base/async/worker_threads.h"

#include <QThreadPool>

WorkerStart globalPoolWorker() {
    return [](std::function<void()> job) {
        QThreadPool::globalInstance()->start(std::move(job));
    };
}

const Provider<WorkerStart> workerStartProvider{QStringLiteral("workerStartProvider"), [](Ref&) {
                                                    return globalPoolWorker();
                                                }};
