#pragma once

#include "base/async/start_detached.h"
#include "core/network/app_exception.h"

#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace within_limit_detail {

// A step racing its time limit: the first to end resumes the waiting coroutine once, on the event loop.
template <class T>
struct Race {
    std::optional<T> value;
    std::exception_ptr failure;
    bool over = false;
    std::coroutine_handle<> waiting;

    void end() {
        if (over)
            return;
        over = true;
        QTimer::singleShot(0, [handle = std::exchange(waiting, nullptr)] {
            if (handle)
                handle.resume();
        });
    }
};

template <class T>
struct RaceAwaiter {
    std::shared_ptr<Race<T>> race;

    bool await_ready() const noexcept { return race->over; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiting = handle; }
    void await_resume() const noexcept {}
};

template <class T>
QCoro::Task<> runStep(std::function<QCoro::Task<T>()> step, std::shared_ptr<Race<T>> race) {
    try {
        auto running = step();
        T value = co_await std::move(running);
        if (!race->over)
            race->value = std::move(value);
    } catch (...) {
        if (!race->over)
            race->failure = std::current_exception();
    }
    race->end();
}

} // namespace within_limit_detail

// The step's result, or its failure; fails as a timed-out request (nothing changed) when it has not ended within
// the limit. A step that outlives its limit runs on by itself and its end is dropped.
template <class T>
QCoro::Task<T> withinLimit(std::function<QCoro::Task<T>()> step, std::chrono::milliseconds limit) {
    auto race = std::make_shared<within_limit_detail::Race<T>>();
    QTimer::singleShot(limit, [race] { race->end(); });
    startDetached(within_limit_detail::runStep<T>(std::move(step), race));
    within_limit_detail::RaceAwaiter<T> ended{race};
    co_await ended;
    if (race->failure)
        std::rethrow_exception(race->failure);
    if (!race->value)
        throw AppException::fromStatusCode(408);
    co_return std::move(*race->value);
}
