#pragma once

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

// Receives the failure of a task that nobody awaits.
using DetachedErrorHandler = std::function<void(std::exception_ptr)>;

// What happens to the failure of a detached task without its own handler: it is logged.
inline void logDetachedFailure(std::exception_ptr failure) {
    logFailure(lcBase, QStringLiteral("A task that nobody awaits failed"), failure);
}

// Awaits `task` and hands its failure to `onError`; used by startDetached.
template <typename T>
QCoro::Task<> awaitDetached(QCoro::Task<T> task, DetachedErrorHandler onError) {
    try {
        co_await task;
    } catch (...) {
        onError(std::current_exception());
    }
}

// Lets `task` run to its end without waiting for it. A task starts when it is created and a dropped
// QCoro::Task frees its coroutine only once it has finished, so the work goes on; its failure goes to
// `onError`, which logs it unless the caller gives its own.
template <typename T>
void startDetached(QCoro::Task<T> task, DetachedErrorHandler onError = logDetachedFailure) {
    awaitDetached(std::move(task), onError ? std::move(onError) : logDetachedFailure);
}
