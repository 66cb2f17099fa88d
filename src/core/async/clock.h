#pragma once

#include "core/records/date_time.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The one source of the current time. Tests pin it with setFixed() or move it with advance().
class Clock {
public:
    static DateTime now();
    static void setFixed(std::optional<DateTime> moment);
    static void advance(qint64 microseconds);

    // Waits `duration` of this clock's time without blocking the event loop: real time, or, while the
    // clock is fixed, until advance() moves it past the end of the wait. setFixed() ends every fixed wait
    // that its new moment has reached, and all of them when it lets the clock run again.
    static QCoro::Task<> sleepFor(std::chrono::milliseconds duration);
};
