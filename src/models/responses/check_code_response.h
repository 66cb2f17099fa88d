/*
 * Wraps the outcome of a code check in two records, the outer one holding only the required key
 * data.
 */
#pragma once

#include "base/records/record.h"

struct CheckCodeResponseData {
    // The code belongs to a waiter of the restaurant.
    bool checkCode = false;
    // Empty when the reply gives no value, which differs from an empty text.
    std::optional<QString> appCheck;

    static constexpr const char* kName = "CheckCodeResponseData";
    static constexpr auto fields() {
        // checkCode is marked required, so its false default is not meant to stand in for a
        // missing answer.
        return std::tuple{field("checkCode", &CheckCodeResponseData::checkCode).required(),
                          field("appCheck", &CheckCodeResponseData::appCheck)};
    }
    bool operator==(const CheckCodeResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(CheckCodeResponseData)

// The reply of the waiter-code check.
struct CheckCodeResponse {
    CheckCodeResponseData data;

    static constexpr const char* kName = "CheckCodeResponse";
    static constexpr auto fields() { return std::tuple{field("data", &CheckCodeResponse::data).required()}; }
    bool operator==(const CheckCodeResponse&) const = default;
};
ZANTHOR_RECORD_HASH(CheckCodeResponse)
