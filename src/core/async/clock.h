#pragma once

#include "core/records/date_time.h"

#include <optional>

// The one source of the current time. Tests pin it with setFixed().
class Clock {
public:
    static DateTime now();
    static void setFixed(std::optional<DateTime> moment);
};
