#pragma once

#include "base/state/provider.h"

#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Starts a job away from the UI thread: on a thread of the global pool, or where a test holds it.
using WorkerStart = std::function<void(std::function<void()> job)>;

// A thread of the global pool.
WorkerStart globalPoolWorker();

// Where the screens' heavy reading and building runs; a test overrides it to choose when each job runs.
extern const Provider<WorkerStart> workerStartProvider;

// Runs `work`, which touches nothing the UI thread uses, through `start`; the future holds its result or
// its failure. Awaited with QCoro, the awaiting coroutine resumes on its own thread.
template <typename Work>
QFuture<std::invoke_result_t<Work&>> runOnWorker(const WorkerStart& start, Work work) {
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
