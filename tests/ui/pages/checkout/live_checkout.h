#pragma once

#include "support/fake_backend.h"
#include "support/restaurant_replies.h"
#include "support/test_constants.h"

#include "models/responses/data_bill_response.h"

#include "restaurant/restaurant.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace zanthor::test {

inline const QString kCheckoutCancelPath = QStringLiteral("/v1/confirm-orders");
inline const QString kReleaseCouponPath = QStringLiteral("/v1/mock-api-block-coupon");
inline const QString kLiveCoupon = QStringLiteral("C1");

// Where the checkout tests' restaurant does what a back end may do either way: a cancellation is a round of the
// order's history whose notes are its reason, a line tells its cancelled units in "quantity_cancel" beside those
// ordered, and a posted order is still read (it leaves the open orders and takes no second bill).
inline restaurant::Options checkoutOptions() {
    using Options = restaurant::Options;
    return Options{.cancelledUnits = Options::CancelledUnits::toldApart,
                   .cancellationRecord = Options::CancellationRecord::round,
                   .postedOrder = Options::PostedOrder::stillRead};
}

// The sample restaurant (order 15 on "Bàn 1" with two phở and two coffees, order 16 on "Bàn 2") under the back end's
// rules of orders, over FakeBackend: its order's lines, cancellations, bills and coupons follow what it receives, so
// that reading it back tells what arrived. It also keeps its customers, one per number.
class LiveCheckout {
public:
    static constexpr qint64 kOrder = 15;

    explicit LiveCheckout(FakeBackend& backend, const restaurant::Options& options = checkoutOptions())
        : m_sample(parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")))),
          m_floor(parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")))), m_model(setup(), options) {
        for (const Json& open : m_floor["data"]["user_using"])
            m_model.addOrder(restaurant::Order{.id = open["id"].get<qint64>(),
                                               .tableIds = restaurant::numbers(restaurant::text(open["table_id"])),
                                               .waiterId = open["waiter_id"].get<qint64>(),
                                               .code = restaurant::text(open["order_code"]),
                                               .createdAt = restaurant::text(open["created_at"])});
        orderUnits({{101, 2}, {301, 2}});
        m_model.order(kOrder)->rounds = sampleRounds();
        m_model.order(kOrder)->adults = m_sample["numberOfAdults"].get<qint64>();

        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest& request) {
            return replyOf(m_model.checkout(queriedOrder(request)));
        });
        backend.route("GET", kDataBillPath,
                      [this](const RecordedRequest& request) { return replyOf(m_model.bill(queriedOrder(request))); });
        backend.route("POST", kCheckoutCancelPath, [this](const RecordedRequest& request) {
            const Json body = parseJson(request.body);
            const restaurant::Answer answer = m_model.confirmOrders(body);
            if (answer.status == 200 && body.contains("content_cancel_order"))
                ++m_cancellations;
            return replyOf(answer);
        });
        backend.route("GET", kOrdersPath, [this](const RecordedRequest&) { return replyOf({.body = floorReply()}); });
        backend.route("POST", kBillPath, [this](const RecordedRequest& request) {
            const Json body = parseJson(request.body);
            const restaurant::Answer answer = m_model.postBill(restaurant::integer(body.value("order_id", Json())));
            if (answer.status == 200) {
                ++m_bills;
                m_postedBills << body;
            }
            return replyOf(answer);
        });
        backend.route("POST", kReleaseCouponPath, [this](const RecordedRequest& request) {
            return replyOf(m_model.releaseCoupon(parseJson(request.body)));
        });
        backend.route("POST", kCreateCustomerPath, [this](const RecordedRequest& request) {
            const QString phone = QString::fromStdString(parseJson(request.body)["phone"].get<std::string>());
            // One customer per number.
            if (m_customers.contains(phone))
                return FakeReply{.status = 409, .body = R"({"message":"Đã tồn tại"})"};
            m_customers << phone;
            return FakeReply{.body = R"({"data":{"status":1,"data":null}})"};
        });
        backend.route("POST", kFindCustomerPath, [this](const RecordedRequest& request) {
            const QString phone = QString::fromStdString(parseJson(request.body)["phone_number"].get<std::string>());
            if (!m_customers.contains(phone))
                return FakeReply{.body = R"({"data":{"status":0,"customer":[]}})"};
            const Json found = {
                {"data",
                 {{"status", 1}, {"customer", {{"id", 8}, {"name", "Hà"}, {"phoneNumber", phone.toStdString()}}}}}};
            return FakeReply{.body = QByteArray::fromStdString(found.dump())};
        });
    }

    // The back end's rules themselves: their options, another device's changes, the changes held back.
    restaurant::Restaurant& model() { return m_model; }

    // The dish cancellations taken from this device.
    int cancellations() const { return m_cancellations; }
    // The bills taken, another device's included.
    int bills() const { return m_bills; }
    // The bills this device posted, as sent.
    const QList<Json>& postedBills() const { return m_postedBills; }
    // Order 15's units of the dish on its bill now.
    qint64 billedUnitsOf(qint64 itemId) const { return m_model.billedUnits(kOrder).value(itemId); }

    // Order 15 holds these units of the sample dishes (101 phở, 301 coffee) instead; a dish without units has no
    // line until one is added.
    void orderUnits(const QHash<qint64, qint64>& units) {
        QList<restaurant::Line> lines;
        for (const Json& line : m_sample["data"][0]["order_item"]) {
            const qint64 id = line["id"].get<qint64>();
            const qint64 ordered = units.value(id);
            if (ordered > 0)
                lines << restaurant::Line{.productId = id,
                                          .dish = *dishOf(id),
                                          .ordered = ordered,
                                          .completed = std::min(ordered, line["quantity_completed"].get<qint64>())};
        }
        m_model.order(kOrder)->lines = lines;
    }
    // Another device sends units of a sample dish to the kitchen.
    void addFromAnotherDevice(qint64 itemId, qint64 units) {
        m_model.sendElsewhere(kOrder, Json::array({{{"menuItem_id", itemId}, {"quantity", units}}}), QString());
    }
    // The cancellations answered but not applied yet are applied now.
    void applyLateCancellations() { m_model.applyLate(); }
    int customers(const QString& phone) const { return int(m_customers.count(phone)); }
    // The order holds coupon kLiveCoupon until it is released.
    void holdCoupon() {
        m_model.order(kOrder)->coupons = Json::array(
            {{{"id", kLiveCoupon.toStdString()}, {"name", "Giảm 10%"}, {"is_type", 1}, {"discount", Json::array()}}});
    }
    bool couponHeld() const {
        const Json& coupons = m_model.order(kOrder)->coupons;
        return std::any_of(coupons.begin(), coupons.end(),
                           [](const Json& coupon) { return coupon["id"] == kLiveCoupon.toStdString(); });
    }

    // Another device makes the same change at this instant.
    void billFromAnotherDevice() {
        if (m_model.postBillElsewhere(kOrder))
            ++m_bills;
    }
    void customerFromAnotherDevice(const QString& phone) { m_customers << phone; }
    void couponReleaseFromAnotherDevice() {
        m_model.releaseCoupon({{"id", kLiveCoupon.toStdString()}, {"order_id", kOrder}});
    }
    // A cancellation of these units of dish 101 for the reason.
    void cancellationFromAnotherDevice(const QString& reason, qint64 units) {
        m_model.cancelElsewhere(kOrder, 101, units, reason);
    }

private:
    restaurant::Setup setup() const {
        Json tables = m_floor["data"]["using"];
        for (const Json& table : m_floor["data"]["not_use"])
            tables.push_back(table);
        return restaurant::Setup{.menu = [this](qint64 id) { return dishOf(id); },
                                 .tables = tables,
                                 .now =
                                     [] {
                                         return QStringLiteral("2026-03-05 11:40:00");
                                     }};
    }

    // The sample dishes, as the sample order's lines give them.
    std::optional<restaurant::Dish> dishOf(qint64 id) const {
        for (const Json& line : m_sample["data"][0]["order_item"]) {
            if (line["id"].get<qint64>() == id)
                return restaurant::Dish{.name = restaurant::text(line["name"]),
                                        .unitPrice = restaurant::text(line["unit_price"]),
                                        .unit = restaurant::text(line["unit"]),
                                        .tax = line["tax"].get<double>(),
                                        .printerType = line["printer_type"].get<qint64>(),
                                        .cancelType = line["cancel_type"].get<qint64>()};
        }
        return std::nullopt;
    }

    // The rounds of the sample order's history.
    QList<restaurant::Round> sampleRounds() const {
        QList<restaurant::Round> rounds;
        for (const Json& round : m_sample["data"][0]["order_history"]) {
            QList<restaurant::RoundLine> lines;
            for (const Json& line : round["line_items"])
                lines << restaurant::RoundLine{.id = line["id"].get<qint64>(),
                                               .productId = line["item_id"].get<qint64>(),
                                               .name = restaurant::text(line["name"]),
                                               .unit = restaurant::text(line["unit"]),
                                               .quantity = line["quantity"].get<qint64>()};
            rounds << restaurant::Round{.id = round["id"].get<qint64>(),
                                        .createdAt = restaurant::text(round["created_at"]),
                                        .timesOrder = round["times_order"].get<qint64>(),
                                        .notes = restaurant::text(round["notes"]),
                                        .lines = lines};
        }
        return rounds;
    }

    // The open orders, and the sample restaurant's waiters and printers.
    Json floorReply() const {
        Json reply = m_model.floorReply();
        reply["data"]["waiters"] = m_floor["data"]["waiters"];
        reply["data"]["ip_order"] = m_floor["data"]["ip_order"];
        return reply;
    }

    const Json m_sample;
    const Json m_floor;
    restaurant::Restaurant m_model;
    int m_cancellations = 0;
    int m_bills = 0;
    QList<Json> m_postedBills;
    QStringList m_customers;
};

// The lines of the sample restaurant's bill.
inline QList<LineItemDataBill> liveBillLines() {
    const Json bill = parseJson(fixture(QStringLiteral("restaurant/data_bill.json")));
    return recordFromJson<DataBillResponse>(bill).data.orderLineItems;
}

} // namespace zanthor::test
