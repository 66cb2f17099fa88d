#pragma once

#include "support/fake_backend.h"
#include "support/test_constants.h"

#include "models/responses/data_bill_response.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace zanthor::test {

inline const QString kCheckoutCancelPath = QStringLiteral("/v1/confirm-orders");
inline const QString kReleaseCouponPath = QStringLiteral("/v1/mock-api-block-coupon");
inline const QString kLiveCoupon = QStringLiteral("C1");

// A restaurant whose state follows the cancellations, bills and customers it receives, so that reading it
// back tells what arrived: a cancellation is a round of the order's history with its reason as the notes, a
// paid order leaves the open orders and takes no second bill, a number has one customer. How it shows cancelled
// units and when it applies a cancellation are its options; its bill follows the lines once asked to.
class LiveCheckout {
public:
    // How the back end shows the units a cancellation took off a line.
    enum class CancelledUnits {
        // The line keeps its units; "quantity_cancel" tells those cancelled.
        toldInQuantityCancel,
        // Taken off "quantity"; a line left at 0 stays.
        keptAtZero,
        // Taken off "quantity"; a line left at 0 goes.
        removed,
    };
    CancelledUnits cancelledUnits = CancelledUnits::toldInQuantityCancel;
    // A cancellation is answered at once but applied only by applyLateCancellations().
    bool appliesCancellationsLate = false;

    explicit LiveCheckout(FakeBackend& backend) {
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return linesReply(); });
        backend.route("POST", kCheckoutCancelPath, [this](const RecordedRequest& request) { return cancel(request); });
        backend.route("GET", kOrdersPath, [this](const RecordedRequest& request) { return ordersReply(request); });
        backend.route("POST", kBillPath, [this](const RecordedRequest& request) {
            if (m_bills > 0)
                return FakeReply{.status = 400, .body = R"({"message":"Đơn bàn đã được thanh toán"})"};
            ++m_bills;
            m_postedBills << parseJson(request.body);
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
    // The bills posted here, as sent.
    const QList<Json>& postedBills() const { return m_postedBills; }

    // Order 15 holds these units of the sample dishes (101 phở, 301 coffee) instead; a dish without units has no
    // line until one is added.
    void orderUnits(const QHash<qint64, qint64>& units) {
        m_ordered = units;
        m_lined.clear();
        for (auto dish = units.cbegin(); dish != units.cend(); ++dish)
            if (dish.value() > 0)
                m_lined << dish.key();
    }
    // Another device sends units of a sample dish to the kitchen.
    void addFromAnotherDevice(qint64 itemId, qint64 units) {
        m_ordered[itemId] += units;
        m_lined << itemId;
    }
    // The cancellations answered but not applied yet are applied now.
    void applyLateCancellations() {
        for (const LateCancellation& late : std::exchange(m_late, {})) {
            for (auto dish = late.units.cbegin(); dish != late.units.cend(); ++dish)
                m_cancelled[dish.key()] += dish.value();
            keepRound(late.reason, late.lines);
        }
    }
    // Order 15's bill follows its lines: the units billed of each dish at its price and tax.
    void billFollowsLines(FakeBackend& backend) {
        backend.route("GET", kDataBillPath, [this](const RecordedRequest&) { return billReply(); });
    }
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
    // The units of the dish on the bill.
    qint64 billedUnitsOf(qint64 itemId) const { return m_ordered.value(itemId) - m_cancelled.value(itemId); }

    FakeReply linesReply() const {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        Json lines = Json::array();
        for (Json line : reply["data"][0]["order_item"]) {
            const qint64 id = line["id"].get<qint64>();
            if (!m_lined.contains(id))
                continue;
            if (cancelledUnits == CancelledUnits::toldInQuantityCancel) {
                line["quantity"] = m_ordered.value(id);
                line["quantity_cancel"] = m_cancelled.value(id);
            } else {
                line["quantity"] = billedUnitsOf(id);
                line["quantity_cancel"] = 0;
            }
            if (cancelledUnits == CancelledUnits::removed && billedUnitsOf(id) <= 0)
                continue;
            line["total_ordered"] = line["quantity"].get<qint64>() * std::stoll(line["unit_price"].get<std::string>());
            lines.push_back(line);
        }
        reply["data"][0]["order_item"] = lines;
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
        QHash<qint64, qint64> units;
        for (const Json& item : Json::parse(body["items"].get<std::string>())) {
            const qint64 cancelled = -item["quantity"].get<qint64>();
            units[item["menuItem_id"].get<qint64>()] += cancelled;
            lines.push_back({{"item_id", item["menuItem_id"]}, {"quantity_cancel", cancelled}, {"cancel", true}});
        }
        ++m_cancellations;
        const QString reason = QString::fromStdString(body["content_cancel_order"].get<std::string>());
        // A late cancellation takes the round it will have once applied.
        const qint64 round = qint64(m_rounds.size() + m_late.size()) + 2;
        m_late.push_back({reason, std::move(lines), units});
        if (!appliesCancellationsLate)
            applyLateCancellations();
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Đã huỷ món"}, {"times_order", round}}.dump())};
    }

    FakeReply billReply() const {
        Json bill = parseJson(fixture(QStringLiteral("restaurant/data_bill.json")));
        Json items = Json::array();
        double total = 0.0;
        double tax = 0.0;
        for (Json item : bill["data"]["orderLineItems"]) {
            const qint64 units = billedUnitsOf(item["id"].get<qint64>());
            if (units < 1)
                continue;
            item["count"] = units;
            const double amount = item["price"].get<double>() * double(units);
            total += amount;
            tax += amount * item["tax"].get<double>() / 100;
            items.push_back(item);
        }
        bill["data"]["orderLineItems"] = items;
        bill["data"]["price"] = {{"total_price", total},
                                 {"total_price_voucher", 0},
                                 {"total_price_tax", tax},
                                 {"total_price_final", total + tax}};
        return FakeReply{.body = QByteArray::fromStdString(bill.dump())};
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

    struct LateCancellation {
        QString reason;
        Json lines;
        QHash<qint64, qint64> units;
    };

    QHash<qint64, qint64> m_ordered{{101, 2}, {301, 2}};
    QSet<qint64> m_lined{101, 301};
    QHash<qint64, qint64> m_cancelled;
    std::vector<LateCancellation> m_late;
    QList<Json> m_postedBills;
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
