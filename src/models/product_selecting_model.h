#pragma once

#include "models/product_model.h"

// The local selection of one order: the dishes waiting to be sent to the kitchen.
struct ProductSelectingModel {
    qint64 orderId = -1;
    QList<ProductModel> products;

    static constexpr const char* kName = "ProductSelectingModel";
    static constexpr auto fields() {
        using T = ProductSelectingModel;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(),
                          field("products", &T::products).required()};
    }
    bool operator==(const ProductSelectingModel&) const = default;
};
ZANTHOR_RECORD_HASH(ProductSelectingModel)
