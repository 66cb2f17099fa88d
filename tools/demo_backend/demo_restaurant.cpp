/*
 * Holds the sample restaurant in memory and answers lookups and edits on it. The constructor joins
 * the general fixtures with those under demo/, gives tables and open orders to orders_, and keeps
 * menu, staff, customers and reservations as JSON members. orders_ calls back into dish when it
 * needs a product. Call setAddresses before serving replies, since login, product images and
 * printers depend on it. New customers and changed reservations live in these members alone and
 * are not written back to the fixtures.
 */
#include "demo_restaurant.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace demo {

namespace {

// Throws both when the file cannot be opened and when it is not JSON, so a bad fixture stops the
// constructor instead of leaving half a restaurant.
Json readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = file.readAll();
    // Parsing without exceptions lets the error below name the file.
    Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (parsed.is_discarded())
        throw std::runtime_error("not JSON: " + path.toStdString());
    return parsed;
}

// Adds the elements one by one, because push_back with the whole array would nest it as a single
// element. A null list becomes an array at the first push, and a null source adds nothing.
void append(Json& list, const Json& more) {
    for (const Json& item : more)
        list.push_back(item);
}

// The screens write the word for "table" before a table's name; the sample data's names carry it already.
void dropTableWord(Json& name) {
    static const std::string word = "Bàn ";
    // rfind from position 0 tests only the start, so "Bàn 12" becomes "12" and a name with the
    // word further in stays whole. Both size and substr count bytes, so the multi-byte letter is
    // cut correctly. A null name is left alone.
    if (name.is_string() && name.get<std::string>().rfind(word, 0) == 0)
        name = name.get<std::string>().substr(word.size());
}

} // namespace

QString nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The menu callback keeps this object's address, so a copied or moved object would leave orders_
// asking the old one. It reads products_ at the time of the call, and products_ is filled only in
// the body below.
DemoRestaurant::DemoRestaurant(const QString& dataFolder)
    : folder_(dataFolder),
      orders_(restaurant::Setup{
          .menu = [this](qint64 id) { return dish(id); }, .now = nowText, .restaurantId = kRestaurantId}) {
    loginTemplate_ = fixture(QStringLiteral("login.json"));
    const Json floor = fixture(QStringLiteral("demo/floor.json"));
    const Json menu = fixture(QStringLiteral("demo/menu.json"));
    const Json loyalty = fixture(QStringLiteral("demo/loyalty.json"));

    // Copied by value, as the document that fixture returns is gone once the statement ends.
    const Json categories = fixture(QStringLiteral("categories.json"))["data"];
    categories_ = categories["data"];
    append(categories_, menu["categories"]);
    tags_ = categories["tags"];
    append(tags_, menu["tags"]);
    products_ = fixture(QStringLiteral("products.json"))["data"]["data"];
    append(products_, menu["products"]);

    const Json floorPlan = fixture(QStringLiteral("list_table_using.json"))["data"];
    Json tables = floorPlan["using"];
    append(tables, floorPlan["not_use"]);
    append(tables, floor["tables"]);
    // The tables come from three lists, so sorting by id gives one order whatever list each came
    // from. Every table needs an id, because a const lookup does not add a missing key.
    std::sort(tables.begin(), tables.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
    for (Json& table : tables) {
        // The fixtures' own statuses are dropped: each table enters with 0, and the open orders
        // are added further down.
        table["status"] = 0;
        dropTableWord(table["name"]);
        orders_.addTable(table);
    }
    waiters_ = floorPlan["waiters"];
    append(waiters_, floor["waiters"]);
    printers_ = floorPlan["ip_order"];
    accounts_ = floor["accounts"];
    password_ = text(floor["login_password"]);
    waiterCode_ = text(floor["waiter_code"]);

    const Json found = fixture(QStringLiteral("find_customer.json"))["data"];
    // The fixture has a single customer, so it is wrapped in an array that the others can be
    // appended to.
    customers_ = Json::array({found["customer"]});
    append(customers_, loyalty["customers"]);
    policies_ = loyalty["policies"];
    coupons_ = loyalty["coupons"];
    gateway_ = fixture(QStringLiteral("demo/checkout.json"))["payment_gateway"];
    guests_ = fixture(QStringLiteral("customer_info.json"))["data"];

    reservations_ = fixture(QStringLiteral("reservations.json"))["data"]["data"];
    // The date is taken once, at construction, and moves all sample reservations to that day.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    for (Json& reservation : reservations_)
        reservation["reservation_date"] = today;

    // The open orders of the sample restaurant, with the lines, kitchen sends, requests and chat of the first.
    const Json checkout = fixture(QStringLiteral("orders_for_table.json"))["data"][0];
    // Each open order gets its table, waiter and code here. Only the one whose id equals that of
    // the checkout fixture also gets lines, rounds, requests and chat; the others start without
    // them.
    for (const Json& open : floorPlan["user_using"]) {
        Order order{.id = open["id"].get<qint64>(),
                    .tableIds = {integer(open["table_id"])},
                    .waiterId = open["waiter_id"].get<qint64>(),
                    .code = text(open["order_code"]),
                    .createdAt = nowText()};
        if (order.id == checkout["id"].get<qint64>()) {
            for (const Json& item : checkout["order_item"]) {
                const qint64 productId = item["id"].get<qint64>();
                // The dish details are copied into the line from the checkout fixture, not looked
                // up in products_. The get calls throw if a number is missing or has another type.
                order.lines.append(restaurant::Line{.productId = productId,
                                                    .dish = {.name = text(item["name"]),
                                                             .unitPrice = text(item["unit_price"]),
                                                             .unit = text(item["unit"]),
                                                             .tax = item["tax"].get<double>(),
                                                             .printerType = item["printer_type"].get<qint64>()},
                                                    .ordered = item["quantity"].get<qint64>(),
                                                    .completed = item["quantity_completed"].get<qint64>()});
            }
            for (const Json& sent : checkout["order_history"]) {
                restaurant::Round round{.id = sent["id"].get<qint64>(),
                                        .createdAt = nowText(),
                                        .timesOrder = sent["times_order"].get<qint64>(),
                                        .notes = text(sent["notes"])};
                for (const Json& dish : sent["line_items"])
                    round.lines.append(restaurant::RoundLine{.id = dish["id"].get<qint64>(),
                                                             .productId = dish["item_id"].get<qint64>(),
                                                             .name = text(dish["name"]),
                                                             .unit = text(dish["unit"]),
                                                             .quantity = dish["quantity"].get<qint64>(),
                                                             .status = 2});
                order.rounds.append(round);
            }
            order.requests = fixture(QStringLiteral("online_orders.json"))["data"][0]["items"];
            // Request times are moved to the present, like the creation times of the order and its
            // rounds.
            for (Json& request : order.requests)
                request["time_order"] = nowText().toStdString();
            // A reference, so the assignment below fills the stored chat of this order and not a
            // local copy.
            Json& chat = chatOf(order.id);
            chat = fixture(QStringLiteral("chat_messages.json"));
            for (Json& message : chat)
                dropTableWord(message["table"]);
        }
        orders_.addOrder(order);
    }
}

// Reads the disk on every call and returns a separate document, which the caller may change
// freely. Errors from readJson pass through to the caller.
Json DemoRestaurant::fixture(const QString& name) const {
    return readJson(folder_ + QLatin1Char('/') + name);
}

void DemoRestaurant::setAddresses(const QString& baseUrl, quint16 redisPort, const QList<quint16>& printerPorts) {
    baseUrl_ = baseUrl;
    redisPort_ = redisPort;
    // Printers and ports are paired by position. With three printers and two ports the third keeps
    // its fixture address, and spare ports are ignored.
    for (qsizetype i = 0; i < qsizetype(printers_.size()) && i < printerPorts.size(); ++i) {
        printers_[i]["ip"] = "127.0.0.1";
        printers_[i]["port"] = printerPorts[i];
    }
    // Replaces the image of every product, so product 7 gets a path ending in /images/7.png under
    // the base URL. The loop must come after baseUrl_ is set.
    for (Json& product : products_)
        product["image"] = json(baseUrl_ + QStringLiteral("/images/%1.png").arg(product["id"].get<qint64>()));
}

// One password serves all accounts. The account may be the waiter's user name or the account's
// email, and it needs a waiter with the matching id to succeed. A wrong password and an unknown
// account both give nullopt.
std::optional<Json> DemoRestaurant::login(const QString& account, const QString& password) {
    if (password != password_)
        return std::nullopt;
    for (const Json& known : accounts_) {
        const qint64 waiterId = known["waiter_id"].get<qint64>();
        for (const Json& waiter : waiters_) {
            if (waiter["id"].get<qint64>() != waiterId)
                continue;
            if (text(waiter["user_name"]) != account && text(known["email"]) != account)
                continue;
            // Works on a copy, so template fields not overwritten below reach the client as they
            // are and the next login starts afresh.
            Json reply = loginTemplate_;
            reply["data"] = {{"id", waiterId},
                             {"name", waiter["full_name"]},
                             {"email", known["email"]},
                             {"phone", known["phone"]},
                             {"username", waiter["user_name"]}};
            reply["token"] = json(QStringLiteral("demo-token-%1").arg(waiterId));
            reply["waiter_id"] = waiterId;
            reply["redis_port"] = redisPort_;
            Json& restaurant = reply["restaurant"];
            restaurant["url_server_o2o"] = json(baseUrl_ + QStringLiteral("/chat"));
            // The demo's Redis takes no password.
            restaurant["redis_production"] = {{"host", "127.0.0.1"}, {"port", redisPort_}};
            // Set only on success and shared by the whole restaurant, so the latest login replaces
            // the one before.
            lastWaiterId_ = waiterId;
            return reply;
        }
    }
    return std::nullopt;
}

Json DemoRestaurant::categoriesReply() const {
    // The nested data has the same shape that the constructor unwraps from categories.json.
    return {{"data", {{"status", 200}, {"data", categories_}, {"tags", tags_}}}};
}

Json DemoRestaurant::productsReply() const {
    return {{"data", {{"status", 200}, {"data", products_}}}};
}

// Returns a copy, so changing the result does not touch products_. The search is linear and the
// first match wins.
std::optional<Json> DemoRestaurant::product(qint64 id) const {
    for (const Json& product : products_) {
        if (product["id"].get<qint64>() == id)
            return product;
    }
    return std::nullopt;
}

// Serves orders_ as its menu. An unknown id gives nullopt, but a product that is found must have a
// numeric tax, because get<double> throws on null or text.
std::optional<restaurant::Dish> DemoRestaurant::dish(qint64 id) const {
    const auto found = product(id);
    if (!found)
        return std::nullopt;
    return restaurant::Dish{.name = text((*found)["name"]),
                            .unitPrice = text((*found)["unit_price"]),
                            .unit = text((*found)["unit"]),
                            .tax = (*found)["tax"].get<double>(),
                            .printerType = integer((*found)["printer_type"], 2)};
}

qint64 DemoRestaurant::categoryOf(qint64 productId) const {
    const auto found = product(productId);
    // -1 stands for a product that is not on the menu.
    return found ? integer((*found)["category_id"]) : -1;
}

Json DemoRestaurant::tablesReply(const QList<qint64>& printerTypes) const {
    Json reply = orders_.floorReply();
    Json printers = Json::array();
    for (const Json& printer : printers_) {
        // An empty list of types means no filter, so all printers are returned.
        if (printerTypes.isEmpty() || printerTypes.contains(printer["type"].get<qint64>()))
            printers.push_back(printer);
    }
    // Waiters and printers are added to the data that floorReply has already built, which keeps
    // its tables in place.
    reply["data"]["waiters"] = waiters_;
    reply["data"]["ip_order"] = printers;
    return reply;
}

Json DemoRestaurant::findCustomer(const QString& phone) const {
    for (const Json& customer : customers_) {
        if (text(customer["phone_number"]) == phone)
            return customer;
    }
    // Not found is an empty array, not null; customerRecord, policiesFor and applyPolicies rely on
    // its not being an object.
    return Json::array();
}

// Renames the stored keys, phone_number to phoneNumber for example. Birth date, level and gender
// may be missing and become null, and missing money becomes 0.0, but id, name and phone_number
// must be there. The not-found array passes through unchanged.
Json DemoRestaurant::customerRecord(const Json& customer) {
    if (!customer.is_object())
        return customer;
    return {{"id", customer["id"]},
            {"name", customer["name"]},
            {"phoneNumber", customer["phone_number"]},
            {"dob", customer.value("dob", Json())},
            {"level", customer.value("level", Json())},
            {"gender", customer.value("gender", Json())},
            {"accumulatedMoney", customer.value("accumulated_money", 0.0)}};
}

Json DemoRestaurant::policiesFor(const Json& customer) const {
    if (!customer.is_object())
        return Json::array();
    const std::string level = text(customer["level"]).toStdString();
    // Policies are keyed by the level's name. The contains test must come first, since a const
    // lookup of a missing key is not allowed.
    return policies_.contains(level) ? policies_[level] : Json::array();
}

qint64 DemoRestaurant::createCustomer(const Json& request) {
    const qint64 id = ++nextId_;
    // The last name goes first, and trimming removes the joining space when either part is empty.
    const QString name = (text(request["last_name"]) + QLatin1Char(' ') + text(request["first_name"])).trimmed();
    // The record uses the stored key names, so findCustomer and customerRecord can read it. It
    // goes to the end of the list, and findCustomer returns the first match, so an earlier record
    // with the same phone is still the one found.
    customers_.push_back({{"id", id},
                          {"name", json(name)},
                          {"phone_number", request["phone"]},
                          {"dob", text(request["birthday"]) == QLatin1String("0") ? Json() : request["birthday"]},
                          {"level", "Thành viên"},
                          {"gender", request["gender"]},
                          {"accumulated_money", 0.0}});
    return id;
}

std::optional<Json> DemoRestaurant::coupon(const QString& code) const {
    for (const Json& coupon : coupons_) {
        // Spaces around the typed code and its letter case do not matter, so " abc1 " finds
        // "ABC1".
        if (text(coupon["code"]).compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            Json policy = coupon;
            // The code is removed from the copy only; the stored coupon keeps it and can be found
            // again.
            policy.erase("code");
            return policy;
        }
    }
    return std::nullopt;
}

Json DemoRestaurant::reservationsReply() const {
    return {{"status", 200}, {"data", {{"status", 200}, {"data", reservations_}}}};
}

std::optional<Json> DemoRestaurant::reservation(qint64 id) const {
    for (const Json& reservation : reservations_) {
        if (reservation["id"].get<qint64>() == id)
            return reservation;
    }
    return std::nullopt;
}

// Changes the stored reservation in place, so later replies show it. Returns false when the id is
// unknown.
bool DemoRestaurant::updateReservation(qint64 id, const Json& changes) {
    for (Json& reservation : reservations_) {
        if (reservation["id"].get<qint64>() != id)
            continue;
        // Only these four keys are taken over; anything else in the changes is ignored, and a key
        // that is absent keeps its old value.
        for (const char* key : {"status", "status_name", "table", "table_id"}) {
            if (changes.contains(key))
                reservation[key] = changes[key];
        }
        return true;
    }
    return false;
}

} // namespace demo
