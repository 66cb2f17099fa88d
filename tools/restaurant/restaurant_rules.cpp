/*
 * Applies the changes to an order: sending dishes, cancelling and recalling them, deciding on a
 * guest's request and moving dishes on in the kitchen. Each order keeps two views in step: its
 * lines hold running units per product, its rounds the history of what was sent. send() feeds
 * both, and decide() goes through it when a request is accepted. cancelDishes() records what it
 * took off a line so that recall() can put exactly that back.
 */
#include "restaurant.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace restaurant {

namespace {

// The dishes of a guest's request that an acceptance sends: those ticked ({code_product}), every one when none are.
Json acceptedItems(const Json& request, const std::optional<Json>& ticked) {
    // Only an absent ticked takes every dish; one that is given but yields no codes selects none.
    // The result has the keys that send() reads.
    QStringList codes;
    if (ticked) {
        for (const Json& item : itemList(*ticked))
            codes << text(item.value("code_product", Json()));
    }
    Json items = Json::array();
    for (const Json& item : request.value("list_item", Json::array())) {
        if (ticked && !codes.contains(text(item.value("code_product", Json()))))
            continue;
        items.push_back({{"menuItem_id", integer(item.value("code_product", Json()))},
                         {"quantity", item.value("quantity", Json())},
                         {"note", item.value("note", Json())}});
    }
    return items;
}

} // namespace

// The pointer leads into order.lines, so it must not be kept across an append to that list. Null
// means the product was never sent for this order.
Line* Restaurant::lineOf(Order& order, qint64 productId) {
    const auto found = std::find_if(order.lines.begin(), order.lines.end(),
                                    [productId](const Line& line) { return line.productId == productId; });
    return found == order.lines.end() ? nullptr : &*found;
}

// Answers ahead of the change, without making it, whether a round would come of it. Quantities are
// tested against 0 rather than for being positive, as units to cancel arrive negative.
bool Restaurant::addsRound(const Json& items, bool cancellation) const {
    if (cancellation && options_.cancellationRecord == Options::CancellationRecord::request)
        return false;
    return std::any_of(items.begin(), items.end(), [this](const Json& item) {
        const qint64 productId = integer(item.value("menuItem_id", Json()));
        return productId > 0 && integer(item.value("quantity", Json()), 0) != 0 && setup_.menu(productId);
    });
}

// Unknown dishes and quantities of 0 or less are skipped; if nothing remains, no round is added
// and the returned count of rounds stays as it was.
qint64 Restaurant::send(Order& order, const Json& items, const QString& notes) {
    Round round{.createdAt = setup_.now(), .timesOrder = qint64(order.rounds.size()) + 1, .notes = notes};
    for (const Json& item : items) {
        const qint64 productId = integer(item.value("menuItem_id", Json()));
        const qint64 quantity = integer(item.value("quantity", Json()), 0);
        const std::optional<Dish> dish = productId > 0 ? setup_.menu(productId) : std::nullopt;
        if (!dish || quantity <= 0)
            continue;
        Line* line = lineOf(order, productId);
        // A product has one line however often it is sent: 2 and later 3 units make ordered 5, but
        // two round lines. The line keeps the dish as first looked up, so its price stays that of
        // the first send.
        if (!line) {
            order.lines.append(Line{.productId = productId, .dish = *dish});
            line = &order.lines.last();
        }
        line->ordered += quantity;
        round.lines.append(RoundLine{.id = ++nextId_,
                                     .productId = productId,
                                     .name = dish->name,
                                     .unit = dish->unit,
                                     .note = text(item.value("note", Json())),
                                     .quantity = quantity});
    }
    if (!round.lines.isEmpty()) {
        // Drawn after the ids of its lines: from 10, two dishes get 11 and 12 and the round 13.
        round.id = ++nextId_;
        order.rounds.append(round);
    }
    return qint64(order.rounds.size());
}

qint64 Restaurant::cancelDishes(Order& order, const Json& items, const QString& reason) {
    Round round{.createdAt = setup_.now(), .timesOrder = qint64(order.rounds.size()) + 1, .notes = reason};
    for (const Json& item : items) {
        const qint64 productId = integer(item.value("menuItem_id", Json()));
        // The app sends the units to cancel as a negative number.
        const qint64 units = std::abs(integer(item.value("quantity", Json()), 0));
        const std::optional<Dish> dish = productId > 0 ? setup_.menu(productId) : std::nullopt;
        if (!dish || units == 0)
            continue;
        // The cancellation is kept as asked; it takes off no more units than the bill holds.
        Cancellation cancellation{
            .id = ++nextCancelId_, .productId = productId, .name = dish->name, .units = units, .reason = reason};
        if (Line* line = lineOf(order, productId)) {
            // Asked to cancel 5 with 2 billed, units is 5 but taken is 2. It must be worked out
            // before cancelled is raised; completed is then held to what is still billed.
            cancellation.taken = std::min(units, line->billed());
            line->cancelled += cancellation.taken;
            line->completed = std::min(line->completed, line->billed());
        }
        // Kept under both record options, since recall() searches this list; the round line shares
        // the id, so a recall can name either.
        order.cancellations.append(cancellation);
        round.lines.append(RoundLine{.id = cancellation.id,
                                     .productId = productId,
                                     .name = dish->name,
                                     .unit = dish->unit,
                                     .quantity = units,
                                     .cancel = true});
    }
    if (options_.cancellationRecord == Options::CancellationRecord::round && !round.lines.isEmpty()) {
        round.id = ++nextId_;
        order.rounds.append(round);
    }
    return qint64(order.rounds.size());
}

bool Restaurant::recall(qint64 cancelId) {
    for (Order* open : openOrders()) {
        for (auto it = open->cancellations.begin(); it != open->cancellations.end(); ++it) {
            if (it->id != cancelId)
                continue;
            // Gives back the units taken, not those asked for, and never brings cancelled below 0.
            // The completed count is not raised again.
            if (Line* line = lineOf(*open, it->productId))
                line->cancelled -= std::min(it->taken, line->cancelled);
            open->cancellations.erase(it);
            // Returning at once matters, as erase() has made the iterator invalid.
            return true;
        }
    }
    return false;
}

bool Restaurant::decide(Order& order, const QString& requestId, int status, const QString& notes,
                        const std::optional<Json>& ticked) {
    for (Json& request : order.requests) {
        if (text(request["id"]) != requestId)
            continue;
        // The status is stored whatever it is, but only 1 sends dishes. True means the request was
        // found, not that a round was added.
        request["status"] = status;
        if (status == 1)
            send(order, acceptedItems(request, ticked), notes.isEmpty() ? QStringLiteral("Khách gọi qua QR") : notes);
        return true;
    }
    return false;
}

bool Restaurant::advanceKitchen(const std::function<bool()>& moves) {
    bool changed = false;
    for (Order* open : openOrders()) {
        for (Round& round : open->rounds) {
            for (RoundLine& dish : round.lines) {
                // moves() comes last so that it is asked only about dishes that can still move;
                // each goes at most one step per call.
                if (dish.cancel || dish.status >= 2 || !moves())
                    continue;
                ++dish.status;
                changed = true;
                if (dish.status < 2)
                    continue;
                // On reaching 2 the dish counts as completed, up to the units billed: 3 cooked
                // with 2 still billed gives 2.
                if (Line* line = lineOf(*open, dish.productId))
                    line->completed = std::min(line->billed(), line->completed + dish.quantity);
            }
        }
    }
    return changed;
}

} // namespace restaurant
