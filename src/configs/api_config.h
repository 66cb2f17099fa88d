#pragma once

#include <QString>

// The back end's endpoint addresses: the configured server address followed by each fixed path.
// Texts only; nothing here opens a connection or checks an address.
class ApiConfig {
public:
    // Takes the address unchanged and rebuilds every entry from it (no separator added, nothing trimmed).
    static void changeApi(const QString& url);

    static inline QString baseUrl;

    static inline QString login;
    static inline QString waiterRestaurantCategory;
    static inline QString menuSearch;
    static inline QString qrCode;
    static inline QString makeDineInOrders;
    static inline QString confirmOrders;
    static inline QString ordersForTable;
    static inline QString mockApiPromotion;
    static inline QString mockApiCoupon;
    static inline QString mockApiBlockCoupon;
    static inline QString mockApiCustomer;
    static inline QString mockApiPolicy;
    static inline QString inBillTmp;
    static inline QString confirmCancelLineItem;
    static inline QString getLinkZaloOa;
    static inline QString getBankInformation;
    static inline QString getInformationTax;
    static inline QString getInvoiceInformation;
    static inline QString saveInvoice;
    static inline QString customerRatingStore;
    static inline QString getPaymentMethod;
    static inline QString lockOrder;
    static inline QString statusLockOrder;
    static inline QString getPaymentGateway;
    static inline QString listTableUsing;
    static inline QString printInBillOrder;
    static inline QString generateQrCode;
    static inline QString getDataBillOrder;
    static inline QString userOrderLineItem;
    static inline QString updateStatusUserOrder;
    static inline QString reservationSync;
    static inline QString getCustomerInfo;
    static inline QString createTicket;
};
