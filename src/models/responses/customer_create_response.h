/*
 * Nests a status and a free-form value in an outer record whose single key is data.
 */
#pragma once

#include "base/records/record.h"

struct CustomerCreateResponseData {
    qint64 status = 0;
    // Kept as raw JSON, so code that uses it must check its type first.
    JsonValue data;

    static constexpr const char* kName = "CustomerCreateResponseData";
    static constexpr auto fields() {
        // The inner data is not marked required, while the outer data is.
        return std::tuple{field("status", &CustomerCreateResponseData::status).required(),
                          field("data", &CustomerCreateResponseData::data)};
    }
    bool operator==(const CustomerCreateResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerCreateResponseData)

// The reply of the create-customer call.
struct CustomerCreateResponse {
    CustomerCreateResponseData data;

    static constexpr const char* kName = "CustomerCreateResponse";
    static constexpr auto fields() { return std::tuple{field("data", &CustomerCreateResponse::data).required()}; }
    bool operator==(const CustomerCreateResponse&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerCreateResponse)
