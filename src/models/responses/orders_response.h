/*
 * Groups the restaurant's tables, orders and waiters in one data record and wraps it with a status
 * as the whole reply. The inner record is declared first because the reply holds it by value.
 */
#pragma once

#include "models/order_model.h"
#include "models/table_model.h"
#include "models/waiter_model.h"

// The tables, open orders, waiters and printers of the restaurant.
struct OrdersResponseData {
    QList<TableModel> notUse;
    QList<TableModel> using_; // "using" is a keyword
    QList<OrderModel> userUsing;
    // An absent list stays distinct from an empty one.
    std::optional<QList<WaiterModel>> waiters;
    JsonValue ipOrder;

    static constexpr const char* kName = "OrdersResponseData";
    // The three table and order lists are required; waiters and ipOrder are not. The member using_
    // is tied to the key "using", without the underscore.
    static constexpr auto fields() {
        using T = OrdersResponseData;
        return std::tuple{field("notUse", "not_use", &T::notUse).required(), field("using", &T::using_).required(),
                          field("userUsing", "user_using", &T::userUsing).required(), field("waiters", &T::waiters),
                          field("ipOrder", "ip_order", &T::ipOrder)};
    }
    bool operator==(const OrdersResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(OrdersResponseData)

// The reply of the table and order list.
struct OrdersResponse {
    qint64 status = 0;
    OrdersResponseData data;

    static constexpr const char* kName = "OrdersResponse";
    static constexpr auto fields() {
        return std::tuple{field("status", &OrdersResponse::status).required(),
                          field("data", &OrdersResponse::data).required()};
    }
    bool operator==(const OrdersResponse&) const = default;
};
ZANTHOR_RECORD_HASH(OrdersResponse)
