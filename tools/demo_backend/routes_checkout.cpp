#include "demo_server.h"

#include <QUrlQuery>

namespace demo {

namespace {

qint64 orderIdOf(const Request& request) {
    const QString fromQuery = request.queryValue(QStringLiteral("order_id"));
    return fromQuery.isEmpty() ? integer(request.json().value("order_id", Json())) : fromQuery.toLongLong();
}

} // namespace

// The bill, payment and its methods, invoices, customers, coupons and policies.
void DemoServer::addCheckoutRoutes() {
    router_.route("GET", QStringLiteral("/v1/get-data-bill-order"),
                  [this](const Request& request) { return Reply::of(restaurant_.orders().bill(orderIdOf(request))); });
    router_.route("POST", QStringLiteral("/v1/in-bill-tmp"), [this](const Request& request) {
        return Reply::of(restaurant_.orders().postBill(orderIdOf(request)));
    });
    router_.route("POST", QStringLiteral("/v1/customer-rating-store"), [](const Request&) {
        return Reply::json({{"status", 200}});
    });
    router_.route("GET", QStringLiteral("/v1/get-invoice-information"), [this](const Request& request) {
        const Order* order = restaurant_.order(orderIdOf(request));
        if (order && restaurant_.invoiceOf(order->id).is_object())
            return Reply::json({{"status", 200}, {"data", restaurant_.invoiceOf(order->id)}});
        return Reply::json(restaurant_.fixture(QStringLiteral("invoice.json")));
    });
    router_.route("POST", QStringLiteral("/v1/save-invoice"), [this](const Request& request) {
        const Json body = request.json();
        if (const Order* order = restaurant_.order(orderIdOf(request)))
            restaurant_.invoiceOf(order->id) = body.value("invoice", Json());
        return Reply::json({{"status", 200}});
    });
    router_.route("GET", QStringLiteral("/v1/get-payment-method"),
                  [this](const Request&) { return Reply::json(restaurant_.paymentMethodsReply()); });
    // Showing the bank's QR code means the guest pays by transfer: the bank reports it a little later.
    router_.route("GET", QStringLiteral("/v1/get-bank-information"), [this](const Request& request) {
        if (const Order* order = restaurant_.order(orderIdOf(request)))
            schedulePaymentResult(order->id, restaurant_.billTotal(*order));
        return Reply::json(restaurant_.fixture(QStringLiteral("banks.json")));
    });
    router_.route("GET", QStringLiteral("/v1/get-information-tax"), [this](const Request& request) {
        const Json known = restaurant_.fixture(QStringLiteral("tax_info.json"));
        if (request.queryValue(QStringLiteral("tax_code")) == text(known["data"]["ma_so_thue"]))
            return Reply::json(known);
        return Reply::json({{"status", 200}, {"data", {{"is_validate", false}, {"ma_so_thue", ""}}}});
    });
    router_.route("POST", QStringLiteral("/v2/generate-qr-code"), [this](const Request& request) {
        const Order* order = restaurant_.order(orderIdOf(request));
        if (!order)
            return noOrder();
        const double total = restaurant_.billTotal(*order);
        schedulePaymentResult(order->id, total);
        const QString qr = QStringLiteral("00020101021238570010A000000727%1%2").arg(order->code).arg(qint64(total));
        return Reply::json({{"status", 200}, {"message", "Thành công"}, {"data", json(qr)}});
    });
    router_.route("GET", QStringLiteral("/v1/get-payment-gateway"), [this](const Request& request) {
        const Order* order = restaurant_.order(orderIdOf(request));
        if (!order)
            return noOrder();
        const QString page = baseUrl() + QStringLiteral("/pay?order_id=%1").arg(order->id);
        return Reply::json({{"status", 200}, {"message", "Thành công"}, {"data", json(page)}});
    });
    // The gateway's page, opened in the browser: opening it pays the order, the bill's total or `amount` when given
    // (a guest who typed a round sum, a gateway fee).
    router_.route("GET", QStringLiteral("/pay"), [this](const Request& request) {
        const Order* order = restaurant_.order(orderIdOf(request));
        if (!order)
            return noOrder();
        bool given = false;
        const double amount = request.queryValue(QStringLiteral("amount")).toDouble(&given);
        schedulePaymentResult(order->id, given ? amount : restaurant_.billTotal(*order));
        return Reply{.body = QStringLiteral("<html><body><h1>Đã thanh toán %1</h1></body></html>")
                                 .arg(order->code.toHtmlEscaped())
                                 .toUtf8(),
                     .contentType = "text/html; charset=utf-8"};
    });

    router_.route("POST", QStringLiteral("/v1/mock-api-promotion"), [this](const Request& request) {
        const Json body = request.json();
        const Json customer = restaurant_.findCustomer(text(body.value("phone_number", Json())));
        if (Order* order = restaurant_.order(orderIdOf(request)); order && customer.is_object())
            order->customer = DemoRestaurant::customerRecord(customer);
        return Reply::json({{"data",
                             {{"status", 200},
                              {"customer", DemoRestaurant::customerRecord(customer)},
                              {"data", restaurant_.policiesFor(customer)}}}});
    });
    router_.route("POST", QStringLiteral("/v1/mock-api-customer"), [this](const Request& request) {
        const Json body = request.json();
        const qint64 id = restaurant_.createCustomer(body);
        if (Order* order = restaurant_.order(orderIdOf(request)))
            order->customer =
                DemoRestaurant::customerRecord(restaurant_.findCustomer(text(body.value("phone", Json()))));
        return Reply::json({{"data", {{"status", 200}, {"data", {{"id", id}}}}}});
    });
    router_.route("POST", QStringLiteral("/v1/mock-api-policy"), [this](const Request& request) {
        Order* order = restaurant_.order(orderIdOf(request));
        return order ? Reply::json(restaurant_.applyPolicies(*order, request.json())) : noOrder();
    });
    router_.route("POST", QStringLiteral("/v1/mock-api-coupon"), [this](const Request& request) {
        const auto coupon = restaurant_.coupon(text(request.json().value("code", Json())));
        if (!coupon)
            return Reply::message(QStringLiteral("Mã giảm giá không hợp lệ hoặc đã hết hạn"), 400);
        if (Order* order = restaurant_.order(orderIdOf(request)))
            order->coupons.push_back(*coupon);
        return Reply::json({{"data", {{"status", 200}, {"data", Json::array({*coupon})}}}});
    });
    router_.route("POST", QStringLiteral("/v1/mock-api-block-coupon"), [this](const Request& request) {
        return Reply::of(restaurant_.orders().releaseCoupon(request.json()));
    });
}

} // namespace demo
