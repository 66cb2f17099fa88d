#pragma once

#include "base/records/record.h"
#include "models/json_number.h"

#include <optional>

// A bill post whose outcome the back end has not confirmed: the order, the amount reported as paid, the payment
// method, and when it was first posted. Kept until evidence settles it.
struct PendingBillPost {
    qint64 orderId = -1;
    std::optional<JsonNumber> amount;
    std::optional<qint64> paymentMethodKey;
    DateTime sentAt;

    static constexpr const char* kName = "PendingBillPost";
    static constexpr auto fields() {
        using T = PendingBillPost;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(), field("amount", &T::amount),
                          field("paymentMethodKey", "payment_method_key", &T::paymentMethodKey),
                          field("sentAt", "sent_at", &T::sentAt).required()};
    }
    bool operator==(const PendingBillPost&) const = default;
};
