#pragma once

#include "base/config/enums.h"
#include "base/records/record.h"
#include "models/customer_model.h"
#include "models/customer_policy_model.h"
#include "models/image_order_local.h"
#include "models/ip_order_model.h"
#include "models/json_number.h"
#include "models/order_history.h"
#include "models/order_model.h"
#include "models/payment_method_model.h"
#include "models/product_cancel_model.h"
#include "models/product_checkout_model.h"
#include "models/reported_payment_model.h"
#include "models/responses/data_bill_response.h"
#include "ui/pages/checkout/checkout_event.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A comment on the bill; the checkout never writes one, so it holds nothing.
struct CommentModel {
    static constexpr const char* kName = "CommentModel";
    static constexpr auto fields() { return std::tuple{}; }
    bool operator==(const CommentModel&) const = default;
};
ZANTHOR_RECORD_HASH(CommentModel)

// The checkout of one order. A change is a copy with the changed fields, made by the notifier's update();
// assigning std::nullopt to an optional field clears it.
struct CheckoutState {
    // A copy of the order selected on the home screen.
    OrderModel order;
    // The ordered lines; quantityCancel is negative for the units marked for cancellation.
    QList<ProductCheckoutModel> products;
    CheckoutEvent event = CheckoutEvent::normal;
    CheckoutPageState pageState = CheckoutPageState::normal;
    bool isCancelDish = false;
    // totalOrder less totalDiscount, as the last policy application left it.
    double totalPayment = 0.0;
    // The sum of the lines' totalOrdered.
    double totalOrder = 0.0;
    QString inputPhone;
    bool loadCustomer = false;
    std::optional<CustomerModel> customer;
    QList<CustomerPolicyModel> customerPolicies;
    // The chosen customer policy: none or one.
    QList<CustomerPolicyModel> customerPolicySelects;
    // Newest first.
    QList<CustomerPolicyModel> coupons;
    QList<PolicyResultModel> vouchers;
    // The back end's vouchers to create, sent back unchanged with the payment.
    JsonValue createVouchers = Json::array();
    double totalDiscount = 0.0;
    qint64 pointUse = 0;
    std::optional<CommentModel> comment;
    qint64 numberOfAdults = 1;
    qint64 numberOfChildren = 0;
    QString note;
    bool flagInvoice = false;
    QString messageError;
    // The printer that did not answer when the last dish cancellation failed for it; messageError is empty then.
    std::optional<IpOrderModel> unreachablePrinter;
    // The last policy application failed with a refusal that the back end asks not to retry.
    bool ignoreRetryApplyPolicy = false;
    QString messageInfo;
    bool viewQRCodePayment = false;
    // Cancel requests wait for the kitchen display.
    bool statusCancel = false;
    QList<ProductCancelModel> productCancels;
    bool useKDS = false;
    QList<CustomerRating> customerRatings;
    ViewProductSelected viewProductSelected = ViewProductSelected::normal;
    QList<OrderHistory> orderHistory;
    // 0 the bill tab, 1 the discounts tab.
    qint64 tabSelected = 0;
    QList<ImageNoteLocal> imageBills;
    // The stored photos dropped at the load because they were no longer files of the app's photo folder.
    qint64 droppedImageBills = 0;
    std::optional<PaymentMethod> paymentMethodSelected;
    PriceDataBill priceDataBill;
    PageStateInitializeCommon priceDataBillState = PageStateInitializeCommon::loading;
    QString priceDataBillMessageError;
    QList<CustomerPortrait> customerPortraits;
    std::optional<CustomerPortrait> customerPortraitSelect;
    // Paid through the gateway or a dynamic QR code.
    bool statusPaymentGateway = false;
    std::optional<JsonNumber> totalPaymentGateway;
    QList<PromotionItem> promotionItems;
    // The guest count of the discounts tab.
    qint64 beforeNumberOfAdults = 1;
    // A payment an earlier version kept for an order of this id, on whatever server and account: the cashier is
    // asked whether it is this order's before anything of it applies.
    std::optional<ReportedPaymentModel> unscopedPayment;
    // The coupon releases that failed after an earlier page of the order had closed, each naming its code.
    QStringList unreleasedCoupons;
    // The payment kept for the order does not read: the bill is frozen and the cashier is asked what the guest paid.
    bool paymentUnreadable = false;
    // The last read-back before a post found the order other than the bill charged.
    bool readBackDiffers = false;
    // The order's bill is known posted (BillPost::isPosted): nothing is posted again, and the page closes it as paid.
    bool billPosted = false;

    QString toString() const;

    static constexpr const char* kName = "CheckoutState";
    static constexpr auto fields() {
        using T = CheckoutState;
        return std::tuple{field("order", &T::order),
                          field("products", &T::products),
                          field("event", &T::event),
                          field("pageState", &T::pageState),
                          field("isCancelDish", &T::isCancelDish),
                          field("totalPayment", &T::totalPayment),
                          field("totalOrder", &T::totalOrder),
                          field("inputPhone", &T::inputPhone),
                          field("loadCustomer", &T::loadCustomer),
                          field("customer", &T::customer),
                          field("customerPolicies", &T::customerPolicies),
                          field("customerPolicySelects", &T::customerPolicySelects),
                          field("coupons", &T::coupons),
                          field("vouchers", &T::vouchers),
                          field("createVouchers", &T::createVouchers),
                          field("totalDiscount", &T::totalDiscount),
                          field("pointUse", &T::pointUse),
                          field("comment", &T::comment),
                          field("numberOfAdults", &T::numberOfAdults),
                          field("numberOfChildren", &T::numberOfChildren),
                          field("note", &T::note),
                          field("flagInvoice", &T::flagInvoice),
                          field("messageError", &T::messageError),
                          field("unreachablePrinter", &T::unreachablePrinter),
                          field("ignoreRetryApplyPolicy", &T::ignoreRetryApplyPolicy),
                          field("messageInfo", &T::messageInfo),
                          field("viewQRCodePayment", &T::viewQRCodePayment),
                          field("statusCancel", &T::statusCancel),
                          field("productCancels", &T::productCancels),
                          field("useKDS", &T::useKDS),
                          field("customerRatings", &T::customerRatings),
                          field("viewProductSelected", &T::viewProductSelected),
                          field("orderHistory", &T::orderHistory),
                          field("tabSelected", &T::tabSelected),
                          field("imageBills", &T::imageBills),
                          field("droppedImageBills", &T::droppedImageBills),
                          field("paymentMethodSelected", &T::paymentMethodSelected),
                          field("priceDataBill", &T::priceDataBill),
                          field("priceDataBillState", &T::priceDataBillState),
                          field("priceDataBillMessageError", &T::priceDataBillMessageError),
                          field("customerPortraits", &T::customerPortraits),
                          field("customerPortraitSelect", &T::customerPortraitSelect),
                          field("statusPaymentGateway", &T::statusPaymentGateway),
                          field("totalPaymentGateway", &T::totalPaymentGateway),
                          field("promotionItems", &T::promotionItems),
                          field("beforeNumberOfAdults", &T::beforeNumberOfAdults),
                          field("unscopedPayment", &T::unscopedPayment),
                          field("unreleasedCoupons", &T::unreleasedCoupons),
                          field("paymentUnreadable", &T::paymentUnreadable),
                          field("readBackDiffers", &T::readBackDiffers),
                          field("billPosted", &T::billPosted)};
    }
    bool operator==(const CheckoutState&) const = default;
};
ZANTHOR_RECORD_HASH(CheckoutState)
