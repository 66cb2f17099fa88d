#include "demo_server.h"

#include <QRegularExpression>

namespace demo {

namespace {

// "[1, 2]" or "1,2": the whole numbers in it.
QList<qint64> numbers(const QString& text) {
    QList<qint64> found;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto match = digits.globalMatch(text); match.hasNext();)
        found << match.next().captured().toLongLong();
    return found;
}

} // namespace

Reply noOrder() {
    return Reply::message(QStringLiteral("Đơn bàn không tồn tại hoặc đã được thanh toán"), 404);
}

// Tables, orders, kitchen sends, cancellations and tickets.
void DemoServer::addOrderRoutes() {
    router_.route("GET", QStringLiteral("/v2/list-table-using"), [this](const Request& request) {
        return Reply::json(restaurant_.tablesReply(numbers(request.queryValue(QStringLiteral("printer_type")))));
    });
    router_.route("POST", QStringLiteral("/v1/make-dine-in-orders"), [this](const Request& request) {
        const Json body = request.json();
        const QList<qint64> tables = numbers(text(body.value("table_id", Json())));
        Order* order = restaurant_.order(integer(body.value("order_id", Json())));
        // An open order sent without tables is cancelled.
        if (tables.isEmpty() && order) {
            const qint64 cancelled = order->id;
            restaurant_.cancelOrder(cancelled);
            return Reply::json({{"status", 200}, {"message", "Đã huỷ đơn"}, {"order_id", cancelled}});
        }
        if (tables.isEmpty())
            return Reply::message(QStringLiteral("Chưa chọn bàn"), 400);
        if (!order) {
            order = &restaurant_.createOrder(tables, integer(body.value("waiter_id", Json())));
        } else {
            order->tableIds = tables;
            if (const qint64 transfer = integer(body.value("waiter_id_transfer", Json())); transfer > 0)
                order->waiterId = transfer;
        }
        return Reply::json({{"status", 200}, {"message", "Thành công"}, {"order_id", order->id}});
    });
    router_.route("POST", QStringLiteral("/v1/lock-order"), [](const Request&) {
        return Reply::json({{"status", 200}});
    });
    router_.route("GET", QStringLiteral("/v1/status-lock-order"), [](const Request&) {
        return Reply::json({{"status", 200}});
    });
    router_.route("POST", QStringLiteral("/v1/confirm-orders"), [this](const Request& request) {
        const Json body = request.json();
        Order* order = restaurant_.order(integer(body.value("order_id", Json())));
        if (!order)
            return noOrder();
        if (body.contains("content_cancel_order")) {
            restaurant_.cancelDishes(*order, body.value("items", Json()), text(body["content_cancel_order"]));
            return Reply::json({{"status", 200}, {"message", "Đã huỷ món"}, {"times_order", order->sends.size()}});
        }
        const qint64 times =
            restaurant_.sendToKitchen(*order, body.value("items", Json()), text(body.value("description", Json())));
        return Reply::json({{"status", 200}, {"message", "Đã gửi bếp"}, {"times_order", times}});
    });
    // The server prints kitchen and cancel tickets itself; the demo takes them as printed.
    router_.route("POST", QStringLiteral("/v2/print-in-bill-order"), [](const Request&) { return Reply::text("1"); });
    router_.route("POST", QStringLiteral("/v1/confirm-cancel-line-item"), [this](const Request& request) {
        if (!restaurant_.recallCancel(integer(request.json().value("cancel_line_item_id", Json()))))
            return Reply::message(QStringLiteral("Yêu cầu huỷ món không tồn tại"), 404);
        return Reply::json({{"status", 200}});
    });
    router_.route("GET", QStringLiteral("/v1/orders-for-table"), [this](const Request& request) {
        const Order* order = restaurant_.order(request.queryValue(QStringLiteral("order_id")).toLongLong());
        return order ? Reply::json(restaurant_.checkoutReply(*order)) : noOrder();
    });
}

} // namespace demo
