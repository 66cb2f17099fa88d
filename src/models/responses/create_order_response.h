/*
 * Holds the outcome of an order call in one flat record, of which only the status is marked
 * required.
 */
#pragma once

#include "base/records/record.h"

// The reply of the call that creates or changes an order.
struct CreateOrderResponse {
    qint64 status = 0;
    JsonValue message;
    // Empty when the reply names no order, so test it before use.
    std::optional<qint64> orderId;

    static constexpr const char* kName = "CreateOrderResponse";
    static constexpr auto fields() {
        using T = CreateOrderResponse;
        return std::tuple{field("status", &T::status).required(), field("message", &T::message),
                          field("orderId", "order_id", &T::orderId)};
    }
    bool operator==(const CreateOrderResponse&) const = default;
};
ZANTHOR_RECORD_HASH(CreateOrderResponse)
