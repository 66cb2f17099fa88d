#pragma once

#include "support/fake_backend.h"
#include "support/test_constants.h"

#include "base/async/clock.h"
#include "base/records/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zanthor::test::live_restaurant {

constexpr qint64 kOrder = 15;
constexpr qint64 kWaiter = 31;
constexpr qint64 kColleague = 77;
constexpr qint64 kReservation = 502;
inline const QString kReservationStatusPath = QStringLiteral("/v1/reservation/status/502");
inline const QString kKitchenPath = QStringLiteral("/v1/confirm-orders");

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
        // The reservation the order serves; null for none.
        Json reservation;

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

    // The orders on these tables, new ones included.
    int ordersOn(const QList<qint64>& tables) const {
        int count = 0;
        for (const Order& order : m_orders)
            count += order.tables == tables ? 1 : 0;
        return count;
    }
    const Order& order(qint64 id) const { return m_orders.find(id).value(); }
    // An order opened on another device.
    qint64 openOrder(Order order) {
        const qint64 id = 40 + m_orders.size();
        m_orders.insert(id, std::move(order));
        return id;
    }
    int kitchenSends() const { return int(m_sends.size()); }
    // The units of the dish the kitchen received over every round.
    qint64 kitchenUnitsOf(qint64 itemId) const {
        qint64 units = 0;
        for (const Json& send : m_sends)
            for (const Json& line : send["items"])
                units += line["item_id"].get<qint64>() == itemId ? line["quantity"].get<qint64>() : 0;
        return units;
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
            if (!it->reservation.is_null())
                entry["reservation_crm_id"] = it->reservation;
            mine.push_back(entry);
        }
        for (qint64 table : {1, 2, 3, 4, 7}) {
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
        order.reservation = body["reservation_crm_id"];
        if (body["order_id"].get<qint64>() == 0)
            order.createdAt = m_clock ? m_clock->now().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      : QStringLiteral("2026-03-05 11:25:00");
        const Json& transfer = body["waiter_id_transfer"];
        order.waiterId = transfer.is_null() ? body["waiter_id"].get<qint64>() : transfer.get<qint64>();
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
        const Json entry = {{"id", kOrder},
                            {"order_item", Json::array()},
                            {"status_cancel", false},
                            {"item_cancels", Json::array()},
                            {"order_history", history}};
        const Json body = {{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}};
        return FakeReply{.body = QByteArray::fromStdString(body.dump())};
    }

    FakeReply sendToKitchen(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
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

    QMap<qint64, Order> m_orders;
    std::vector<Json> m_sends;
    std::shared_ptr<Clock> m_clock;
};

} // namespace zanthor::test::live_restaurant
