#pragma once

#include "support/fake_backend.h"

#include <QByteArray>

namespace zanthor::test {

// A bank account paid through a dynamic QR code, whose result the payment server publishes.
inline const QByteArray kDynamicQrBanks =
    R"({"status":200,"data":[{"code":"VCB01","title":"Tài khoản chính","bank_name":"Vietcombank",)"
    R"("full_name":"NGUYEN VAN HA","bank_number":"1023456789","qr_code":"","list_payment_id":[2],"qr_type":2}]})";
// A bank account with a fixed QR code: a plain transfer, no gateway.
inline const QByteArray kFixedQrBanks =
    R"({"status":200,"data":[{"code":"ACB02","title":"Tài khoản quầy","bank_name":"ACB","full_name":"PHO HA NOI",)"
    R"("bank_number":"2233445566","qr_code":"","list_payment_id":[2],"qr_type":1}]})";

// The back end of the paying road of order 15: the coupon "GIAM10" of 10 %, the policy run that gives 18000 off,
// the discounted bill of 176100, no invoice, and the given bank accounts.
inline void servePaymentRoad(FakeBackend& backend, const QByteArray& banks) {
    backend.routeJson("POST", QStringLiteral("/v1/mock-api-coupon"),
                      R"({"data":{"status":1,"data":[{"id":"C10","name":"GIAM10","program_name":"Khai trương",)"
                      R"("is_type":1,"discount":[]}]}})");
    backend.routeJson(
        "POST", QStringLiteral("/v1/mock-api-policy"),
        R"({"data":{"status":1,"data":[{"name":"GIAM10","total":18000,"is_type":1}],"dataCreateVouchers":[]}})");
    backend.routeJson(
        "GET", QStringLiteral("/v1/get-data-bill-order"),
        R"({"data":{"price":{"total_price":180000,"total_price_voucher":18000,"total_price_tax":14100,)"
        R"("total_price_final":176100},"order":{"id":15,"code":"HK-0015","table_name":"Bàn 1"},"orderLineItems":[)"
        R"({"id":101,"name":"Phở bò tái","price":65000,"count":2,"unit":"bát","tax":8,"printerType":2},)"
        R"({"id":301,"name":"Cà phê sữa đá","price":25000,"count":2,"unit":"cốc","tax":10,"printerType":4}]}})");
    backend.routeJson("GET", QStringLiteral("/v1/get-invoice-information"), R"({"status":200,"data":{}})");
    backend.routeJson("GET", QStringLiteral("/v1/get-bank-information"), banks);
}

} // namespace zanthor::test
