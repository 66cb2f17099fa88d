/*
 * Carries out the order rules on orders_, a map by order id, and answers each request as the back
 * end would. Requests from the app look up their order, then pass sends, dish cancellations,
 * recalls and decisions to apply(), which runs them at once or queues them in late_ as the options
 * say. Queued changes run on a later read of their order or in applyLate(). The methods ending in
 * Elsewhere skip that queue, so another device's change can overtake one the app has already been
 * told succeeded.
 */
#include "restaurant.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace restaurant {

namespace {

Answer noOrder() {
    return Answer::refusal(QStringLiteral("Đơn bàn không tồn tại hoặc đã được thanh toán"), 404);
}

} // namespace

QByteArray Answer::bytes() const {
    // A plain text body is written without JSON quotes: "1" goes out as one character, where
    // dump() would give three.
    return QByteArray::fromStdString(plainText && body.is_string() ? body.get<std::string>() : body.dump());
}

Answer Answer::refusal(const QString& message, int status) {
    // The status is given twice, as the reply's own and inside the body.
    return Answer{.status = status, .body = {{"status", status}, {"message", json(message)}}};
}

// The later members read setup_, not the moved-from parameter; this works because setup_ is
// declared, and so built, before them.
Restaurant::Restaurant(Setup setup, Options options)
    : setup_(std::move(setup)), options_(std::move(options)), tables_(setup_.tables), nextOrderId_(setup_.lastOrderId) {
}

// The table must have an "id" and a "name", since the lookups below index both without checking.
void Restaurant::addTable(const Json& table) {
    tables_.push_back(table);
}

// Names come in the floor's order, not in that of the order's tableIds, and ids not on the floor
// are left out.
QString Restaurant::tableNames(const Order& order) const {
    QStringList names;
    for (const Json& table : tables_) {
        if (order.tableIds.contains(integer(table["id"])))
            names << text(table["name"]);
    }
    return names.join(QStringLiteral(", "));
}

std::optional<qint64> Restaurant::freeTable() const {
    QList<qint64> busy;
    for (const auto& [id, order] : orders_)
        busy += order.closed ? QList<qint64>() : order.tableIds;
    for (const Json& table : tables_) {
        if (!busy.contains(integer(table["id"])))
            return integer(table["id"]);
    }
    return std::nullopt;
}

// The pointer stays valid while other orders are added or removed, because a std::map does not
// move its entries; it dangles once this order is erased.
Order* Restaurant::order(qint64 id) {
    const auto found = orders_.find(id);
    return found == orders_.end() ? nullptr : &found->second;
}

const Order* Restaurant::order(qint64 id) const {
    const auto found = orders_.find(id);
    return found == orders_.end() ? nullptr : &found->second;
}

Order* Restaurant::openOrder(qint64 id) {
    Order* found = order(id);
    return found && !found->closed ? found : nullptr;
}

QList<Order*> Restaurant::orders() {
    QList<Order*> all;
    for (auto& [id, order] : orders_)
        all << &order;
    return all;
}

QList<const Order*> Restaurant::orders() const {
    QList<const Order*> all;
    for (const auto& [id, order] : orders_)
        all << &order;
    return all;
}

QList<Order*> Restaurant::openOrders() {
    QList<Order*> open;
    for (auto& [id, order] : orders_) {
        if (!order.closed)
            open << &order;
    }
    return open;
}

Order& Restaurant::createOrder(const QList<qint64>& tableIds, qint64 waiterId) {
    // The id is left at -1, so addOrder gives it the next number.
    return addOrder(Order{.tableIds = tableIds, .waiterId = waiterId, .createdAt = setup_.now()});
}

Order& Restaurant::addOrder(Order order) {
    if (order.id <= 0)
        order.id = ++nextOrderId_;
    // Keeps the counter at or above every id seen. Starting from 100, a new order gets 101 and the
    // code HK-0101; after one is added with id 500, the next gets 501.
    nextOrderId_ = std::max(nextOrderId_, order.id);
    if (order.code.isEmpty())
        order.code = QStringLiteral("HK-%1").arg(order.id, 4, 10, QLatin1Char('0'));
    // The id is copied first because the order is moved from in the next step. An order already
    // stored under that id is replaced.
    const qint64 id = order.id;
    orders_.insert_or_assign(id, std::move(order));
    return orders_.at(id);
}

// Without tables the order is either kept with an empty list or erased, as the options say. After
// an erase the caller's reference is dangling and must not be used.
void Restaurant::changeTables(Order& order, const QList<qint64>& tableIds) {
    if (!tableIds.isEmpty() || options_.cancelledOrder == Options::CancelledOrder::keptWithoutTables)
        order.tableIds = tableIds;
    else
        orders_.erase(order.id);
}

Answer Restaurant::changeOrder(const Json& body) {
    // Going through text() lets table_id be a number, a list or the text of a list.
    const QList<qint64> tables = numbers(text(body.value("table_id", Json())));
    Order* order = openOrder(integer(body.value("order_id", Json())));
    const qint64 sender = integer(body.value("waiter_id", Json()));
    // An open order sent without tables is cancelled.
    if (tables.isEmpty() && order) {
        // Copied now because changeTables may erase the order before the reply is built.
        const qint64 cancelled = order->id;
        if (options_.waiterOnChange == Options::WaiterOnChange::sender)
            order->waiterId = sender;
        changeTables(*order, {});
        return Answer{.body = {{"status", 200}, {"message", "Đã huỷ đơn"}, {"order_id", cancelled}}};
    }
    if (tables.isEmpty())
        return Answer::refusal(QStringLiteral("Chưa chọn bàn"), 400);
    if (!order) {
        order = &createOrder(tables, sender);
    } else {
        // The tables are not empty here, so the order cannot be erased and stays usable below.
        changeTables(*order, tables);
        // A named transfer wins over the sender; a missing waiter_id_transfer reads as -1 and
        // counts as none.
        if (const qint64 transfer = integer(body.value("waiter_id_transfer", Json())); transfer > 0)
            order->waiterId = transfer;
        else if (options_.waiterOnChange == Options::WaiterOnChange::sender)
            order->waiterId = sender;
        // A change of reservation names the order's new one; other changes leave it.
        if (body.contains("sale_name") && !body.value("reservation_crm_id", Json()).is_null())
            order->reservation = text(body["reservation_crm_id"]);
    }
    return Answer{.body = {{"status", 200}, {"message", "Thành công"}, {"order_id", order->id}}};
}

Answer Restaurant::confirmOrders(const Json& body) {
    Order* order = openOrder(integer(body.value("order_id", Json())));
    if (!order)
        return noOrder();
    const qint64 id = order->id;
    const Json items = itemList(body.value("items", Json()));
    // The key alone decides, even when its value is null or empty.
    const bool cancellation = body.contains("content_cancel_order");
    const bool round = addsRound(items, cancellation);
    const bool held = options_.late.changes.contains(cancellation ? Change::cancellation : Change::kitchenSend);
    // Must be worked out before apply() queues this change, or the change would count itself. With
    // 2 rounds stored and 1 held, a held send answers 4, and a held cancellation that adds no
    // round answers 3.
    const qint64 times = held ? nextRound(*order) - (round ? 0 : 1) : 0;
    const QString notes = text(body.value(cancellation ? "content_cancel_order" : "description", Json()));
    // The change captures the id and copies of its data, not the order's pointer, as the order may
    // be posted or erased before a held change runs. It then finds no open order and does nothing.
    apply(cancellation ? Change::cancellation : Change::kitchenSend, id, round, [this, id, items, notes, cancellation] {
        if (Order* open = openOrder(id))
            cancellation ? cancelDishes(*open, items, notes) : send(*open, items, notes);
    });
    // A change that ran at once is already in the history, so the round count is the answer.
    const qint64 timesOrder = held ? times : qint64(this->order(id)->rounds.size());
    return Answer{.body = {{"status", 200},
                           {"message", cancellation ? "Đã huỷ món" : "Đã gửi bếp"},
                           {"times_order", timesOrder}}};
}

Answer Restaurant::recallCancel(const Json& body) {
    const qint64 cancelId = integer(body.value("cancel_line_item_id", Json()));
    for (Order* open : openOrders()) {
        for (const Cancellation& cancellation : open->cancellations) {
            if (cancellation.id != cancelId)
                continue;
            // The return follows at once because the recall may alter the list being looped over.
            // A held recall is answered with success before it has happened.
            apply(Change::recall, open->id, false, [this, cancelId] { recall(cancelId); });
            return Answer{.body = {{"status", 200}}};
        }
    }
    return Answer::refusal(QStringLiteral("Yêu cầu huỷ món không tồn tại"), 404);
}

Answer Restaurant::checkout(qint64 orderId) {
    // Due changes go in before the lookup, so that this read already shows them.
    beforeRead(orderId);
    // Uses order() rather than openOrder(), so a posted order that the options keep can still be
    // read.
    const Order* found = order(orderId);
    if (!found)
        return noOrder();
    // Only counts the read for the changes still held; the order is untouched, so the pointer
    // stays good.
    afterRead(orderId);
    return Answer{.body = checkoutReplyOf(*found)};
}

Answer Restaurant::bill(qint64 orderId) {
    // Bill and checkout reads feed the same counter, so either can bring a held change closer to
    // being applied.
    beforeRead(orderId);
    const Order* found = order(orderId);
    if (!found)
        return noOrder();
    afterRead(orderId);
    return Answer{.body = billReplyOf(*found)};
}

Answer Restaurant::postBill(qint64 orderId) {
    // Posting the same bill twice is refused the second time, whether the order was erased or only
    // marked closed.
    if (!openOrder(orderId))
        return noOrder();
    close(orderId);
    return Answer{.body = "1", .plainText = true};
}

// Held sends and decisions for this order are not removed from late_; when they run they find no
// open order and change nothing.
void Restaurant::close(qint64 orderId) {
    if (options_.postedOrder == Options::PostedOrder::gone)
        orders_.erase(orderId);
    else if (Order* found = order(orderId))
        found->closed = true;
}

Answer Restaurant::decideRequest(const Json& body) {
    Order* found = openOrder(integer(body.value("order_id", Json())));
    const QString requestId = text(body.value("item_order_id", Json()));
    const int status = int(integer(body.value("status", Json()), 0));
    const QString notes = text(body.value("notes", Json()));
    // A missing "items" is kept apart from an empty list, because decide() takes every dish only
    // when none were given.
    const std::optional<Json> ticked = body.contains("items") ? std::optional<Json>(body["items"]) : std::nullopt;
    // Ids are compared as text, so 7 and "7" name the same request. A true result also proves that
    // found is not null.
    const bool known = found && std::any_of(found->requests.begin(), found->requests.end(),
                                            [&](const Json& request) { return text(request["id"]) == requestId; });
    if (!known)
        return Answer::refusal(QStringLiteral("Yêu cầu không tồn tại"), 404);
    const qint64 id = found->id;
    // Only accepting (1) counts as adding a round, since it sends dishes to the kitchen;
    // nextRound() relies on this flag while the decision is held.
    apply(Change::decision, id, status == 1, [this, id, requestId, status, notes, ticked] {
        if (Order* open = openOrder(id))
            decide(*open, requestId, status, notes, ticked);
    });
    return Answer{.body = {{"status", 200}}};
}

Answer Restaurant::releaseCoupon(const Json& body) {
    // Posted orders are included, and the answer is 200 even when the order or the coupon is not
    // found.
    if (Order* found = order(integer(body.value("order_id", Json())))) {
        Json kept = Json::array();
        for (const Json& coupon : found->coupons) {
            if (coupon.value("id", Json()) != body.value("id", Json()))
                kept.push_back(coupon);
        }
        found->coupons = kept;
    }
    return Answer{.body = {{"status", 200}}};
}

std::optional<qint64> Restaurant::sendElsewhere(qint64 orderId, const Json& items, const QString& notes) {
    Order* open = openOrder(orderId);
    return open ? std::optional(send(*open, itemList(items), notes)) : std::nullopt;
}

bool Restaurant::cancelElsewhere(qint64 orderId, qint64 productId, qint64 units, const QString& reason) {
    Order* open = openOrder(orderId);
    // Builds the item as the app sends it, where a cancellation has a negative quantity: 2 units
    // become -2.
    if (open)
        cancelDishes(*open, Json::array({{{"menuItem_id", productId}, {"quantity", -units}}}), reason);
    return open;
}

bool Restaurant::setAdults(qint64 orderId, qint64 adults) {
    Order* open = openOrder(orderId);
    if (open)
        open->adults = adults;
    return open;
}

bool Restaurant::postBillElsewhere(qint64 orderId) {
    return postBill(orderId).status == 200;
}

bool Restaurant::moveElsewhere(qint64 orderId, const QList<qint64>& tableIds) {
    Order* open = openOrder(orderId);
    // An order erased for want of tables still counts as moved, so the result is true.
    if (open)
        changeTables(*open, tableIds);
    return open;
}

bool Restaurant::addGuestRequest(qint64 orderId, const Json& request) {
    Order* open = openOrder(orderId);
    if (open)
        open->requests.push_back(request);
    return open;
}

bool Restaurant::decideElsewhere(qint64 orderId, const QString& requestId, int status, const QString& notes,
                                 const std::optional<Json>& ticked) {
    Order* open = openOrder(orderId);
    // False both when the order is not open and when decide() reports failure.
    return open && decide(*open, requestId, status, notes, ticked);
}

void Restaurant::apply(Change kind, qint64 orderId, bool addsRound, std::function<void()> change) {
    if (!options_.late.changes.contains(kind)) {
        change();
        return;
    }
    // The caller answers without waiting for the change; its read count starts at 0.
    late_.push_back(Held{.orderId = orderId, .addsRound = addsRound, .apply = std::move(change)});
}

void Restaurant::applyLate() {
    std::deque<Held> due;
    // The queue is emptied before anything runs, so a change queued meanwhile waits for the next
    // call and cannot disturb this loop. Read counts are ignored here.
    due.swap(late_);
    for (Held& held : due)
        held.apply();
}

qint64 Restaurant::nextRound(const Order& order) const {
    // Held changes that add no round are skipped, as they take no number.
    const auto held = std::count_if(late_.begin(), late_.end(),
                                    [&order](const Held& each) { return each.orderId == order.id && each.addsRound; });
    return qint64(order.rounds.size()) + held + 1;
}

void Restaurant::beforeRead(qint64 orderId) {
    // Without a read limit, held changes wait for applyLate().
    if (!options_.late.afterReads)
        return;
    std::deque<Held> kept;
    std::vector<std::function<void()>> due;
    for (Held& held : late_) {
        // With afterReads at 1, the first read still shows the old state and raises the count to
        // 1; the second read applies the change before answering. With 0 the first read already
        // applies it. Earlier changes of an order have counted at least as many reads as later
        // ones, so they never fall behind them.
        if (held.orderId == orderId && held.reads >= *options_.late.afterReads)
            due.push_back(std::move(held.apply));
        else
            kept.push_back(std::move(held));
    }
    // The queue is put back in order before the due changes run, so they see only what is still
    // held.
    late_ = std::move(kept);
    for (const std::function<void()>& change : due)
        change();
}

void Restaurant::afterRead(qint64 orderId) {
    for (Held& held : late_) {
        if (held.orderId == orderId)
            ++held.reads;
    }
}

} // namespace restaurant
