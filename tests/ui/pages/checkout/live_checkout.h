#pragma once

#include "support/fake_backend.h"
#include "support/test_constants.h"

#include "models/responses/data_bill_response.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace zanthor::test {

inline const QString kCheckoutCancelPath = QStringLiteral("/v1/confirm-orders");
inline const QString kReleaseCouponPath = QStringLiteral("/v1/mock-api-block-coupon");
inline const QString kLiveCoupon = QStringLiteral("C1");

// A restaurant whose state follows the cancellations, bills and customers it receives, so that reading it
// back tells what arrived: a cancellation is a round of the order's history with its reason as the notes, a
// paid order leaves the open orders and takes no second bill, a number has one customer.
class LiveCheckout {
public:
    explicit LiveCheckout(FakeBackend& backend) {
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return linesReply(); });
        backend.route("POST", kCheckoutCancelPath, [this](const RecordedRequest& request) { return cancel(request); });
        backend.route("GET", kOrdersPath, [this](const RecordedRequest& request) { return ordersReply(request); });
        backend.route("POST", kBillPath, [this](const RecordedRequest&) {
            if (m_bills > 0)
                return FakeReply{.status = 400, .body = R"({"message":"Đơn bàn đã được thanh toán"})"};
            ++m_bills;
            return FakeReply{.body = "1", .contentType = "text/plain"};
        });
        backend.route("POST", kCreateCustomerPath, [this](const RecordedRequest& request) {
            const QString phone = QString::fromStdString(parseJson(request.body)["phone"].get<std::string>());
            // One customer per number.
            if (m_customers.contains(phone))
                return FakeReply{.status = 409, .body = R"({"message":"Đã tồn tại"})"};
            m_customers << phone;
            return FakeReply{.body = R"({"data":{"status":1,"data":null}})"};
        });
        backend.route("POST", kReleaseCouponPath, [this](const RecordedRequest&) {
            m_couponHeld = false;
            return FakeReply{.body = R"({"status":200})"};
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
    // The order holds coupon kLiveCoupon until it is released.
    void holdCoupon() { m_couponHeld = true; }
    bool couponHeld() const { return m_couponHeld; }

    // Another device makes the same change at this instant.
    void billFromAnotherDevice() { ++m_bills; }
    void customerFromAnotherDevice(const QString& phone) { m_customers << phone; }
    void couponReleaseFromAnotherDevice() { m_couponHeld = false; }
    // A cancellation of these units of dish 101 for the reason.
    void cancellationFromAnotherDevice(const QString& reason, qint64 units) {
        m_cancelled[101] += units;
        keepRound(reason, Json::array({{{"item_id", 101}, {"quantity_cancel", units}, {"cancel", true}}}));
    }

private:
    FakeReply linesReply() const {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        for (Json& line : reply["data"][0]["order_item"])
            line["quantity_cancel"] = m_cancelled.value(line["id"].get<qint64>());
        for (const Json& round : m_rounds)
            reply["data"][0]["order_history"].push_back(round);
        if (m_couponHeld)
            reply["coupons"] = Json::array({{{"id", kLiveCoupon.toStdString()},
                                             {"name", "Giảm 10%"},
                                             {"is_type", 1},
                                             {"discount", Json::array()}}});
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
        const qint64 round =
            keepRound(QString::fromStdString(body["content_cancel_order"].get<std::string>()), std::move(lines));
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Đã huỷ món"}, {"times_order", round}}.dump())};
    }

    // Keeps a round of cancelled lines; its number.
    qint64 keepRound(const QString& reason, Json lines) {
        // The sample order has one round before.
        const qint64 round = qint64(m_rounds.size()) + 2;
        m_rounds.push_back({{"id", round},
                            {"created_at", "2026-03-05 11:40:00"},
                            {"times_order", round},
                            {"notes", reason.toStdString()},
                            {"line_items", std::move(lines)}});
        return round;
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
    bool m_couponHeld = false;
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
