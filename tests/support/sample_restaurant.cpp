/*
 * Registers fixed replies on a FakeBackend and builds the stored login that goes with them. The
 * replies do not depend on earlier calls, so confirming or cancelling something leaves later reads
 * unchanged; a test that needs a change routes the path again. sampleLogin() parses the same
 * login.json that the log-in route serves, so both describe one restaurant, apart from the chat
 * address.
 */
#include "support/sample_restaurant.h"

#include "support/fake_backend.h"

namespace zanthor::test {

void serveSampleRestaurant(FakeBackend& backend) {
    backend.routeJson("POST", "/v1/login", "restaurant/login.json");
    // The last argument is either the JSON itself, as here, or the name of a fixture file, as in
    // the line above.
    backend.routeJson("POST", "/v1/qr-code", R"({"data":{"checkCode":true,"appCheck":"ok"}})");
    backend.routeJson("GET", "/v1/make-waiter-restaurant-category", "restaurant/categories.json");
    backend.routeJson("GET", "/v1/make-menu-search", "restaurant/products.json");
    backend.routeJson("GET", "/v2/list-table-using", "restaurant/list_table_using.json");
    // Each new order gets the id 17, whatever table or guests the request names.
    backend.routeJson("POST", "/v1/make-dine-in-orders", R"({"status":200,"message":"Thành công","order_id":17})");
    backend.routeJson("POST", "/v1/lock-order", R"({"status":200})");
    backend.routeJson("GET", "/v1/status-lock-order", R"({"status":200})");
    backend.routeJson("POST", "/v1/confirm-orders", R"({"status":200,"message":"Đã gửi bếp","times_order":2})");
    // This reply is the bare text "1" and not a JSON object, so it goes through route() with its
    // own content type. The in-bill-tmp route below does the same.
    backend.route("POST", "/v2/print-in-bill-order", FakeReply{.body = "1", .contentType = "text/plain"});
    backend.routeJson("POST", "/v1/confirm-cancel-line-item", R"({"status":200})");
    backend.routeJson("GET", "/v1/orders-for-table", "restaurant/orders_for_table.json");
    backend.routeJson("GET", "/v1/get-data-bill-order", "restaurant/data_bill.json");
    backend.route("POST", "/v1/in-bill-tmp", FakeReply{.body = "1", .contentType = "text/plain"});
    backend.routeJson("POST", "/v1/customer-rating-store", R"({"status":200})");
    backend.routeJson("GET", "/v1/get-invoice-information", "restaurant/invoice.json");
    backend.routeJson("POST", "/v1/save-invoice", R"({"status":200})");
    backend.routeJson("GET", "/v1/user-order-line-item", "restaurant/online_orders.json");
    backend.routeJson("POST", "/v1/update-status-user-order", R"({"status":200})");
    backend.routeJson("POST", "/v1/get-customer-info", "restaurant/customer_info.json");
    backend.routeJson("GET", "/v1/get-payment-method", "restaurant/payment_methods.json");
    backend.routeJson("GET", "/v1/get-bank-information", "restaurant/banks.json");
    backend.routeJson("GET", "/v1/get-information-tax", "restaurant/tax_info.json");
    backend.routeJson("POST", "/v2/generate-qr-code",
                      R"({"status":200,"message":"Thành công","data":"00020101021238570010A000000727"})");
    // The gateway's page is the back end's own, at its address.
    backend.route("GET", "/v1/get-payment-gateway",
                  FakeReply::json(fixture(QStringLiteral("restaurant/payment_gateway.json"))
                                      .replace("http://127.0.0.1/", backend.baseUrl().toUtf8() + '/')));
    // Here the status sits inside data, unlike the flat replies of the other writes.
    backend.routeJson("POST", "/v1/reservation/sync", R"({"data":{"status":200,"data":true}})");
    backend.routeJson("GET", "/v1/reservation", "restaurant/reservations.json");
    // The reservation id is part of the path, so status changes and details are routed for 501
    // only.
    backend.routeJson("PUT", "/v1/reservation/status/501", R"({"status":200})");
    backend.routeJson("GET", "/v1/reservation/detail/501", "restaurant/reservation_detail.json");
    backend.routeJson("POST", "/v2/create-ticket", R"({"status":200,"message":"Đã tạo yêu cầu hỗ trợ"})");
}

LoginResponse sampleLogin(const FakeBackend& backend) {
    LoginResponse login = recordFromJson<LoginResponse>(parseJson(fixture(QStringLiteral("restaurant/login.json"))));
    // The address is copied at this moment, so the login has to be built anew for each new back
    // end. The fixture must contain a restaurant, as it is dereferenced unchecked.
    login.restaurant->urlServerO2o = backend.baseUrl() + QLatin1String(kSampleChatPath);
    return login;
}

} // namespace zanthor::test
