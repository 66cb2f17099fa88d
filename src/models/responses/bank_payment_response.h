/*
 * Keeps the status and the bank accounts side by side in one record, without an inner data record.
 */
#pragma once

#include "base/records/record.h"
#include "models/user_bank_model.h"

// The reply of the bank-account list.
struct BankPaymentResponse {
    qint64 status = -1;
    QList<UserBankModel> data;

    static constexpr const char* kName = "BankPaymentResponse";
    static constexpr auto fields() {
        // Neither key is marked required; -1 and an empty list are the starting values.
        return std::tuple{field("status", &BankPaymentResponse::status), field("data", &BankPaymentResponse::data)};
    }
    bool operator==(const BankPaymentResponse&) const = default;
};
ZANTHOR_RECORD_HASH(BankPaymentResponse)
