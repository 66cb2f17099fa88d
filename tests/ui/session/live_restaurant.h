#pragma once

#include "support/fake_backend.h"
#include "support/test_constants.h"

#include "base/async/clock.h"
#include "base/records/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zanthor::test::live_restaurant {

constexpr qint64 kOrder = 15;
constexpr qint64 kWaiter = 31;
constexpr qint64 kColleague = 77;
constexpr qint64 kReservation = 502;
inline const QString kReservationStatusPath = QStringLiteral("/v1/reservation/status/502");
inline const QString kKitchenPath = QStringLiteral("/v1/confirm-orders");
inline const QString kDecisionPath = QStringLiteral("/v1/update-status-user-order");
inline const QString kRecallPath = QStringLiteral("/v1/confirm-cancel-line-item");
// The dish whose cancelled units a withdrawn cancel request bills again.
constexpr qint64 kDishOfRecall = 101;

// The table ids of a request's "table_id", written as "[3,4]".
inline QList<qint64> tableIdsOf(const Json& text) {
    QString list = QString::fromStdString(text.get<std::string>());
    list.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QList<qint64> ids;
    for (const QString& piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << piece.trimmed().toLongLong();
    return ids;
}

// A restaurant whose state follows the changes it receives, so that reading it back tells what arrived.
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

    explicit LiveRestaurant(FakeBackend& backend) {
        m_orders.insert(kOrder, Order{{1}, kWaiter});
        backend.route("GET", "/v2/list-table-using", [this](const RecordedRequest&) { return tablesReply(); });
        backend.route("POST", kCreatePath, [this](const RecordedRequest& request) { return changeOrder(request); });
        backend.route("GET", "/v1/orders-for-table", [this](const RecordedRequest&) { return linesReply(); });
        backend.route("POST", kKitchenPath, [this](const RecordedRequest& request) { return sendToKitchen(request); });
        backend.routeJson("GET", QStringLiteral("/v1/reservation/detail/502"),
                          R"({"data":{"data":{"id":502,"status":"2","table":"","table_id":"[]"}}})");
        backend.routeJson("PUT", kReservationStatusPath, R"({"status":200})");
    }

    // The restaurant also takes bills, which close their order, and keeps order 15's online requests, whose status
    // follows the decisions it receives.
    void takeBillsAndRequests(FakeBackend& backend) {
        backend.route("POST", kBillPath, [this](const RecordedRequest& request) { return postBill(request); });
        backend.route("GET", kOnlinePath, [this](const RecordedRequest&) { return requestsReply(); });
        backend.route("POST", kDecisionPath, [this](const RecordedRequest& request) { return decide(request); });
    }

    // The restaurant also serves order 15's checkout: its lines follow the rounds and cancellations it received, its
    // bill their prices, its guests what another device set; a cancel request withdrawn bills a cancelled unit of the
    // dish again. Each bill of order 15 is kept with the units the order held when it came.
    void takeCheckouts(FakeBackend& backend) {
        m_checkout = true;
        backend.route("GET", kDataBillPath, [this](const RecordedRequest&) { return billReply(); });
        backend.route("POST", kRecallPath, [this](const RecordedRequest&) {
            ++m_recalls;
            if (m_recalled < cancelledUnitsOf(kDishOfRecall))
                ++m_recalled;
            return FakeReply{.body = R"({"status":200})"};
        });
    }
    // Order 15's units of each dish on its bill now.
    QMap<qint64, qint64> billUnits() const {
        QMap<qint64, qint64> units;
        for (const Json& round : m_sends)
            for (const Json& line : round["items"]) {
                const qint64 id = line["item_id"].get<qint64>();
                units[id] += isSend(round) ? line["quantity"].get<qint64>() : -line["quantity_cancel"].get<qint64>();
            }
        units[kDishOfRecall] += m_recalled;
        for (auto it = units.begin(); it != units.end();)
            it = it.value() > 0 ? std::next(it) : units.erase(it);
        return units;
    }
    // The bills of order 15, each with the units it was posted with.
    const QList<QMap<qint64, qint64>>& billsOf15() const { return m_billsOf15; }
    int recalls() const { return m_recalls; }
    qint64 adults() const { return m_adults; }
    // Another device changes the number of the order's guests.
    void guestsElsewhere() { ++m_adults; }

    // The orders on these tables, new ones included.
    int ordersOn(const QList<qint64>& tables) const {
        int count = 0;
        for (const Order& order : m_orders)
            count += order.tables == tables ? 1 : 0;
        return count;
    }
    const Order& order(qint64 id) const { return m_orders.find(id).value(); }
    bool isOpen(qint64 id) const { return m_orders.contains(id) && !m_orders.value(id).paid; }
    // An order opened on another device.
    qint64 openOrder(Order order) {
        const qint64 id = 40 + m_orders.size();
        for (qint64 table : order.tables)
            if (!m_tables.contains(table))
                m_tables << table;
        m_orders.insert(id, std::move(order));
        return id;
    }
    int kitchenSends() const { return int(std::count_if(m_sends.begin(), m_sends.end(), isSend)); }
    // The units of the dish the kitchen received over every round.
    qint64 kitchenUnitsOf(qint64 itemId) const {
        qint64 units = 0;
        for (const Json& send : m_sends)
            for (const Json& line : send["items"])
                units += isSend(send) && line["item_id"].get<qint64>() == itemId ? line["quantity"].get<qint64>() : 0;
        return units;
    }
    // The units of the dish in the rounds whose notes are these, and how many such rounds there are.
    qint64 kitchenUnitsNoted(qint64 itemId, const QString& notes) const {
        qint64 units = 0;
        for (const Json& send : m_sends)
            for (const Json& line : send["items"])
                units += isSend(send) && send["notes"] == notes.toStdString() && line["item_id"].get<qint64>() == itemId
                             ? line["quantity"].get<qint64>()
                             : 0;
        return units;
    }
    int roundsNoted(const QString& notes) const {
        return int(std::count_if(m_sends.begin(), m_sends.end(), [&notes](const Json& send) {
            return isSend(send) && send["notes"] == notes.toStdString();
        }));
    }
    // The bills posted.
    int bills() const { return m_bills; }
    // Units of the dish cancelled on another device for the reason.
    void cancelElsewhere(qint64 itemId, qint64 units, const QString& reason) {
        m_sends.push_back({{"items", Json::array({cancelledLine(itemId, units)})},
                           {"notes", reason.toStdString()},
                           {"cancel", true}});
    }
    // The request decided on another device: 1 accepted, 2 turned down.
    void decideElsewhere(const QString& id, qint64 decision) {
        for (auto& [known, status] : m_requests)
            if (known == id)
                status = decision;
    }
    // A guest of order 15 asks for more: a new request waits for a decision.
    void requestMore() { m_requests.append({QStringLiteral("g%1").arg(m_requests.size() + 1), 0}); }
    // The first request of order 15 that waits for a decision; none when none waits.
    std::optional<QString> waitingRequest() const {
        for (const auto& [id, status] : m_requests)
            if (status == 0)
                return id;
        return std::nullopt;
    }
    QStringList requestIds() const {
        QStringList ids;
        for (const auto& [id, status] : m_requests)
            ids << id;
        return ids;
    }
    // New orders take the clock's time rather than "2026-03-05 11:25:00".
    void stampNewOrdersWith(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    // A round of the order sent to the kitchen from another device.
    void sendRoundElsewhere(const Json& lines) { m_sends.push_back({{"items", lines}, {"notes", ""}}); }
    // The order moved (no tables: cancelled) on another device.
    void moveOrder(qint64 id, QList<qint64> tables) { m_orders[id].tables = std::move(tables); }

private:
    FakeReply tablesReply() const {
        Json used = Json::array();
        Json free = Json::array();
        Json mine = Json::array();
        QList<qint64> taken;
        for (auto it = m_orders.cbegin(); it != m_orders.cend(); ++it) {
            if (it->paid)
                continue;
            taken << it->tables;
            QStringList tableText;
            for (qint64 table : it->tables)
                tableText << QString::number(table);
            Json entry = {{"id", it.key()},
                          {"name", "Bàn"},
                          {"misc", "{}"},
                          {"is_restore", 0},
                          {"waiter_id", it->waiterId},
                          {"qr_o2_o", Json::array()},
                          {"order_code", "HK"},
                          {"table_id", tableText.join(QLatin1Char(',')).toStdString()}};
            if (!it->createdAt.isEmpty())
                entry["created_at"] = it->createdAt.toStdString();
            if (!it->reservation.isEmpty())
                entry["reservation_crm_id"] = it->reservation.toStdString();
            mine.push_back(entry);
        }
        for (qint64 table : m_tables) {
            const Json entry = {{"id", table}, {"name", "Bàn " + std::to_string(table)}, {"restaurant_id", 12}};
            (taken.contains(table) ? used : free).push_back(entry);
        }
        const Json body = {{"status", 200}, {"data", {{"not_use", free}, {"using", used}, {"user_using", mine}}}};
        return FakeReply{.body = QByteArray::fromStdString(body.dump())};
    }

    FakeReply changeOrder(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        qint64 id = body["order_id"].get<qint64>();
        if (id == 0)
            id = 40 + m_orders.size();
        Order& order = m_orders[id];
        order.tables = tableIdsOf(body["table_id"]);
        if (body["order_id"].get<qint64>() == 0)
            order.createdAt = m_clock ? m_clock->now().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      : QStringLiteral("2026-03-05 11:25:00");
        const Json& transfer = body["waiter_id_transfer"];
        order.waiterId = transfer.is_null() ? body["waiter_id"].get<qint64>() : transfer.get<qint64>();
        // A change of reservation names the order's new one; other changes leave it.
        if (body["order_id"].get<qint64>() != 0 && body.contains("sale_name") && !body["reservation_crm_id"].is_null())
            order.reservation = body["reservation_crm_id"].is_string()
                                    ? QString::fromStdString(body["reservation_crm_id"].get<std::string>())
                                    : QString::fromStdString(body["reservation_crm_id"].dump());
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Thành công"}, {"order_id", id}}.dump())};
    }

    FakeReply linesReply() const {
        Json history = Json::array();
        for (std::size_t i = 0; i < m_sends.size(); ++i)
            history.push_back({{"id", i + 1},
                               {"created_at", "2026-03-05 11:25:00"},
                               {"times_order", i + 1},
                               {"notes", m_sends[i]["notes"]},
                               {"line_items", m_sends[i]["items"]}});
        Json lines = Json::array();
        if (m_checkout) {
            const QMap<qint64, qint64> units = billUnits();
            for (auto it = units.cbegin(); it != units.cend(); ++it)
                lines.push_back({{"id", it.key()},
                                 {"quantity", it.value()},
                                 {"unit_price", std::to_string(priceOf(it.key()))},
                                 {"name", "x"},
                                 {"unit", "bát"},
                                 {"tax", 0},
                                 {"total_ordered", priceOf(it.key()) * it.value()},
                                 {"quantity_cancel", 0},
                                 // A cancellation of it waits for the kitchen display: no ticket is printed.
                                 {"cancel_type", 1}});
        }
        const Json entry = {{"id", kOrder},
                            {"order_item", lines},
                            {"status_cancel", false},
                            {"item_cancels", Json::array()},
                            {"order_history", history}};
        Json body = {{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}};
        if (m_checkout)
            body["numberOfAdults"] = m_adults;
        return FakeReply{.body = QByteArray::fromStdString(body.dump())};
    }

    static qint64 priceOf(qint64 itemId) { return itemId == kDishOfRecall ? 65000 : 45000; }

    qint64 cancelledUnitsOf(qint64 itemId) const {
        qint64 units = 0;
        for (const Json& round : m_sends)
            for (const Json& line : round["items"])
                units += !isSend(round) && line["item_id"].get<qint64>() == itemId
                             ? line["quantity_cancel"].get<qint64>()
                             : 0;
        return units;
    }

    FakeReply billReply() const {
        Json items = Json::array();
        qint64 total = 0;
        const QMap<qint64, qint64> units = billUnits();
        for (auto it = units.cbegin(); it != units.cend(); ++it) {
            items.push_back({{"id", it.key()},
                             {"name", "x"},
                             {"price", priceOf(it.key())},
                             {"count", it.value()},
                             {"unit", "bát"},
                             {"tax", 0},
                             {"printerType", 2}});
            total += priceOf(it.key()) * it.value();
        }
        const Json bill = {{"data",
                            {{"price",
                              {{"total_price", total},
                               {"total_price_voucher", 0},
                               {"total_price_tax", 0},
                               {"total_price_final", total}}},
                             {"order", {{"id", kOrder}, {"code", "HK-0015"}, {"table_name", "Bàn 1"}}},
                             {"orderLineItems", items}}}};
        return FakeReply{.body = QByteArray::fromStdString(bill.dump())};
    }

    static bool isSend(const Json& round) { return !round.value("cancel", false); }

    FakeReply sendToKitchen(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        if (body.contains("content_cancel_order"))
            return cancelDishes(body);
        Json lines = Json::array();
        for (const Json& item : Json::parse(body["items"].get<std::string>()))
            lines.push_back({{"item_id", item["menuItem_id"]},
                             {"name", "x"},
                             {"quantity", item["quantity"]},
                             {"notes", item["note"]}});
        m_sends.push_back({{"items", lines}, {"notes", body["description"]}});
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Đã gửi bếp"}, {"times_order", m_sends.size()}}.dump())};
    }

    static Json cancelledLine(qint64 itemId, qint64 units) {
        return {{"item_id", itemId},        {"name", "x"},    {"quantity", units},
                {"quantity_cancel", units}, {"cancel", true}, {"notes", ""}};
    }

    // A cancellation is a round of its own whose notes are its reason.
    FakeReply cancelDishes(const Json& body) {
        Json lines = Json::array();
        for (const Json& item : Json::parse(body["items"].get<std::string>()))
            lines.push_back(cancelledLine(item["menuItem_id"].get<qint64>(), std::abs(item["quantity"].get<qint64>())));
        m_sends.push_back({{"items", lines}, {"notes", body["content_cancel_order"]}, {"cancel", true}});
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Đã huỷ món"}, {"times_order", m_sends.size()}}.dump())};
    }

    // A posted bill closes its order.
    FakeReply postBill(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        ++m_bills;
        m_orders[body["order_id"].get<qint64>()].paid = true;
        if (body["order_id"].get<qint64>() == kOrder)
            m_billsOf15 << billUnits();
        return FakeReply{.body = "1", .contentType = "text/plain"};
    }

    FakeReply requestsReply() const {
        Json requests = Json::array();
        for (const auto& [id, status] : m_requests) {
            const Json dish = {{"id", 1},     {"code_product", "A"}, {"quantity", 1},        {"note", ""},
                               {"image", ""}, {"name", "Món A"},     {"note_restaurant", ""}};
            requests.push_back({{"id", id.toStdString()},
                                {"status", status},
                                {"list_item", Json::array({dish})},
                                {"sender", "Khách"},
                                {"notes", ""},
                                {"order_times", 1}});
        }
        const Json order = {{"order_id", kOrder},      {"qr_order_o2o", Json::array({"https://order.example/qr/15"})},
                            {"restaurant_id", 12},     {"table_name", "15"},
                            {"order_code", "HK-0015"}, {"user_id", kWaiter},
                            {"items", requests}};
        return FakeReply{.body = QByteArray::fromStdString(Json{{"data", Json::array({order})}}.dump())};
    }

    FakeReply decide(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        decideElsewhere(QString::fromStdString(body["item_order_id"].get<std::string>()), body["status"].get<qint64>());
        return FakeReply{.body = R"({"status":200})"};
    }

    QMap<qint64, Order> m_orders;
    QList<qint64> m_tables{1, 2, 3, 4, 7};
    // Order 15's online requests and their status: 0 waiting, 1 accepted, 2 cancelled.
    QList<std::pair<QString, qint64>> m_requests{{QStringLiteral("g1"), 0}};
    int m_bills = 0;
    QList<QMap<qint64, qint64>> m_billsOf15;
    bool m_checkout = false;
    qint64 m_adults = 2;
    int m_recalls = 0;
    qint64 m_recalled = 0;
    std::vector<Json> m_sends;
    std::shared_ptr<Clock> m_clock;
};

} // namespace zanthor::test::live_restaurant
