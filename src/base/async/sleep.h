#pragma once

#include <QCoro/QCoroTimer>

#include <chrono>

// Waits on the event loop without blocking it.
inline QCoro::Task<> sleepFor(std::chrono::milliseconds duration) {
    return QCoro::sleepFor(duration);
}
