#pragma once

#include "base/records/record.h"
#include "models/json_number.h"
#include "models/payment_method_model.h"

#include <optional>

// A payment that the payment server reported for an order whose bill is not posted yet: what the guest paid,
// by which method and when. It stays with the order until its bill is posted.
struct ReportedPaymentModel {
    qint64 orderId = -1;
    std::optional<JsonNumber> amount;
    std::optional<PaymentMethod> method;
    DateTime reportedAt;

    static constexpr const char* kName = "ReportedPaymentModel";
    static constexpr auto fields() {
        return std::tuple{field("orderId", "order_id", &ReportedPaymentModel::orderId),
                          field("amount", &ReportedPaymentModel::amount),
                          field("method", &ReportedPaymentModel::method),
                          field("reportedAt", "reported_at", &ReportedPaymentModel::reportedAt)};
    }
    bool operator==(const ReportedPaymentModel&) const = default;
};
ZANTHOR_RECORD_HASH(ReportedPaymentModel)
