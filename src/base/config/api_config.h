#pragma once

#include <QString>

// The back end's endpoints as paths. The REST client puts a path after the server address of its login
// context (no separator added, nothing trimmed), so a request started after the address changed goes to the
// new server. The configured address is also kept here for what reports show of it.
class ApiConfig {
public:
    // Keeps the configured address unchanged; requests do not read it.
    static void changeApi(const QString& url);

    static inline QString baseUrl;

    static inline const QString login = QStringLiteral("/v1/login");
    static inline const QString waiterRestaurantCategory = QStringLiteral("/v1/make-waiter-restaurant-category");
    static inline const QString menuSearch = QStringLiteral("/v1/make-menu-search");
    static inline const QString qrCode = QStringLiteral("/v1/qr-code");
    static inline const QString makeDineInOrders = QStringLiteral("/v1/make-dine-in-orders");
    static inline const QString confirmOrders = QStringLiteral("/v1/confirm-orders");
    static inline const QString ordersForTable = QStringLiteral("/v1/orders-for-table");
    static inline const QString mockApiPromotion = QStringLiteral("/v1/mock-api-promotion");
    static inline const QString mockApiCoupon = QStringLiteral("/v1/mock-api-coupon");
    static inline const QString mockApiBlockCoupon = QStringLiteral("/v1/mock-api-block-coupon");
    static inline const QString mockApiCustomer = QStringLiteral("/v1/mock-api-customer");
    static inline const QString mockApiPolicy = QStringLiteral("/v1/mock-api-policy");
    static inline const QString inBillTmp = QStringLiteral("/v1/in-bill-tmp");
    static inline const QString confirmCancelLineItem = QStringLiteral("/v1/confirm-cancel-line-item");
    static inline const QString getLinkZaloOa = QStringLiteral("/v1/get-link-zalo-oa");
    static inline const QString getBankInformation = QStringLiteral("/v1/get-bank-information");
    static inline const QString getInformationTax = QStringLiteral("/v1/get-information-tax");
    static inline const QString getInvoiceInformation = QStringLiteral("/v1/get-invoice-information");
    static inline const QString saveInvoice = QStringLiteral("/v1/save-invoice");
    static inline const QString customerRatingStore = QStringLiteral("/v1/customer-rating-store");
    static inline const QString getPaymentMethod = QStringLiteral("/v1/get-payment-method");
    static inline const QString lockOrder = QStringLiteral("/v1/lock-order");
    static inline const QString statusLockOrder = QStringLiteral("/v1/status-lock-order");
    static inline const QString getPaymentGateway = QStringLiteral("/v1/get-payment-gateway");
    static inline const QString listTableUsing = QStringLiteral("/v2/list-table-using");
    static inline const QString printInBillOrder = QStringLiteral("/v2/print-in-bill-order");
    static inline const QString generateQrCode = QStringLiteral("/v2/generate-qr-code");
    static inline const QString getDataBillOrder = QStringLiteral("/v1/get-data-bill-order");
    static inline const QString userOrderLineItem = QStringLiteral("/v1/user-order-line-item");
    static inline const QString updateStatusUserOrder = QStringLiteral("/v1/update-status-user-order");
    static inline const QString reservationSync = QStringLiteral("/v1/reservation/sync");
    static inline const QString getCustomerInfo = QStringLiteral("/v1/get-customer-info");
    static inline const QString createTicket = QStringLiteral("/v2/create-ticket");

    // Paths that the reservation repository completes with a query or an identifier.
    static inline const QString reservation = QStringLiteral("/v1/reservation");
    static inline const QString reservationStatus = QStringLiteral("/v1/reservation/status");
    static inline const QString reservationDetail = QStringLiteral("/v1/reservation/detail");
};
