/*
 * Ties a mark to an order id and a product id together, so the same dish in two orders has two
 * different marks.
 */
#pragma once

#include "base/records/record.h"

// A waiter's check mark on one dish of one order.
struct CheckFoodModel {
    // -1 is the value before an id is set; both ids are marked required below.
    qint64 orderId = -1;
    qint64 productId = -1;

    static constexpr const char* kName = "CheckFoodModel";
    static constexpr auto fields() {
        return std::tuple{field("orderId", "order_id", &CheckFoodModel::orderId).required(),
                          field("productId", "product_id", &CheckFoodModel::productId).required()};
    }
    bool operator==(const CheckFoodModel&) const = default;
};
ZANTHOR_RECORD_HASH(CheckFoodModel)
