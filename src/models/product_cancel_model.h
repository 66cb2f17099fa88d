/*
 * Carries one cancellation request, tying its own id to the dish through menuItemId, with the
 * units and a note. The shown name comes from language first and name second.
 */
#pragma once

#include "base/records/record.h"

// One cancellation request of an order.
struct ProductCancelModel {
    qint64 id = -1;
    qint64 menuItemId = -1;
    qint64 quantity = 0;
    QString name;
    QString note;
    JsonMap language;

    QString getNameView() const;

    static constexpr const char* kName = "ProductCancelModel";
    static constexpr auto fields() {
        using T = ProductCancelModel;
        // Only the two ids are required; a request without a quantity keeps 0.
        return std::tuple{
            field("id", &T::id).required(),  field("menuItemId", "menu_item_id", &T::menuItemId).required(),
            field("quantity", &T::quantity), field("name", &T::name),
            field("note", &T::note),         field("language", &T::language)};
    }
    bool operator==(const ProductCancelModel&) const = default;
};
ZANTHOR_RECORD_HASH(ProductCancelModel)
