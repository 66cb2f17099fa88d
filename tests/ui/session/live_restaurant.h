#pragma once

#include "support/fake_backend.h"
#include "support/restaurant_replies.h"
#include "support/test_constants.h"

#include "base/async/clock.h"
#include "base/records/json.h"

#include "restaurant/restaurant.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace zanthor::test::live_restaurant {

constexpr qint64 kOrder = 15;
constexpr qint64 kWaiter = 31;
constexpr qint64 kColleague = 77;
constexpr qint64 kReservation = 502;
inline const QString kReservationStatusPath = QStringLiteral("/v1/reservation/status/502");
inline const QString kKitchenPath = QStringLiteral("/v1/confirm-orders");
inline const QString kDecisionPath = QStringLiteral("/v1/update-status-user-order");
inline const QString kRecallPath = QStringLiteral("/v1/confirm-cancel-line-item");
// The dish of the dearer price; every other dish costs 45 000.
constexpr qint64 kDearerDish = 101;

// The table ids of a request's "table_id", written as "[3,4]".
inline QList<qint64> tableIdsOf(const Json& text) {
    QString list = QString::fromStdString(text.get<std::string>());
    list.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QList<qint64> ids;
    for (const QString& piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << piece.trimmed().toLongLong();
    return ids;
}

// Where the session tests' restaurant does what a back end may do either way: a line cancelled whole is left out,
// a cancellation is a round of the order's history whose notes are its reason, an order sent without tables stays
// listed without them, a posted order is still read, and a change without a transfer gives the order to its sender.
inline restaurant::Options sessionOptions() {
    using Options = restaurant::Options;
    return Options{.cancelledLine = Options::CancelledLine::removed,
                   .cancellationRecord = Options::CancellationRecord::round,
                   .cancelledOrder = Options::CancelledOrder::keptWithoutTables,
                   .postedOrder = Options::PostedOrder::stillRead,
                   .waiterOnChange = Options::WaiterOnChange::sender};
}

// A restaurant whose state follows the changes it receives, so that reading it back tells what arrived: the back
// end's rules of orders over FakeBackend, with order 15 on table 1 and its guest's request g1 waiting. Its dishes are
// any product id, priced by kDearerDish; their cancellations wait for the kitchen display (no ticket is printed).
class LiveRestaurant {
public:
    struct Order {
        QList<qint64> tables;
        qint64 waiterId = kWaiter;
        // "2026-03-05 11:25:00"; none when the back end gives no time.
        QString createdAt;
        // The reservation it serves; none when empty.
        QString reservation;
        // Its bill was posted: it left the open orders.
        bool paid = false;

        bool operator==(const Order&) const = default;
    };

    explicit LiveRestaurant(FakeBackend& backend, const restaurant::Options& options = sessionOptions())
        : m_model(setup(), options) {
        m_model.addOrder(restaurant::Order{.id = kOrder, .tableIds = {1}, .waiterId = kWaiter});
        requestMore();
        backend.route("GET", "/v2/list-table-using",
                      [this](const RecordedRequest&) { return replyOf({.body = m_model.floorReply()}); });
        backend.route("POST", kCreatePath,
                      [this](const RecordedRequest& request) { return replyOf(m_model.changeOrder(bodyOf(request))); });
        backend.route("GET", "/v1/orders-for-table", [this](const RecordedRequest& request) {
            return replyOf(m_model.checkout(queriedOrder(request)));
        });
        backend.route("POST", kKitchenPath, [this](const RecordedRequest& request) {
            return replyOf(m_model.confirmOrders(bodyOf(request)));
        });
        backend.routeJson("GET", QStringLiteral("/v1/reservation/detail/502"),
                          R"({"data":{"data":{"id":502,"status":"2","table":"","table_id":"[]"}}})");
        backend.routeJson("PUT", kReservationStatusPath, R"({"status":200})");
    }

    // The restaurant also takes bills, which close their order, and the guests' requests and their decisions.
    // Each bill of order 15 is kept with the units the order held when it came.
    void takeBillsAndRequests(FakeBackend& backend) {
        backend.route("POST", kBillPath, [this](const RecordedRequest& request) {
            const qint64 order = integer(bodyOf(request).value("order_id", Json()));
            ++m_bills;
            if (order == kOrder)
                m_billsOf15 << billUnits();
            return replyOf(m_model.postBill(order));
        });
        backend.route("GET", kOnlinePath,
                      [this](const RecordedRequest&) { return replyOf({.body = m_model.onlineReply()}); });
        backend.route("POST", kDecisionPath, [this](const RecordedRequest& request) {
            return replyOf(m_model.decideRequest(bodyOf(request)));
        });
    }

    // The restaurant also serves the bills of its orders and withdraws cancel requests.
    void takeCheckouts(FakeBackend& backend) {
        backend.route("GET", kDataBillPath,
                      [this](const RecordedRequest& request) { return replyOf(m_model.bill(queriedOrder(request))); });
        backend.route("POST", kRecallPath, [this](const RecordedRequest& request) {
            ++m_recalls;
            return replyOf(m_model.recallCancel(bodyOf(request)));
        });
    }

    // The back end's rules themselves: another device's changes, the changes it holds back.
    restaurant::Restaurant& model() { return m_model; }
    // The changes answered and not yet applied are applied now.
    void applyLate() { m_model.applyLate(); }
    int lateChanges() const { return m_model.lateChanges(); }

    // Order 15's units of each dish on its bill now.
    QMap<qint64, qint64> billUnits() const { return m_model.billedUnits(kOrder); }
    // The bills of order 15, each with the units it was posted with.
    const QList<QMap<qint64, qint64>>& billsOf15() const { return m_billsOf15; }
    // The recalls of cancel requests received.
    int recalls() const { return m_recalls; }
    qint64 adults() const { return m_model.order(kOrder)->adults; }
    // Another device changes the number of the order's guests.
    void guestsElsewhere() { m_model.setAdults(kOrder, adults() + 1); }

    // The orders on these tables, new ones included.
    int ordersOn(const QList<qint64>& tables) const {
        const QList<const restaurant::Order*> orders = m_model.orders();
        return int(std::count_if(orders.begin(), orders.end(),
                                 [&tables](const restaurant::Order* order) { return order->tableIds == tables; }));
    }
    Order order(qint64 id) const {
        const restaurant::Order* found = m_model.order(id);
        if (!found)
            return {};
        return Order{.tables = found->tableIds,
                     .waiterId = found->waiterId,
                     .createdAt = found->createdAt,
                     .reservation = found->reservation,
                     .paid = found->closed};
    }
    bool isOpen(qint64 id) const { return m_model.order(id) && !m_model.order(id)->closed; }
    // An order opened on another device.
    qint64 openOrder(Order order) {
        for (qint64 table : order.tables)
            if (!std::any_of(m_model.tables().begin(), m_model.tables().end(),
                             [table](const Json& known) { return known["id"].get<qint64>() == table; }))
                m_model.addTable(tableNamed(table));
        return m_model
            .addOrder(restaurant::Order{.tableIds = std::move(order.tables),
                                        .waiterId = order.waiterId,
                                        .createdAt = std::move(order.createdAt),
                                        .reservation = std::move(order.reservation)})
            .id;
    }
    int kitchenSends() const {
        return roundsWhere([](const restaurant::Round&) { return true; });
    }
    // The units of the dish the kitchen received over every round.
    qint64 kitchenUnitsOf(qint64 itemId) const {
        return unitsWhere(itemId, [](const restaurant::Round&) { return true; });
    }
    // The units of the dish in the rounds whose notes are these, and how many such rounds there are.
    qint64 kitchenUnitsNoted(qint64 itemId, const QString& notes) const {
        return unitsWhere(itemId, [&notes](const restaurant::Round& round) { return round.notes == notes; });
    }
    int roundsNoted(const QString& notes) const {
        return roundsWhere([&notes](const restaurant::Round& round) { return round.notes == notes; });
    }
    // The bills posted.
    int bills() const { return m_bills; }
    // Units of the dish cancelled on another device for the reason.
    void cancelElsewhere(qint64 itemId, qint64 units, const QString& reason) {
        m_model.cancelElsewhere(kOrder, itemId, units, reason);
    }
    // The request decided on another device: 1 accepted, 2 turned down.
    void decideElsewhere(const QString& id, qint64 decision) { m_model.decideElsewhere(kOrder, id, int(decision)); }
    // A guest of order 15 asks for more: a new request waits for a decision.
    void requestMore() {
        const Json dish = {{"id", 1},     {"code_product", "A"}, {"quantity", 1},        {"note", ""},
                           {"image", ""}, {"name", "Món A"},     {"note_restaurant", ""}};
        const QString id = QStringLiteral("g%1").arg(m_model.order(kOrder)->requests.size() + 1);
        m_model.addGuestRequest(kOrder, {{"id", id.toStdString()},
                                         {"status", 0},
                                         {"list_item", Json::array({dish})},
                                         {"sender", "Khách"},
                                         {"notes", ""},
                                         {"order_times", 1}});
    }
    // The first request of order 15 that waits for a decision; none when none waits.
    std::optional<QString> waitingRequest() const {
        for (const Json& request : m_model.order(kOrder)->requests)
            if (request["status"] == 0)
                return QString::fromStdString(request["id"].get<std::string>());
        return std::nullopt;
    }
    QStringList requestIds() const {
        QStringList ids;
        for (const Json& request : m_model.order(kOrder)->requests)
            ids << QString::fromStdString(request["id"].get<std::string>());
        return ids;
    }
    // New orders and rounds take the clock's time rather than "2026-03-05 11:25:00".
    void stampNewOrdersWith(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    // A round of order 15 sent to the kitchen from another device: lines {"item_id", "quantity", "notes"}.
    void sendRoundElsewhere(const Json& lines) {
        Json items = Json::array();
        for (const Json& line : lines)
            items.push_back(
                {{"menuItem_id", line["item_id"]}, {"quantity", line["quantity"]}, {"note", line["notes"]}});
        m_model.sendElsewhere(kOrder, items, QString());
    }
    // The order moved (no tables: cancelled) on another device.
    void moveOrder(qint64 id, const QList<qint64>& tables) { m_model.moveElsewhere(id, tables); }

private:
    restaurant::Setup setup() {
        Json tables = Json::array();
        for (qint64 table : {1, 2, 3, 4, 7})
            tables.push_back(tableNamed(table));
        return restaurant::Setup{
            .menu = [](qint64 id) -> std::optional<restaurant::Dish> {
                if (id <= 0)
                    return std::nullopt;
                return restaurant::Dish{.name = QStringLiteral("x"),
                                        .unitPrice = QString::number(id == kDearerDish ? 65000 : 45000),
                                        .unit = QStringLiteral("bát"),
                                        .cancelType = 1};
            },
            .tables = tables,
            .now =
                [this] {
                    return m_clock ? m_clock->now().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   : QStringLiteral("2026-03-05 11:25:00");
                },
            .lastOrderId = 40};
    }

    static Json tableNamed(qint64 table) {
        return {{"id", table}, {"name", "Bàn " + std::to_string(table)}, {"restaurant_id", 12}};
    }

    static Json bodyOf(const RecordedRequest& request) { return parseJson(request.body); }
    static qint64 integer(const Json& value) { return restaurant::integer(value); }

    // The kitchen sends of every order whose round passes.
    template <class Passes>
    int roundsWhere(Passes passes) const {
        int count = 0;
        for (const restaurant::Order* order : m_model.orders())
            for (const restaurant::Round& round : order->rounds)
                count += round.isSend() && passes(round) ? 1 : 0;
        return count;
    }
    template <class Passes>
    qint64 unitsWhere(qint64 itemId, Passes passes) const {
        qint64 units = 0;
        for (const restaurant::Order* order : m_model.orders())
            for (const restaurant::Round& round : order->rounds)
                for (const restaurant::RoundLine& line : round.lines)
                    units += round.isSend() && passes(round) && line.productId == itemId ? line.quantity : 0;
        return units;
    }

    std::shared_ptr<Clock> m_clock;
    restaurant::Restaurant m_model;
    int m_bills = 0;
    QList<QMap<qint64, qint64>> m_billsOf15;
    int m_recalls = 0;
};

} // namespace zanthor::test::live_restaurant
