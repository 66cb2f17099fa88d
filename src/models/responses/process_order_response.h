#pragma once

#include "base/records/record.h"

// The reply of the call that sends dishes to the kitchen or cancels dishes.
struct ProcessOrderResponse {
    qint64 status = 0;
    JsonValue message;
    std::optional<qint64> timesOrder;

    static constexpr const char* kName = "ProcessOrderResponse";
    static constexpr auto fields() {
        using T = ProcessOrderResponse;
        return std::tuple{field("status", &T::status).required(), field("message", &T::message),
                          field("timesOrder", "times_order", &T::timesOrder)};
    }
    bool operator==(const ProcessOrderResponse&) const = default;
};
ZANTHOR_RECORD_HASH(ProcessOrderResponse)
