#pragma once

#include "models/customer_model.h"
#include "models/customer_policy_model.h"
#include "models/order_history.h"
#include "models/order_model.h"
#include "models/product_cancel_model.h"
#include "models/product_checkout_model.h"

// A device-local copy of what the back end last said about one order. Its JSON keys are camelCase.
struct OrderOffline {
    OrderModel order;
    DateTime lastUpdate;
    std::optional<QList<CustomerPolicyModel>> coupons;
    std::optional<CustomerModel> customer;
    QList<ProductCheckoutModel> orderItem;
    QList<ProductCancelModel> itemCancels;
    QList<OrderHistory> orderHistory;

    std::optional<QString> getOrderMisc() const { return order.getOrderMisc(); }
    // "dd/MM/yyyy HH:mm:ss" in the zone the time holds.
    QString getLastUpdate() const;
    // "Đơn bàn <name>", then " (<code>)" when the order has a code.
    QString getNameView() const;
    // "<name> | <code>" lower-cased; the name alone when the order has no code.
    QString getDataSearch() const;

    static constexpr const char* kName = "OrderOffline";
    static constexpr auto fields() {
        using T = OrderOffline;
        return std::tuple{field("order", &T::order).required(),   field("lastUpdate", &T::lastUpdate).required(),
                          field("coupons", &T::coupons),          field("customer", &T::customer),
                          field("orderItem", &T::orderItem),      field("itemCancels", &T::itemCancels),
                          field("orderHistory", &T::orderHistory)};
    }
    bool operator==(const OrderOffline&) const = default;
};
ZANTHOR_RECORD_HASH(OrderOffline)
