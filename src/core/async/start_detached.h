#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

// Receives the failure of a task that nobody awaits.
using DetachedErrorHandler = std::function<void(std::exception_ptr)>;

// Awaits `task` and hands its failure to `onError`; used by startDetached.
template <typename T>
QCoro::Task<> awaitDetached(QCoro::Task<T> task, DetachedErrorHandler onError) {
    try {
        co_await task;
    } catch (...) {
        if (onError)
            onError(std::current_exception());
    }
}

// Lets `task` run to its end without waiting for it. A task starts when it is created and a dropped
// QCoro::Task frees its coroutine only once it has finished, so the work goes on; its failure goes to
// `onError`, or is swallowed when there is none.
template <typename T>
void startDetached(QCoro::Task<T> task, DetachedErrorHandler onError = {}) {
    awaitDetached(std::move(task), std::move(onError));
}
