/*
 * Plays the parts of the kitchen, the guests and the discount rules for open orders. Kitchen
 * progress and guest requests are random, while discounts are worked out from the request the
 * caller sends. Changes go partly into the Order passed in and partly through orders_, with chat
 * messages kept beside them under the order's id.
 */
#include "demo_restaurant.h"

#include <QRandomGenerator>

#include <cmath>

namespace demo {

bool DemoRestaurant::advanceKitchen() {
    // bounded(3) gives 0, 1 or 2, so each call of this function says yes one time in three.
    return orders_.advanceKitchen([] { return QRandomGenerator::global()->bounded(3) == 0; });
}

Json DemoRestaurant::paymentMethodsReply() const {
    // The fixture is read anew on each call, so the names written below change this reply alone.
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
    // The total comes from the quantities and prices in the request, not from the order's lines. A
    // price that is not a number counts as 0.
    for (const Json& food : restaurant::itemList(request.value("list_food", Json())))
        total += double(integer(food.value("quantity", Json()), 0)) * text(food.value("unit_price", Json())).toDouble();
    Json policies = restaurant::itemList(request.value("list_coupon", Json()));
    for (const Json& policy : restaurant::itemList(request.value("list_customer_policy", Json())))
        policies.push_back(policy);
    Json results = Json::array();
    for (const Json& policy : policies) {
        double discount = 0;
        for (const Json& part : policy.value("discount", Json::array())) {
            const double amount = double(integer(part.value("amount", Json()), 0));
            // Type 1 is a percentage of the full total, not of what earlier discounts leave; other
            // types are fixed amounts. With a total of 250000, a 10 percent part gives 25000, and
            // a fixed part of 20000 brings that policy to 45000.
            discount += integer(part.value("type", Json()), 0) == 1 ? std::round(total * amount / 100) : amount;
        }
        results.push_back({{"name", policy.value("name", Json(""))}, {"total", discount}});
    }
    const QString phone = text(request.value("phone", Json()));
    // Without a phone the order keeps its customer. An unknown phone stores the empty array from
    // findCustomer, which guestInfo then treats as no customer.
    if (!phone.isEmpty())
        order.customer = customerRecord(findCustomer(phone));
    // Replaces the earlier vouchers, so applying policies twice does not add them up.
    order.vouchers = results;
    return {{"data", {{"status", 200}, {"data", results}, {"dataCreateVouchers", Json::array()}}}};
}

Json DemoRestaurant::addGuestRequest(Order& order) {
    Json items = Json::array();
    const int count = 1 + QRandomGenerator::global()->bounded(3);
    for (int i = 0; i < count; ++i) {
        // Picks from the whole menu, so products_ must not be empty, and the same product can come
        // up twice in one request.
        const Json& product = products_[QRandomGenerator::global()->bounded(int(products_.size()))];
        // The item gets an id of its own; the product's id travels as text in code_product.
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
    orders_.addGuestRequest(order.id, request);
    chatOf(order.id).push_back({{"id", ++nextId_},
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

Json DemoRestaurant::guestInfo(const Order& order) const {
    // A customer record spells its key phoneNumber, as customerRecord writes it, while the reply
    // uses phone.
    if (order.customer.is_object())
        return Json::array({{{"name", order.customer["name"]}, {"phone", order.customer["phoneNumber"]}}});
    return guests_;
}

} // namespace demo
