/*
 * Holds the kitchen rounds of an order as nested records: an OrderHistory carries the list of
 * ProductHistory lines that went out in it. Both structs describe themselves through fields(), a
 * tuple that pairs names with member pointers, so generic record code can walk them without
 * knowing the type. Equality is defaulted, so two rounds are equal only when their lines match
 * too, in the same order.
 */
#pragma once

#include "base/records/record.h"

// One line of a round sent to the kitchen: a dish ordered, or a cancellation of a dish.
struct ProductHistory {
    qint64 id = -1;
    qint64 orderTimeId = -1;
    qint64 timesOrder = -1;
    qint64 itemId = -1;
    QString name;
    QString unit;
    QString notes;
    qint64 quantity = 0;
    qint64 quantityCancel = 0;
    qint64 status = 0;
    bool cancel = false;
    JsonMap language;
    std::optional<DateTime> timeByOrderHistory;

    QString getNameView() const;

    static constexpr const char* kName = "ProductHistory";
    // A member added to the struct has to be listed here as well, or it would count in equality
    // yet be absent from the field list.
    static constexpr auto fields() {
        using T = ProductHistory;
        return std::tuple{field("id", &T::id),
                          field("orderTimeId", "order_time_id", &T::orderTimeId),
                          field("timesOrder", "times_order", &T::timesOrder),
                          field("itemId", "item_id", &T::itemId),
                          field("name", &T::name),
                          field("unit", &T::unit),
                          field("notes", &T::notes),
                          field("quantity", &T::quantity),
                          field("quantityCancel", "quantity_cancel", &T::quantityCancel),
                          field("status", &T::status),
                          field("cancel", &T::cancel),
                          field("language", &T::language),
                          field("timeByOrderHistory", "time_by_order_history", &T::timeByOrderHistory)};
    }
    bool operator==(const ProductHistory&) const = default;
};
ZANTHOR_RECORD_HASH(ProductHistory)

// One round in which dishes of an order were sent to the kitchen.
struct OrderHistory {
    qint64 id = -1;
    DateTime createdAt;
    // Starts at 0 here but at -1 in ProductHistory, so default-built records of the two types do
    // not agree on the round.
    qint64 timesOrder = 0;
    QString notes;
    QList<ProductHistory> products;

    static constexpr const char* kName = "OrderHistory";
    static constexpr auto fields() {
        using T = OrderHistory;
        // Only createdAt is marked required. The lines go by line_items, not by the member's name
        // products.
        return std::tuple{field("id", &T::id), field("createdAt", "created_at", &T::createdAt).required(),
                          field("timesOrder", "times_order", &T::timesOrder), field("notes", &T::notes),
                          field("products", "line_items", &T::products)};
    }
    bool operator==(const OrderHistory&) const = default;
};
ZANTHOR_RECORD_HASH(OrderHistory)
