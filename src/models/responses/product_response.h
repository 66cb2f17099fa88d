/*
 * Models the menu reply as two nested records, so the products of a response r are at r.data.data.
 * The outer data field and the inner status are required.
 */
#pragma once

#include "models/product_model.h"

struct ProductResponseData {
    qint64 status = 0;
    // No value means the list was absent; an empty list means it was there without products.
    std::optional<QList<ProductModel>> data;

    static constexpr const char* kName = "ProductResponseData";
    static constexpr auto fields() {
        using T = ProductResponseData;
        return std::tuple{field("status", &T::status).required(), field("data", &T::data)};
    }
    bool operator==(const ProductResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(ProductResponseData)

// The reply of the menu product list.
struct ProductResponse {
    ProductResponseData data;

    static QString getModelInterface();

    static constexpr const char* kName = "ProductResponse";
    static constexpr auto fields() { return std::tuple{field("data", &ProductResponse::data).required()}; }
    bool operator==(const ProductResponse&) const = default;
};
ZANTHOR_RECORD_HASH(ProductResponse)
