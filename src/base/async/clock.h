#pragma once

#include "base/records/date_time.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

// The source of the current time. The app runs on Clock::system(); code that tells time is handed a clock
// (through clockProvider or its constructor), so a test can hand it one that it moves by hand.
class Clock {
public:
    virtual ~Clock() = default;

    virtual DateTime now() const = 0;
    // Waits `duration` of this clock's time without blocking the event loop.
    virtual QCoro::Task<> sleepFor(std::chrono::milliseconds duration) = 0;
    // Calls `tick` on the event loop every `period` of this clock's time, from now on, for as long as `owner`
    // lives.
    virtual void every(std::chrono::milliseconds period, QObject* owner, std::function<void()> tick) = 0;
    // Calls `fn` once on the event loop after `delay` of this clock's time, if `owner` still lives.
    virtual void after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fn) = 0;

    // Waits like sleepFor, but ends at once, without an error, when `owner` is destroyed: a flow that waits
    // for its owner checks afterwards whether the owner is still there.
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration, QObject* owner);

    // The computer's clock.
    static const std::shared_ptr<Clock>& system();
};
