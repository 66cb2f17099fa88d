#pragma once

#include "base/records/record.h"
#include "models/json_number.h"
#include "models/payment_method_model.h"

#include <optional>

// A payment that the payment server reported for an order whose bill is not posted yet: what the guest paid,
// by which method and when, and the bill it paid. It stays with the order until its bill is posted.
struct ReportedPaymentModel {
    qint64 orderId = -1;
    std::optional<JsonNumber> amount;
    std::optional<PaymentMethod> method;
    DateTime reportedAt;
    // The bill's total when it was paid; none in records of earlier versions.
    std::optional<JsonNumber> chargedTotal;
    // The cashier confirmed the payment: a short or unreadable amount, or one declared by hand.
    bool confirmed = false;
    // The bill's lines when it was paid (billLinesOf); empty in records of earlier versions.
    QString chargedLines;

    static constexpr const char* kName = "ReportedPaymentModel";
    static constexpr auto fields() {
        return std::tuple{field("orderId", "order_id", &ReportedPaymentModel::orderId),
                          field("amount", &ReportedPaymentModel::amount),
                          field("method", &ReportedPaymentModel::method),
                          field("reportedAt", "reported_at", &ReportedPaymentModel::reportedAt),
                          field("chargedTotal", "charged_total", &ReportedPaymentModel::chargedTotal),
                          field("confirmed", &ReportedPaymentModel::confirmed),
                          field("chargedLines", "charged_lines", &ReportedPaymentModel::chargedLines)};
    }
    bool operator==(const ReportedPaymentModel&) const = default;
};
ZANTHOR_RECORD_HASH(ReportedPaymentModel)
