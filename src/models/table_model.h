/*
 * Describes a table by its id and optional details. Only id is required, so a reader must test
 * name, capacity, status and restaurantId before using them.
 */
#pragma once

#include "base/records/record.h"

// One table of the restaurant.
struct TableModel {
    // The default -1 stands until an id is set.
    qint64 id = -1;
    std::optional<QString> name;
    std::optional<qint64> capacity;
    std::optional<qint64> status;
    std::optional<qint64> restaurantId;

    static constexpr const char* kName = "TableModel";
    static constexpr auto fields() {
        using T = TableModel;
        return std::tuple{field("id", &T::id).required(), field("name", &T::name), field("capacity", &T::capacity),
                          field("status", &T::status), field("restaurantId", "restaurant_id", &T::restaurantId)};
    }
    bool operator==(const TableModel&) const = default;
};
ZANTHOR_RECORD_HASH(TableModel)
