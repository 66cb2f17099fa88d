/*
 * Serves guests' requests, customer details, order chats and reservations over HTTP, with every
 * handler that needs data working on the one shared restaurant_. Decisions on guests' requests go
 * through the order rules, whose Answer is turned into a Reply by Reply::of. For customer details
 * and chats an unknown order yields an empty list, while an unknown reservation is refused with
 * 404.
 */
#include "demo_server.h"

namespace demo {

// Guests' requests from the table QR code, their details and the chat of an order.
void DemoServer::addOnlineRoutes() {
    router_.route("GET", QStringLiteral("/v1/user-order-line-item"),
                  [this](const Request&) { return Reply::json(restaurant_.orders().onlineReply()); });
    router_.route("POST", QStringLiteral("/v1/update-status-user-order"), [this](const Request& request) {
        return Reply::of(restaurant_.orders().decideRequest(request.json()));
    });
    router_.route("POST", QStringLiteral("/v1/get-customer-info"), [this](const Request& request) {
        // A missing or non-numeric order_id becomes -1, which matches no order, so the reply is an
        // empty "data" list.
        const Order* order = restaurant_.order(integer(request.json().value("order_id", Json())));
        return Reply::json({{"data", order ? restaurant_.guestInfo(*order) : Json::array()}});
    });
    // The chat server: /chat/<restaurant>/<order>/<device>.
    router_.routePrefix("GET", QStringLiteral("/chat"), [this](const Request& request) {
        // Piece 1 is the order: /chat/12/101/tablet gives 101. A path that is too short gives 0,
        // as does a piece that is not a number.
        const Order* order = restaurant_.order(request.piecesAfter(QStringLiteral("/chat")).value(1).toLongLong());
        return Reply::json(order && restaurant_.chatOf(order->id).is_array() ? restaurant_.chatOf(order->id)
                                                                             : Json::array());
    });
}

// Today's reservations.
void DemoServer::addReservationRoutes() {
    router_.route("POST", QStringLiteral("/v1/reservation/sync"), [](const Request&) {
        // Nothing is synchronised; the reply is a fixed success with the result nested one level
        // down, under data.data.
        return Reply::json({{"data", {{"status", 200}, {"data", true}}}});
    });
    router_.route("GET", QStringLiteral("/v1/reservation"),
                  [this](const Request&) { return Reply::json(restaurant_.reservationsReply()); });
    router_.routePrefix("PUT", QStringLiteral("/v1/reservation/status"), [this](const Request& request) {
        // The id is the first piece after the prefix, and a missing or non-numeric one becomes 0.
        const qint64 id = request.piecesAfter(QStringLiteral("/v1/reservation/status")).value(0).toLongLong();
        if (!restaurant_.updateReservation(id, request.json()))
            return Reply::message(QStringLiteral("Không tìm thấy đặt bàn"), 404);
        return Reply::json({{"status", 200}});
    });
    router_.routePrefix("GET", QStringLiteral("/v1/reservation/detail"), [this](const Request& request) {
        const auto found = restaurant_.reservation(
            request.piecesAfter(QStringLiteral("/v1/reservation/detail")).value(0).toLongLong());
        if (!found)
            return Reply::message(QStringLiteral("Không tìm thấy đặt bàn"), 404);
        // The reservation sits at data.data, with a status at both levels.
        return Reply::json({{"status", 200}, {"data", {{"status", 200}, {"data", *found}}}});
    });
}

} // namespace demo
