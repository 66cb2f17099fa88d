/*
 * Tells the time from the system clock in microseconds since the epoch, unless setFixed() has
 * stored a moment.
 */
#include "core/async/clock.h"

#include <chrono>

namespace {
std::optional<DateTime>& fixedMoment() {
    static std::optional<DateTime> moment;
    return moment;
}
} // namespace

DateTime Clock::now() {
    if (fixedMoment())
        return *fixedMoment();
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return DateTime::fromMicrosecondsSinceEpoch(micros, false);
}

// An empty optional clears the fixed moment, and now() follows the system clock again.
void Clock::setFixed(std::optional<DateTime> moment) {
    fixedMoment() = moment;
}
