/*
 * Holds one combo component as a record, with fields() tying its members to JSON keys; none of
 * them is marked required.
 */
#pragma once

#include "base/records/record.h"

// One component of a combo product, read from the product's description.
struct ComboItemModel {
    std::optional<qint64> id;
    QString name;
    QString image;
    // A component counts once unless a quantity is given.
    qint64 quantity = 1;
    JsonMap language;

    QString getNameView() const;

    static constexpr const char* kName = "ComboItemModel";
    static constexpr auto fields() {
        using T = ComboItemModel;
        return std::tuple{field("id", &T::id), field("name", &T::name), field("image", &T::image),
                          field("quantity", &T::quantity), field("language", &T::language)};
    }
    bool operator==(const ComboItemModel&) const = default;
};
ZANTHOR_RECORD_HASH(ComboItemModel)
