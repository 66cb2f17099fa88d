#include "demo_restaurant.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstdlib>

namespace demo {

namespace {

// Items of a kitchen send or a cancellation come as the JSON text of a list.
Json itemList(const Json& items) {
    if (items.is_array())
        return items;
    Json parsed = Json::parse(text(items).toStdString(), nullptr, false);
    return parsed.is_array() ? parsed : Json::array();
}

double price(const QString& text) {
    return text.toDouble();
}

} // namespace

Order* DemoRestaurant::order(qint64 id) {
    const auto found = orders_.find(id);
    return found == orders_.end() ? nullptr : &found->second;
}

QList<Order*> DemoRestaurant::openOrders() {
    QList<Order*> open;
    for (auto& [id, order] : orders_)
        open << &order;
    return open;
}

Order& DemoRestaurant::createOrder(const QList<qint64>& tableIds, qint64 waiterId) {
    const qint64 id = ++nextOrderId_;
    Order order{.id = id,
                .tableIds = tableIds,
                .waiterId = waiterId,
                .code = QStringLiteral("HK-%1").arg(id, 4, 10, QLatin1Char('0')),
                .createdAt = nowText()};
    return orders_.emplace(id, order).first->second;
}

qint64 DemoRestaurant::sendToKitchen(Order& order, const Json& items, const QString& notes) {
    KitchenSend send{
        .id = ++nextId_, .createdAt = nowText(), .timesOrder = qint64(order.sends.size()) + 1, .notes = notes};
    for (const Json& item : itemList(items)) {
        const qint64 productId = integer(item.value("menuItem_id", Json()));
        const qint64 quantity = integer(item.value("quantity", Json()), 0);
        const auto product = this->product(productId);
        if (!product || quantity <= 0)
            continue;
        auto line = std::find_if(order.lines.begin(), order.lines.end(),
                                 [&](const OrderLine& known) { return known.productId == productId; });
        if (line == order.lines.end()) {
            order.lines.append(OrderLine{.productId = productId,
                                         .name = text((*product)["name"]),
                                         .unitPrice = text((*product)["unit_price"]),
                                         .unit = text((*product)["unit"]),
                                         .tax = (*product)["tax"].get<double>(),
                                         .printerType = integer((*product)["printer_type"], 2)});
            line = order.lines.end() - 1;
        }
        line->quantity += quantity;
        send.dishes.append(SentDish{.id = ++nextId_,
                                    .productId = productId,
                                    .name = line->name,
                                    .unit = line->unit,
                                    .quantity = quantity,
                                    .note = text(item.value("note", Json()))});
    }
    if (!send.dishes.isEmpty())
        order.sends.append(send);
    return qint64(order.sends.size());
}

void DemoRestaurant::cancelDishes(Order& order, const Json& items, const QString& reason) {
    for (const Json& item : itemList(items)) {
        const qint64 productId = integer(item.value("menuItem_id", Json()));
        for (OrderLine& line : order.lines) {
            if (line.productId != productId)
                continue;
            // The app sends the units to cancel as a negative number.
            const qint64 quantity = std::min(std::abs(integer(item.value("quantity", Json()), 0)), line.quantity);
            if (quantity <= 0)
                break;
            line.quantity -= quantity;
            line.cancelled += quantity;
            line.completed = std::min(line.completed, line.quantity);
            order.itemCancels.push_back({{"id", ++nextId_},
                                         {"menu_item_id", productId},
                                         {"quantity", quantity},
                                         {"name", json(line.name)},
                                         {"note", json(reason)}});
            break;
        }
    }
}

bool DemoRestaurant::recallCancel(qint64 cancelId) {
    for (auto& [id, order] : orders_) {
        for (auto it = order.itemCancels.begin(); it != order.itemCancels.end(); ++it) {
            if ((*it)["id"].get<qint64>() != cancelId)
                continue;
            for (OrderLine& line : order.lines) {
                if (line.productId == (*it)["menu_item_id"].get<qint64>()) {
                    const qint64 quantity = std::min((*it)["quantity"].get<qint64>(), line.cancelled);
                    line.quantity += quantity;
                    line.cancelled -= quantity;
                }
            }
            order.itemCancels.erase(it);
            return true;
        }
    }
    return false;
}

bool DemoRestaurant::advanceKitchen() {
    bool changed = false;
    for (auto& [id, order] : orders_) {
        for (KitchenSend& send : order.sends) {
            for (SentDish& dish : send.dishes) {
                if (dish.status >= 2 || QRandomGenerator::global()->bounded(3) != 0)
                    continue;
                ++dish.status;
                changed = true;
                if (dish.status < 2)
                    continue;
                for (OrderLine& line : order.lines) {
                    if (line.productId == dish.productId)
                        line.completed = std::min(line.quantity, line.completed + dish.quantity);
                }
            }
        }
    }
    return changed;
}

Json DemoRestaurant::checkoutReply(const Order& order) const {
    Json lines = Json::array();
    for (const OrderLine& line : order.lines) {
        lines.push_back({{"id", line.productId},
                         {"quantity", line.quantity},
                         {"unit_price", json(line.unitPrice)},
                         {"name", json(line.name)},
                         {"unit", json(line.unit)},
                         {"tax", line.tax},
                         {"total_ordered", double(line.quantity) * price(line.unitPrice)},
                         {"quantity_cancel", 0},
                         {"printer_type", line.printerType},
                         {"quantity_completed", line.completed},
                         {"cancel_type", 0}});
    }
    Json history = Json::array();
    for (const KitchenSend& send : order.sends) {
        Json dishes = Json::array();
        for (const SentDish& dish : send.dishes)
            dishes.push_back({{"id", dish.id},
                              {"item_id", dish.productId},
                              {"name", json(dish.name)},
                              {"unit", json(dish.unit)},
                              {"notes", json(dish.note)},
                              {"quantity", dish.quantity},
                              {"quantity_cancel", 0},
                              {"status", dish.status}});
        history.push_back({{"id", send.id},
                           {"created_at", json(send.createdAt)},
                           {"times_order", send.timesOrder},
                           {"notes", json(send.notes)},
                           {"line_items", dishes}});
    }
    Json reply = {{"status", 200},
                  {"data", Json::array({{{"id", order.id},
                                         {"order_item", lines},
                                         {"status_cancel", false},
                                         {"item_cancels", order.itemCancels},
                                         {"order_history", history}}})},
                  {"coupons", order.coupons},
                  {"numberOfAdults", order.adults}};
    if (order.customer.is_object())
        reply["customer"] = customerRecord(order.customer);
    return reply;
}

Json DemoRestaurant::billReply(const Order& order) const {
    double total = 0;
    double tax = 0;
    Json lines = Json::array();
    for (const OrderLine& line : order.lines) {
        if (line.quantity <= 0)
            continue;
        const double amount = double(line.quantity) * price(line.unitPrice);
        total += amount;
        tax += std::round(amount * line.tax / 100);
        lines.push_back({{"id", line.productId},
                         {"name", json(line.name)},
                         {"price", price(line.unitPrice)},
                         {"count", line.quantity},
                         {"unit", json(line.unit)},
                         {"tax", line.tax},
                         {"printerType", line.printerType}});
    }
    double voucher = 0;
    for (const Json& applied : order.vouchers)
        voucher += applied.value("total", 0.0);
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

double DemoRestaurant::billTotal(const Order& order) const {
    return billReply(order)["data"]["price"]["total_price_final"].get<double>();
}

void DemoRestaurant::closeOrder(qint64 orderId, double amount) {
    if (Order* found = order(orderId)) {
        found->paid = amount;
        orders_.erase(orderId);
    }
}

void DemoRestaurant::cancelOrder(qint64 orderId) {
    orders_.erase(orderId);
}

Json DemoRestaurant::paymentMethodsReply() const {
    Json reply = fixture(QStringLiteral("payment_methods.json"));
    for (Json& method : reply["data"]) {
        if (method.value("is_gateway", false)) {
            method["name"] = gateway_["name"];
            method["name_en"] = gateway_["name_en"];
        }
    }
    return reply;
}

Json DemoRestaurant::applyPolicies(Order& order, const Json& request) {
    double total = 0;
    for (const Json& food : itemList(request.value("list_food", Json())))
        total += double(integer(food.value("quantity", Json()), 0)) * text(food.value("unit_price", Json())).toDouble();
    Json policies = itemList(request.value("list_coupon", Json()));
    for (const Json& policy : itemList(request.value("list_customer_policy", Json())))
        policies.push_back(policy);
    Json results = Json::array();
    for (const Json& policy : policies) {
        double discount = 0;
        for (const Json& part : policy.value("discount", Json::array())) {
            const double amount = double(integer(part.value("amount", Json()), 0));
            discount += integer(part.value("type", Json()), 0) == 1 ? std::round(total * amount / 100) : amount;
        }
        results.push_back({{"name", policy.value("name", Json(""))}, {"total", discount}});
    }
    const QString phone = text(request.value("phone", Json()));
    if (!phone.isEmpty())
        order.customer = findCustomer(phone);
    order.vouchers = results;
    return {{"data", {{"status", 200}, {"data", results}, {"dataCreateVouchers", Json::array()}}}};
}

Json DemoRestaurant::onlineOrdersReply() {
    Json list = Json::array();
    for (const auto& [id, order] : orders_) {
        list.push_back({{"order_id", id},
                        {"qr_order_o2o", Json::array({json(order.code + QStringLiteral("-QR"))})},
                        {"restaurant_id", kRestaurantId},
                        {"table_name", json(tableNames(order))},
                        {"order_code", json(order.code)},
                        {"user_id", order.waiterId},
                        {"items", order.requests}});
    }
    return {{"data", list}};
}

Json DemoRestaurant::addGuestRequest(Order& order) {
    Json items = Json::array();
    const int count = 1 + QRandomGenerator::global()->bounded(3);
    for (int i = 0; i < count; ++i) {
        const Json& product = products_[QRandomGenerator::global()->bounded(int(products_.size()))];
        items.push_back({{"id", ++nextId_},
                         {"code_product", json(QString::number(product["id"].get<qint64>()))},
                         {"quantity", 1 + QRandomGenerator::global()->bounded(2)},
                         {"note", ""},
                         {"image", product.value("image", Json(""))},
                         {"name", product["name"]},
                         {"note_restaurant", ""}});
    }
    const QString table = tableNames(order);
    const Json request = {{"id", json(QStringLiteral("req-%1").arg(++nextId_))},
                          {"status", 0},
                          {"sender", json(QStringLiteral("Khách ") + table)},
                          {"notes", "Cho mình thêm ít rau thơm"},
                          {"time_order", json(nowText())},
                          {"list_item", items}};
    order.requests.push_back(request);
    order.chat.push_back({{"id", ++nextId_},
                          {"restaurant_id", kRestaurantId},
                          {"order_id", order.id},
                          {"device_id", "guest-qr"},
                          {"sender", "customer"},
                          {"user_name", json(QStringLiteral("Khách ") + table)},
                          {"message", "Em ơi, bàn mình vừa gọi thêm món nhé"},
                          {"table", json(table)},
                          {"created_at", json(nowText())}});
    return request;
}

bool DemoRestaurant::decideRequest(Order& order, const QString& requestId, int status, const QString& notes,
                                   const std::optional<Json>& ticked) {
    for (Json& request : order.requests) {
        if (text(request["id"]) != requestId)
            continue;
        request["status"] = status;
        if (status == 1) {
            // Only the dishes the staff ticked, by their product code; every dish when no list comes.
            QStringList codes;
            if (ticked) {
                for (const Json& item : itemList(*ticked))
                    codes << text(item.value("code_product", Json()));
            }
            Json items = Json::array();
            for (const Json& item : request["list_item"]) {
                if (ticked && !codes.contains(text(item["code_product"])))
                    continue;
                items.push_back({{"menuItem_id", integer(item["code_product"])},
                                 {"quantity", item["quantity"]},
                                 {"note", item["note"]}});
            }
            sendToKitchen(order, items, notes.isEmpty() ? QStringLiteral("Khách gọi qua QR") : notes);
        }
        return true;
    }
    return false;
}

Json DemoRestaurant::guestInfo(const Order& order) const {
    if (order.customer.is_object())
        return Json::array({{{"name", order.customer["name"]}, {"phone", order.customer["phone_number"]}}});
    return guests_;
}

} // namespace demo
