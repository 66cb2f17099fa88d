/*
 * Describes the category reply as an outer record around a status, the categories and optional
 * tags, and declares a text sketch of that shape.
 */
#pragma once

#include "models/category_model.h"
#include "models/tag_product_model.h"

struct CategoryResponseData {
    qint64 status = 0;
    QList<CategoryModel> data;
    // The optional keeps a reply without tags distinct from one with an empty list.
    std::optional<QList<TagProductModel>> tags;

    static constexpr const char* kName = "CategoryResponseData";
    static constexpr auto fields() {
        using T = CategoryResponseData;
        // Only status and data are marked required, so a reply may leave out the tags.
        return std::tuple{field("status", &T::status).required(), field("data", &T::data).required(),
                          field("tags", &T::tags)};
    }
    bool operator==(const CategoryResponseData&) const = default;
};
ZANTHOR_RECORD_HASH(CategoryResponseData)

// The reply of the category list.
struct CategoryResponse {
    CategoryResponseData data;

    static QString getModelInterface();

    static constexpr const char* kName = "CategoryResponse";
    static constexpr auto fields() { return std::tuple{field("data", &CategoryResponse::data).required()}; }
    bool operator==(const CategoryResponse&) const = default;
};
ZANTHOR_RECORD_HASH(CategoryResponse)
