#pragma once

#include "base/records/record.h"
#include "models/customer_policy_model.h"

struct CouponResponseData {
    qint64 status = 0;
    // The offers of the code; empty when the code was refused.
    QList<CustomerPolicyModel> data;
    // Why the code was refused.
    QString message;

    static constexpr const char* kName = "CouponResponseData";
    static constexpr auto fields() {
        return std::tuple{field("status", &CouponResponseData::status).required(),
                          field("data", &CouponResponseData::data).required(),
                          field("message", &CouponResponseData::message)};
    }
    bool operator==(const CouponResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(CouponResponseData)

// The reply of the coupon-by-code call.
struct CouponResponse {
    CouponResponseData data;

    static constexpr const char* kName = "CouponResponse";
    static constexpr auto fields() { return std::tuple{field("data", &CouponResponse::data).required()}; }
    bool operator==(const CouponResponse&) const = default;

    // A sketch of the expected reply for error reports.
    static QString getModelInterface();
};
ZANTHOR_RECORD_HASH(CouponResponse)
