/*
 * Describes the reply as two nested records: an outer object with the single key data, and inside
 * it a status, the policy results and the voucher value. The field tables tie the JSON keys to the
 * members.
 */
#pragma once

#include "base/records/record.h"
#include "models/customer_policy_model.h"

struct ApplyPolicyResponseData {
    qint64 status = 0;
    QList<PolicyResultModel> data;
    // Vouchers to create when the bill is paid; passed back unchanged.
    JsonValue dataCreateVouchers;

    static constexpr const char* kName = "ApplyPolicyResponseData";
    static constexpr auto fields() {
        // The voucher value is the only one not marked required, and as a JsonValue it is not tied
        // to one shape.
        return std::tuple{field("status", &ApplyPolicyResponseData::status).required(),
                          field("data", &ApplyPolicyResponseData::data).required(),
                          field("dataCreateVouchers", &ApplyPolicyResponseData::dataCreateVouchers)};
    }
    bool operator==(const ApplyPolicyResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(ApplyPolicyResponseData)

// The reply of the apply-policy call.
struct ApplyPolicyResponse {
    ApplyPolicyResponseData data;

    static constexpr const char* kName = "ApplyPolicyResponse";
    static constexpr auto fields() { return std::tuple{field("data", &ApplyPolicyResponse::data).required()}; }
    bool operator==(const ApplyPolicyResponse&) const = default;
};
ZANTHOR_RECORD_HASH(ApplyPolicyResponse)
