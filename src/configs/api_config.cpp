/*
 * Builds each endpoint address by joining the given server address and a fixed path. The results
 * are shared static strings, so one call switches the whole process to another server, while a
 * QString copied out earlier keeps the old address. Before the first call they are all null.
 */
#include "configs/api_config.h"

// The strings are assigned one after another without a lock, so a call must not overlap with reads
// on another thread.
void ApiConfig::changeApi(const QString& url) {
    baseUrl = url;
    // Plain joining: an address ending in a slash gives a double slash before v1, and an empty one
    // leaves the bare path "/v1/login".
    login = url + QStringLiteral("/v1/login");
    waiterRestaurantCategory = url + QStringLiteral("/v1/make-waiter-restaurant-category");
    menuSearch = url + QStringLiteral("/v1/make-menu-search");
    qrCode = url + QStringLiteral("/v1/qr-code");
    makeDineInOrders = url + QStringLiteral("/v1/make-dine-in-orders");
    confirmOrders = url + QStringLiteral("/v1/confirm-orders");
    ordersForTable = url + QStringLiteral("/v1/orders-for-table");
    mockApiPromotion = url + QStringLiteral("/v1/mock-api-promotion");
    mockApiCoupon = url + QStringLiteral("/v1/mock-api-coupon");
    mockApiBlockCoupon = url + QStringLiteral("/v1/mock-api-block-coupon");
    mockApiCustomer = url + QStringLiteral("/v1/mock-api-customer");
    mockApiPolicy = url + QStringLiteral("/v1/mock-api-policy");
    inBillTmp = url + QStringLiteral("/v1/in-bill-tmp");
    confirmCancelLineItem = url + QStringLiteral("/v1/confirm-cancel-line-item");
    getLinkZaloOa = url + QStringLiteral("/v1/get-link-zalo-oa");
    getBankInformation = url + QStringLiteral("/v1/get-bank-information");
    getInformationTax = url + QStringLiteral("/v1/get-information-tax");
    getInvoiceInformation = url + QStringLiteral("/v1/get-invoice-information");
    saveInvoice = url + QStringLiteral("/v1/save-invoice");
    customerRatingStore = url + QStringLiteral("/v1/customer-rating-store");
    getPaymentMethod = url + QStringLiteral("/v1/get-payment-method");
    lockOrder = url + QStringLiteral("/v1/lock-order");
    statusLockOrder = url + QStringLiteral("/v1/status-lock-order");
    getPaymentGateway = url + QStringLiteral("/v1/get-payment-gateway");
    // The API version belongs to each path, not to the server address, because v1 and v2 endpoints
    // are used side by side.
    listTableUsing = url + QStringLiteral("/v2/list-table-using");
    printInBillOrder = url + QStringLiteral("/v2/print-in-bill-order");
    generateQrCode = url + QStringLiteral("/v2/generate-qr-code");
    getDataBillOrder = url + QStringLiteral("/v1/get-data-bill-order");
    userOrderLineItem = url + QStringLiteral("/v1/user-order-line-item");
    updateStatusUserOrder = url + QStringLiteral("/v1/update-status-user-order");
    reservationSync = url + QStringLiteral("/v1/reservation/sync");
    getCustomerInfo = url + QStringLiteral("/v1/get-customer-info");
    createTicket = url + QStringLiteral("/v2/create-ticket");
}
