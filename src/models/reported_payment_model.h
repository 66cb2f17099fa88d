#pragma once

#include "base/records/record.h"
#include "models/customer_model.h"
#include "models/customer_policy_model.h"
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
    // The bill's units when it was paid (billLinesOf), as stored: read them through linesCharged().
    QString chargedLines;
    // The order's rounds when it was paid (reported_payment_rules::roundsText); empty in records of earlier versions
    // and where the back end tells no rounds.
    QString chargedRounds;
    // The inputs the bill was charged with; none in records of earlier versions. `adults` is set in every record
    // that keeps them, so that a record without a customer tells "no customer" from "not kept".
    std::optional<CustomerModel> customer;
    std::optional<QList<CustomerPolicyModel>> policies;
    std::optional<QList<CustomerPolicyModel>> coupons;
    std::optional<qint64> adults;
    std::optional<qint64> children;
    // The units per dish that cancellations let through the frozen bill took off since the report, as a units text
    // (reported_payment_rules::unitsText); empty when none did.
    QString cancelledThrough;

    // Whether the record holds the inputs the bill was charged with.
    bool keepsInputs() const { return adults.has_value(); }
    // The bill's lines when it was paid; none where the record did not keep them. Records of earlier versions kept
    // neither the lines nor the total, and an empty text there could not tell an empty bill: every record that keeps
    // the total keeps the lines too (empty for a bill charged without a line).
    std::optional<QString> linesCharged() const {
        if (chargedTotal || !chargedLines.isEmpty())
            return chargedLines;
        return std::nullopt;
    }

    static constexpr const char* kName = "ReportedPaymentModel";
    static constexpr auto fields() {
        return std::tuple{field("orderId", "order_id", &ReportedPaymentModel::orderId),
                          field("amount", &ReportedPaymentModel::amount),
                          field("method", &ReportedPaymentModel::method),
                          field("reportedAt", "reported_at", &ReportedPaymentModel::reportedAt),
                          field("chargedTotal", "charged_total", &ReportedPaymentModel::chargedTotal),
                          field("confirmed", &ReportedPaymentModel::confirmed),
                          field("chargedLines", "charged_lines", &ReportedPaymentModel::chargedLines),
                          field("chargedRounds", "charged_rounds", &ReportedPaymentModel::chargedRounds),
                          field("customer", &ReportedPaymentModel::customer),
                          field("policies", &ReportedPaymentModel::policies),
                          field("coupons", &ReportedPaymentModel::coupons),
                          field("adults", &ReportedPaymentModel::adults),
                          field("children", &ReportedPaymentModel::children),
                          field("cancelledThrough", "cancelled_through", &ReportedPaymentModel::cancelledThrough)};
    }
    bool operator==(const ReportedPaymentModel&) const = default;
};
ZANTHOR_RECORD_HASH(ReportedPaymentModel)
