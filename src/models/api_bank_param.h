#pragma once

#include "models/responses/data_bill_response.h"

// The order and the bill total of a bank-account, dynamic-QR or gateway request.
struct ApiBankParam {
    OrderDataBill order;
    double totalBill = 0;

    bool operator==(const ApiBankParam&) const = default;
};

inline size_t qHash(const ApiBankParam& param, size_t seed = 0) {
    return qHashMulti(seed, param.order, param.totalBill);
}
