/*
 * Wraps the list of payment methods in a record whose single field, data, is required; the reply
 * type carries no status of its own.
 */
#pragma once

#include "base/records/record.h"
#include "models/payment_method_model.h"

// The reply of the payment-method list.
struct PaymentMethodResponse {
    QList<PaymentMethod> data;

    static constexpr const char* kName = "PaymentMethodResponse";
    static constexpr auto fields() { return std::tuple{field("data", &PaymentMethodResponse::data).required()}; }
    bool operator==(const PaymentMethodResponse&) const = default;
};
ZANTHOR_RECORD_HASH(PaymentMethodResponse)
