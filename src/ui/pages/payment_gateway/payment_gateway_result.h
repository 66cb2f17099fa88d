#pragma once

#include "base/records/json_value.h"

#include <QMetaType>

#include <optional>

// What a payment-result wait page closes with: whether the order has been paid and the amount that the
// payment server reported, as it came (none when the cashier closed the page by hand), and whether the cashier
// confirmed it (a short or unreadable amount).
struct PaymentGatewayResult {
    std::optional<JsonValue> amount;
    bool status = false;
    bool confirmed = false;

    bool operator==(const PaymentGatewayResult&) const = default;
};
Q_DECLARE_METATYPE(PaymentGatewayResult)
