/*
 * Connects the order endpoints to the rules in restaurant_.orders(): each handler takes the body
 * or query, calls one rule and lets Reply::of pass on its status and body. The lock and print
 * endpoints keep no state and answer with fixed values.
 */
#include "demo_server.h"

namespace demo {

Reply noOrder() {
    return Reply::message(QStringLiteral("Đơn bàn không tồn tại hoặc đã được thanh toán"), 404);
}

// Tables, orders, kitchen sends, cancellations and tickets.
void DemoServer::addOrderRoutes() {
    // numbers() takes "[1,2]" as well as "1,2"; without printer_type the list is empty.
    router_.route("GET", QStringLiteral("/v2/list-table-using"), [this](const Request& request) {
        return Reply::json(
            restaurant_.tablesReply(restaurant::numbers(request.queryValue(QStringLiteral("printer_type")))));
    });
    router_.route("POST", QStringLiteral("/v1/make-dine-in-orders"), [this](const Request& request) {
        return Reply::of(restaurant_.orders().changeOrder(request.json()));
    });
    router_.route("POST", QStringLiteral("/v1/lock-order"), [](const Request&) {
        return Reply::json({{"status", 200}});
    });
    // No lock is ever recorded, so this succeeds whether or not lock-order was called before.
    router_.route("GET", QStringLiteral("/v1/status-lock-order"), [](const Request&) {
        return Reply::json({{"status", 200}});
    });
    // Kitchen sends and dish cancellations share this path; confirmOrders tells them apart by the
    // presence of content_cancel_order.
    router_.route("POST", QStringLiteral("/v1/confirm-orders"), [this](const Request& request) {
        return Reply::of(restaurant_.orders().confirmOrders(request.json()));
    });
    // The server prints kitchen and cancel tickets itself; the demo takes them as printed.
    router_.route("POST", QStringLiteral("/v2/print-in-bill-order"), [](const Request&) { return Reply::text("1"); });
    router_.route("POST", QStringLiteral("/v1/confirm-cancel-line-item"), [this](const Request& request) {
        return Reply::of(restaurant_.orders().recallCancel(request.json()));
    });
    // This GET can change state: checkout counts as a read and may first apply changes held back
    // for the order. A missing order_id becomes 0 and is refused with 404.
    router_.route("GET", QStringLiteral("/v1/orders-for-table"), [this](const Request& request) {
        return Reply::of(restaurant_.orders().checkout(request.queryValue(QStringLiteral("order_id")).toLongLong()));
    });
}

} // namespace demo
