#pragma once

#include "json_values.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace restaurant {

// A dish of the menu as an order's lines and bill show it.
struct Dish {
    QString name;
    // A decimal number in text form.
    QString unitPrice;
    QString unit;
    double tax = 0;
    std::optional<qint64> printerType;
    // 0: a cancellation of it is printed at once; any other kind waits for the kitchen display.
    qint64 cancelType = 0;
};

// The menu: the dish of a product id; none for an id that is not on it.
using Catalogue = std::function<std::optional<Dish>(qint64 productId)>;

// A line of an order: one dish, all its kitchen sends together.
struct Line {
    qint64 productId = -1;
    Dish dish;
    // Units sent to the kitchen, of them units cancelled, and units brought to the table.
    qint64 ordered = 0;
    qint64 cancelled = 0;
    qint64 completed = 0;

    qint64 billed() const { return ordered - cancelled; }
};

// A line of a round: units of a dish sent, or cancelled (its id is then the cancellation's).
struct RoundLine {
    qint64 id = -1;
    qint64 productId = -1;
    QString name;
    QString unit;
    QString note;
    qint64 quantity = 0;
    bool cancel = false;
    // Ordered (0), cooking (1), served (2).
    int status = 0;
};

// A kitchen send of the order, or a cancellation where cancellations are kept as rounds.
struct Round {
    qint64 id = -1;
    QString createdAt;
    qint64 timesOrder = 1;
    QString notes;
    QList<RoundLine> lines;

    bool isSend() const { return lines.isEmpty() || !lines.constFirst().cancel; }
};

// Units of one dish cancelled for a reason; a recall of its id bills what it took off again.
struct Cancellation {
    qint64 id = -1;
    qint64 productId = -1;
    QString name;
    // The units asked for, and those it took off the line (no more than were billed).
    qint64 units = 0;
    qint64 taken = 0;
    QString reason;
};

struct Order {
    qint64 id = -1;
    QList<qint64> tableIds;
    qint64 waiterId = -1;
    QString code;
    // "yyyy-MM-dd HH:mm:ss"; none when empty.
    QString createdAt;
    // The reservation it serves; none when empty.
    QString reservation;
    QList<Line> lines;
    QList<Round> rounds;
    // The cancellations not recalled.
    QList<Cancellation> cancellations;
    // The guests' requests from the table's code, as the back end lists them.
    Json requests = Json::array();
    // The customer as the order-lines reply gives it; none when not an object.
    Json customer;
    Json coupons = Json::array();
    // The discounts applied to the bill, each with its "total".
    Json vouchers = Json::array();
    qint64 adults = 2;
    // Its bill was posted.
    bool closed = false;
};

} // namespace restaurant
