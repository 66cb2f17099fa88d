#include "demo_server.h"

namespace demo {

// Log-in, the waiter code, support tickets and the Zalo Official Account link.
void DemoServer::addAccountRoutes() {
    router_.route("POST", QStringLiteral("/v1/login"), [this](const Request& request) {
        const Json body = request.json();
        const auto reply = restaurant_.login(text(body.value("email", Json())), text(body.value("password", Json())));
        return reply ? Reply::json(*reply) : Reply::message(QStringLiteral("Sai tài khoản hoặc mật khẩu"), 401);
    });
    router_.route("POST", QStringLiteral("/v1/qr-code"), [this](const Request& request) {
        const bool valid = restaurant_.checkWaiterCode(text(request.json().value("code", Json())));
        return Reply::json({{"data", {{"checkCode", valid}, {"appCheck", valid ? "ok" : ""}}}});
    });
    router_.route("POST", QStringLiteral("/v2/create-ticket"), [](const Request&) {
        return Reply::json({{"status", 200}, {"message", "Đã tạo yêu cầu hỗ trợ"}});
    });
    router_.route("GET", QStringLiteral("/v1/get-link-zalo-oa"), [](const Request&) {
        return Reply::json({{"data", {{"data", "https://zalo.me/phohanoi-demo"}}}});
    });
}

// The categories, tags and dishes of the menu, with a picture of every dish.
void DemoServer::addMenuRoutes() {
    router_.route("GET", QStringLiteral("/v1/make-waiter-restaurant-category"),
                  [this](const Request&) { return Reply::json(restaurant_.categoriesReply()); });
    router_.route("GET", QStringLiteral("/v1/make-menu-search"),
                  [this](const Request&) { return Reply::json(restaurant_.productsReply()); });
    router_.routePrefix("GET", QStringLiteral("/images"), [this](const Request& request) {
        const QStringList pieces = request.piecesAfter(QStringLiteral("/images"));
        bool ok = false;
        const qint64 id =
            pieces.value(0).chopped(pieces.value(0).endsWith(QLatin1String(".png")) ? 4 : 0).toLongLong(&ok);
        if (!ok || !restaurant_.product(id))
            return Reply::message(QStringLiteral("Không có ảnh"), 404);
        return Reply{.body = pictures_.png(id, restaurant_.categoryOf(id)), .contentType = "image/png"};
    });
}

} // namespace demo
