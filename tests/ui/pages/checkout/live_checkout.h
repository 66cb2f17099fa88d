#pragma once

#include "support/fake_backend.h"
#include "support/test_constants.h"

#include "models/responses/data_bill_response.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace zanthor::test {

inline const QString kCheckoutCancelPath = QStringLiteral("/v1/confirm-orders");

// A restaurant whose state follows the cancellations, bills and customers it receives, so that reading it
// back tells what arrived: a cancellation is a round of the order's history with its reason as the notes.
class LiveCheckout {
public:
    explicit LiveCheckout(FakeBackend& backend) {
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return linesReply(); });
        backend.route("POST", kCheckoutCancelPath, [this](const RecordedRequest& request) { return cancel(request); });
        backend.route("GET", kOrdersPath, [this](const RecordedRequest& request) { return ordersReply(request); });
        backend.route("POST", kBillPath, [this](const RecordedRequest&) {
            ++m_bills;
            return FakeReply{.body = "1", .contentType = "text/plain"};
        });
        backend.route("POST", kCreateCustomerPath, [this](const RecordedRequest& request) {
            m_customers << QString::fromStdString(parseJson(request.body)["phone"].get<std::string>());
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

    int cancellations() const { return m_cancellations; }
    int bills() const { return m_bills; }
    int customers(const QString& phone) const { return int(m_customers.count(phone)); }

private:
    FakeReply linesReply() const {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        for (Json& line : reply["data"][0]["order_item"])
            line["quantity_cancel"] = m_cancelled.value(line["id"].get<qint64>());
        for (const Json& round : m_rounds)
            reply["data"][0]["order_history"].push_back(round);
        return FakeReply{.body = QByteArray::fromStdString(reply.dump())};
    }

    FakeReply cancel(const RecordedRequest& request) {
        const Json body = parseJson(request.body);
        Json lines = Json::array();
        for (const Json& item : Json::parse(body["items"].get<std::string>())) {
            const qint64 units = -item["quantity"].get<qint64>();
            m_cancelled[item["menuItem_id"].get<qint64>()] += units;
            lines.push_back({{"item_id", item["menuItem_id"]}, {"quantity_cancel", units}, {"cancel", true}});
        }
        ++m_cancellations;
        // The sample order has one round before.
        const qint64 round = qint64(m_rounds.size()) + 2;
        m_rounds.push_back({{"id", round},
                            {"created_at", "2026-03-05 11:40:00"},
                            {"times_order", round},
                            {"notes", body["content_cancel_order"]},
                            {"line_items", lines}});
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Đã huỷ món"}, {"times_order", round}}.dump())};
    }

    // The open orders, without order 15 once its bill arrived; the printers whatever was paid.
    FakeReply ordersReply(const RecordedRequest& request) const {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        if (m_bills > 0 && !request.query.hasQueryItem(QStringLiteral("printer_type")))
            reply["data"]["user_using"].erase(0);
        return FakeReply{.body = QByteArray::fromStdString(reply.dump())};
    }

    QHash<qint64, qint64> m_cancelled;
    std::vector<Json> m_rounds;
    int m_cancellations = 0;
    int m_bills = 0;
    QStringList m_customers;
};

// The lines of the sample restaurant's bill.
inline QList<LineItemDataBill> liveBillLines() {
    const Json bill = parseJson(fixture(QStringLiteral("restaurant/data_bill.json")));
    return recordFromJson<DataBillResponse>(bill).data.orderLineItems;
}

} // namespace zanthor::test
