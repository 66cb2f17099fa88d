/*
 * Records when the dishes of one order were sent, as an OrderTimeModel holding one entry per send
 * of a dish. Entries carry only the dish's id, not its name, so showing them needs the dish looked
 * up elsewhere.
 */
#pragma once

#include "base/records/record.h"

// When one dish of an order was sent, and how many.
struct ProductOrderTimeModel {
    qint64 productId = -1;
    qint64 numberOfProduct = 0;
    DateTime time;
    std::optional<QString> note;

    static constexpr const char* kName = "ProductOrderTimeModel";
    static constexpr auto fields() {
        using T = ProductOrderTimeModel;
        // Everything but note is required, so the defaults -1 and 0 serve only records built in
        // code.
        return std::tuple{field("productId", "product_id", &T::productId).required(),
                          field("numberOfProduct", "number_of_product", &T::numberOfProduct).required(),
                          field("time", &T::time).required(), field("note", &T::note)};
    }
    bool operator==(const ProductOrderTimeModel&) const = default;
};
ZANTHOR_RECORD_HASH(ProductOrderTimeModel)

// The send times of the dishes of one order.
struct OrderTimeModel {
    qint64 orderId = -1;
    // A plain list keyed by nothing: the type itself does not stop two entries from sharing a
    // productId, so a total per dish has to add them up.
    QList<ProductOrderTimeModel> products;

    static constexpr const char* kName = "OrderTimeModel";
    static constexpr auto fields() {
        return std::tuple{field("orderId", "order_id", &OrderTimeModel::orderId).required(),
                          field("products", &OrderTimeModel::products).required()};
    }
    bool operator==(const OrderTimeModel&) const = default;
};
ZANTHOR_RECORD_HASH(OrderTimeModel)
