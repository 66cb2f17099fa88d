/*
 * Describes an order's checkout reply in two layers: an inner record with the lines, cancellations
 * and send rounds, and an outer one with the status, coupons, customer and guest count. The outer
 * record holds a list of inner ones, and dataCheckout() takes its first entry.
 */
#pragma once

#include "models/customer_model.h"
#include "models/customer_policy_model.h"
#include "models/order_history.h"
#include "models/product_cancel_model.h"
#include "models/product_checkout_model.h"

// The lines, cancellation requests and send rounds of one order.
struct ProductCheckoutResponseData {
    // The default -1 marks the placeholder that dataCheckout() returns for an empty list.
    qint64 id = -1;
    QList<ProductCheckoutModel> orderItem;
    bool statusCancel = false;
    QList<ProductCancelModel> itemCancels;
    QList<OrderHistory> orderHistory;

    static constexpr const char* kName = "ProductCheckoutResponseData";
    // An entry needs its id and lines; the cancellation and history fields are not required.
    static constexpr auto fields() {
        using T = ProductCheckoutResponseData;
        return std::tuple{field("id", &T::id).required(), field("orderItem", "order_item", &T::orderItem).required(),
                          field("statusCancel", "status_cancel", &T::statusCancel),
                          field("itemCancels", "item_cancels", &T::itemCancels),
                          field("orderHistory", "order_history", &T::orderHistory)};
    }
    bool operator==(const ProductCheckoutResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(ProductCheckoutResponseData)

// The reply of the order-lines call.
struct ProductCheckoutResponse {
    // Optional, so a reply without a status differs from one whose status is 0.
    std::optional<qint64> status;
    QList<ProductCheckoutResponseData> data;
    JsonValue message;
    QList<CustomerPolicyModel> coupons;
    std::optional<CustomerModel> customer;
    // Starts at one adult, not zero.
    qint64 numberOfAdults = 1;

    // The first entry of data; an entry with id -1 and no lines when data is empty.
    ProductCheckoutResponseData dataCheckout() const;
    static QString getModelInterface();

    static constexpr const char* kName = "ProductCheckoutResponse";
    // Only data is required, and a required list can still be empty, which is why dataCheckout()
    // tests it.
    static constexpr auto fields() {
        using T = ProductCheckoutResponse;
        return std::tuple{field("status", &T::status),     field("data", &T::data).required(),
                          field("message", &T::message),   field("coupons", &T::coupons),
                          field("customer", &T::customer), field("numberOfAdults", &T::numberOfAdults)};
    }
    bool operator==(const ProductCheckoutResponse&) const = default;
};
ZANTHOR_RECORD_HASH(ProductCheckoutResponse)
