/*
 * Describes the servers a restaurant can be reached on and the tags that group them. A server
 * entry refers to a location by the key in its tags member; a brand holds its locations as nested
 * tag records. The three types are plain values, compared member by member.
 */
#pragma once

#include "base/records/record.h"

// One entry of the restaurant configuration list: where a restaurant's back-end server is.
struct RestaurantConfigModel {
    QString address;
    QString ip;
    QString name;
    bool orderOnline = false;
    // Palette id.
    qint64 style = 0;
    // Three states: true, false and not given. Readers must choose what the missing value means.
    std::optional<bool> isLocal;
    std::optional<bool> active;
    // Key of the entry's location tag.
    QString tags;

    static constexpr const char* kName = "RestaurantConfigModel";
    // The address, ip, name, orderOnline and style fields are required. The isLocal, active and
    // tags fields are not, so code that uses them has to cope with their defaults.
    static constexpr auto fields() {
        return std::tuple{field("address", &RestaurantConfigModel::address).required(),
                          field("ip", &RestaurantConfigModel::ip).required(),
                          field("name", &RestaurantConfigModel::name).required(),
                          field("orderOnline", "order_online", &RestaurantConfigModel::orderOnline).required(),
                          field("style", &RestaurantConfigModel::style).required(),
                          field("isLocal", "is_local", &RestaurantConfigModel::isLocal),
                          field("active", &RestaurantConfigModel::active),
                          field("tags", &RestaurantConfigModel::tags)};
    }
    bool operator==(const RestaurantConfigModel&) const = default;
};
ZANTHOR_RECORD_HASH(RestaurantConfigModel)

// A location tag by which the configuration list is filtered.
struct RestaurantTagConfig {
    QString key;
    QString name;

    static constexpr const char* kName = "RestaurantTagConfig";
    // Neither field is required, so a tag can have an empty key or name.
    static constexpr auto fields() {
        return std::tuple{field("key", &RestaurantTagConfig::key), field("name", &RestaurantTagConfig::name)};
    }
    bool operator==(const RestaurantTagConfig&) const = default;
};
ZANTHOR_RECORD_HASH(RestaurantTagConfig)

// A brand with its location tags.
struct BrandConfig {
    QString brand;
    // Held by value: copying a brand copies its locations along with it, and a brand without
    // locations has an empty list.
    QList<RestaurantTagConfig> locations;

    static constexpr const char* kName = "BrandConfig";
    static constexpr auto fields() {
        return std::tuple{field("brand", &BrandConfig::brand), field("locations", &BrandConfig::locations)};
    }
    bool operator==(const BrandConfig&) const = default;
};
ZANTHOR_RECORD_HASH(BrandConfig)
