/*
 * Holds the chat messages and guest contact data of online orders as records. Each struct ties its
 * members to JSON keys in fields() and compares by all of its members.
 */
#pragma once

#include "base/records/record.h"

// A chat message of an online order.
struct ChatMessageModel {
    // The ids are kept as JSON values rather than integers, so a number and a text both fit. The
    // default is the number -1.
    JsonValue id{Json(-1)};
    JsonValue restaurantId{Json(-1)};
    JsonValue orderId{Json(-1)};
    JsonValue deviceId{Json(-1)};
    QString sender;
    QString userName;
    QString message;
    QString table;
    DateTime createdAt;

    static constexpr const char* kName = "ChatMessageModel";
    // createdAt is the one field marked required; the others have a default to fall back on.
    static constexpr auto fields() {
        return std::tuple{field("id", &ChatMessageModel::id),
                          field("restaurantId", "restaurant_id", &ChatMessageModel::restaurantId),
                          field("orderId", "order_id", &ChatMessageModel::orderId),
                          field("deviceId", "device_id", &ChatMessageModel::deviceId),
                          field("sender", &ChatMessageModel::sender),
                          field("userName", "user_name", &ChatMessageModel::userName),
                          field("message", &ChatMessageModel::message),
                          field("table", &ChatMessageModel::table),
                          field("createdAt", "created_at", &ChatMessageModel::createdAt).required()};
    }
    // Messages are equal only when every member matches, the time included, and not merely the id.
    bool operator==(const ChatMessageModel&) const = default;
};
ZANTHOR_RECORD_HASH(ChatMessageModel)

// Contact data that an online guest left for an order.
struct O2oCustomerInfoModel {
    // Neither field is marked required, so code that shows them must cope with empty text.
    QString name;
    QString phone;

    static constexpr const char* kName = "O2oCustomerInfoModel";
    static constexpr auto fields() {
        return std::tuple{field("name", &O2oCustomerInfoModel::name), field("phone", &O2oCustomerInfoModel::phone)};
    }
    bool operator==(const O2oCustomerInfoModel&) const = default;
};
ZANTHOR_RECORD_HASH(O2oCustomerInfoModel)
