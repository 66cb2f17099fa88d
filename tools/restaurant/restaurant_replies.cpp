/*
 * Builds the JSON replies that show the state of the orders: the checkout view of one order, its
 * bill, the floor with its tables, and the guests' requests. The methods are const and read the
 * shared orders, tables, setup and options, so building a reply changes no order.
 * checkoutReplyOf() follows the options on how cancellations show, while billReplyOf() ignores
 * them and counts billed units only. billTotal() takes its sum out of billReplyOf(), so the two
 * cannot disagree.
 */
#include "restaurant.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace restaurant {

namespace {

double price(const QString& text) {
    return text.toDouble();
}

// A cancelled line tells its units twice, in "quantity" and in "quantity_cancel"; an ordered line
// has 0 in the latter.
Json historyLine(const RoundLine& line) {
    Json written = {{"id", line.id},
                    {"item_id", line.productId},
                    {"name", json(line.name)},
                    {"unit", json(line.unit)},
                    {"notes", json(line.note)},
                    {"quantity", line.quantity},
                    {"quantity_cancel", line.cancel ? line.quantity : 0},
                    {"status", line.status}};
    // An ordered line has no "cancel" key at all, rather than false.
    if (line.cancel)
        written["cancel"] = true;
    return written;
}

} // namespace

Json Restaurant::checkoutReplyOf(const Order& order) const {
    const bool toldApart = options_.cancelledUnits == Options::CancelledUnits::toldApart;
    Json lines = Json::array();
    for (const Line& line : order.lines) {
        // The test is on billed units, so with removed a fully cancelled line goes even when
        // toldApart would still have units to show for it.
        if (line.billed() <= 0 && options_.cancelledLine == Options::CancelledLine::removed)
            continue;
        // With 3 units ordered at 50 and 1 cancelled, toldApart writes quantity 3, quantity_cancel
        // 1 and total_ordered 150; lowered writes the billed 2, 0 and 100. The total follows the
        // quantity shown, so under toldApart it is not the amount billed.
        const qint64 quantity = toldApart ? line.ordered : line.billed();
        Json written = {{"id", line.productId},
                        {"quantity", quantity},
                        {"unit_price", json(line.dish.unitPrice)},
                        {"name", json(line.dish.name)},
                        {"unit", json(line.dish.unit)},
                        {"tax", line.dish.tax},
                        {"total_ordered", double(quantity) * price(line.dish.unitPrice)},
                        {"quantity_cancel", toldApart ? line.cancelled : 0}};
        if (line.dish.printerType)
            written["printer_type"] = *line.dish.printerType;
        written["quantity_completed"] = line.completed;
        written["cancel_type"] = line.dish.cancelType;
        lines.push_back(written);
    }
    // Stays an empty array when cancellations are recorded as rounds; the "item_cancels" key is
    // written either way.
    Json requests = Json::array();
    if (options_.cancellationRecord == Options::CancellationRecord::request) {
        for (const Cancellation& cancellation : order.cancellations)
            requests.push_back({{"id", cancellation.id},
                                {"menu_item_id", cancellation.productId},
                                {"quantity", cancellation.units},
                                {"name", json(cancellation.name)},
                                {"note", json(cancellation.reason)}});
    }
    // Cancelled lines need no case of their own here: under the round option cancelDishes() has
    // already stored them among the order's rounds.
    Json history = Json::array();
    for (const Round& round : order.rounds) {
        Json written = Json::array();
        for (const RoundLine& line : round.lines)
            written.push_back(historyLine(line));
        history.push_back({{"id", round.id},
                           {"created_at", json(round.createdAt)},
                           {"times_order", round.timesOrder},
                           {"notes", json(round.notes)},
                           {"line_items", written}});
    }
    Json reply = {{"status", 200},
                  {"data", Json::array({{{"id", order.id},
                                         {"order_item", lines},
                                         {"status_cancel", false},
                                         {"item_cancels", requests},
                                         {"order_history", history}}})},
                  {"coupons", order.coupons},
                  {"numberOfAdults", order.adults}};
    // The key is left out unless a customer object is held, so a reader never gets a null
    // customer.
    if (order.customer.is_object())
        reply["customer"] = order.customer;
    return reply;
}

// The amounts are summed from the same lines that are listed, and a line with nothing left to bill
// is in neither, whatever the options say.
Json Restaurant::billReplyOf(const Order& order) const {
    double total = 0;
    double tax = 0;
    Json lines = Json::array();
    for (const Line& line : order.lines) {
        if (line.billed() <= 0)
            continue;
        const double amount = double(line.billed()) * price(line.dish.unitPrice);
        total += amount;
        // Tax is rounded line by line to a whole unit and taken on the amount before vouchers. Two
        // lines of 90 at 8% give 7 + 7 = 14, where rounding their sum would give 14.4, also 14;
        // three such lines give 21 against 22.
        tax += std::round(amount * line.dish.tax / 100);
        Json written = {{"id", line.productId},   {"name", json(line.dish.name)}, {"price", price(line.dish.unitPrice)},
                        {"count", line.billed()}, {"unit", json(line.dish.unit)}, {"tax", line.dish.tax}};
        if (line.dish.printerType)
            written["printerType"] = *line.dish.printerType;
        lines.push_back(written);
    }
    double voucher = 0;
    for (const Json& applied : order.vouchers)
        voucher += applied.value("total", 0.0);
    // Vouchers cover at most the dishes, not the tax: with a total of 90, tax of 7 and vouchers of
    // 100, the voucher becomes 90 and the final price 7. Without the cap the final price could
    // fall below zero.
    voucher = std::min(voucher, total);
    return {{"data",
             {{"price",
               {{"total_price", total},
                {"total_price_voucher", voucher},
                {"total_price_tax", tax},
                {"total_price_final", total - voucher + tax}}},
              {"order", {{"id", order.id}, {"code", json(order.code)}, {"table_name", json(tableNames(order))}}},
              {"orderLineItems", lines}}}};
}

double Restaurant::billTotal(const Order& order) const {
    return billReplyOf(order)["data"]["price"]["total_price_final"].get<double>();
}

// Units are added up per product, and a product with none left has no entry. An order that isn't
// found gives an empty map.
QMap<qint64, qint64> Restaurant::billedUnits(qint64 orderId) const {
    QMap<qint64, qint64> units;
    if (const Order* found = order(orderId)) {
        for (const Line& line : found->lines) {
            if (line.billed() > 0)
                units[line.productId] += line.billed();
        }
    }
    return units;
}

// The open orders are gone through first, because they decide which tables count as in use. An
// order without tables is still listed under "user_using", with an empty "table_id", and occupies
// none.
Json Restaurant::floorReply() const {
    Json used = Json::array();
    Json idle = Json::array();
    Json open = Json::array();
    QList<qint64> busy;
    for (const auto& [id, order] : orders_) {
        if (order.closed)
            continue;
        QStringList tableIds;
        for (qint64 table : order.tableIds) {
            busy << table;
            tableIds << QString::number(table);
        }
        // Goes out as JSON text inside a string, through dump(), not as a nested object.
        const Json misc = {{"order_code", order.code.toStdString()}};
        Json entry = {{"id", id},
                      {"name", json(tableNames(order))},
                      {"misc", misc.dump()},
                      {"is_restore", 0},
                      {"waiter_id", order.waiterId},
                      {"qr_o2_o", Json::array()},
                      {"order_code", json(order.code)}};
        if (!order.createdAt.isEmpty())
            entry["created_at"] = json(order.createdAt);
        entry["table_id"] = json(tableIds.join(QLatin1Char(',')));
        if (!order.reservation.isEmpty())
            entry["reservation_crm_id"] = json(order.reservation);
        open.push_back(entry);
    }
    // Each table is a copy, so the status written here stays out of tables_ and is worked out anew
    // for each reply.
    for (Json table : tables_) {
        const bool inUse = busy.contains(integer(table["id"]));
        table["status"] = inUse ? 1 : 0;
        (inUse ? used : idle).push_back(table);
    }
    return {{"status", 200}, {"data", {{"not_use", idle}, {"using", used}, {"user_using", open}}}};
}

// Every order not closed gets an entry, even one whose guests have asked for nothing. The requests
// go out as they are stored, with the status that decide() last wrote.
Json Restaurant::onlineReply() const {
    Json list = Json::array();
    for (const auto& [id, order] : orders_) {
        if (order.closed)
            continue;
        list.push_back({{"order_id", id},
                        {"qr_order_o2o", Json::array({json(order.code + QStringLiteral("-QR"))})},
                        {"restaurant_id", setup_.restaurantId},
                        {"table_name", json(tableNames(order))},
                        {"order_code", json(order.code)},
                        {"user_id", order.waiterId},
                        {"items", order.requests}});
    }
    return {{"data", list}};
}

} // namespace restaurant
