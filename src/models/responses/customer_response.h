#pragma once

#include "base/records/record.h"
#include "models/customer_policy_model.h"

struct CustomerResponseData {
    qint64 status = 0;
    // A customer object when one was found, an (empty) array when none was.
    JsonValue customer;
    // The policies the customer may use; absent counts as none.
    std::optional<QList<CustomerPolicyModel>> data;

    static constexpr const char* kName = "CustomerResponseData";
    static constexpr auto fields() {
        return std::tuple{field("status", &CustomerResponseData::status).required(),
                          field("customer", &CustomerResponseData::customer),
                          field("data", &CustomerResponseData::data)};
    }
    bool operator==(const CustomerResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerResponseData)

// The reply of the find-customer call.
struct CustomerResponse {
    CustomerResponseData data;

    static constexpr const char* kName = "CustomerResponse";
    static constexpr auto fields() { return std::tuple{field("data", &CustomerResponse::data).required()}; }
    bool operator==(const CustomerResponse&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerResponse)
