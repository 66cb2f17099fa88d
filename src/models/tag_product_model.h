/*
 * Holds a menu tag with its names, of which only the plain name is required along with the id.
 */
#pragma once

#include "base/records/record.h"

// A tag by which the menu can be filtered.
struct TagProductModel {
    qint64 id = -1;
    QString name;
    QString nameEn;
    JsonMap language;

    // Worked out at each call from language and name; nameEn is not consulted.
    QString getNameView() const;

    static constexpr const char* kName = "TagProductModel";
    static constexpr auto fields() {
        using T = TagProductModel;
        return std::tuple{field("id", &T::id).required(), field("name", &T::name).required(),
                          field("nameEn", "name_en", &T::nameEn), field("language", &T::language)};
    }
    bool operator==(const TagProductModel&) const = default;
};
ZANTHOR_RECORD_HASH(TagProductModel)
