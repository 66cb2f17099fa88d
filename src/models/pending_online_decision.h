#pragma once

#include "base/records/date_time.h"
#include "base/records/json_value.h"
#include "base/records/record.h"

// A decision on an online request whose outcome the back end has not yet confirmed: the order and the request,
// the decision's status code and note, and when it was first sent (the baseline of its read-backs). Kept until
// evidence settles it.
struct PendingOnlineDecision {
    qint64 orderId = -1;
    JsonValue requestId;
    qint64 status = 0;
    QString note;
    DateTime sentAt;

    static constexpr const char* kName = "PendingOnlineDecision";
    static constexpr auto fields() {
        using T = PendingOnlineDecision;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(),
                          field("requestId", "request_id", &T::requestId).required(),
                          field("status", &T::status).required(), field("note", &T::note),
                          field("sentAt", "sent_at", &T::sentAt).required()};
    }
    bool operator==(const PendingOnlineDecision&) const = default;
};
