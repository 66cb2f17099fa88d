/*
 * Describes the payment dialog as one comparable record, together with the event that tells which
 * operation is under way. The notifier sets an operation's event when it starts and ends it with
 * processed or processError. The codec lets the event be written, printed and hashed, and the
 * field list names the members for generic record code.
 */
#pragma once

#include "base/config/enums.h"
#include "base/records/record.h"
#include "base/records/value_codec.h"
#include "models/order_invoice_model.h"
#include "models/order_model.h"
#include "models/payment_method_model.h"
#include "models/responses/data_bill_response.h"
#include "models/user_bank_model.h"
#include "ui/pages/checkout/checkout_event.h"

#include <QList>
#include <QString>

#include <optional>

// The payment dialog's operation under way; the dialog opens a progress dialog for each one and closes it at
// processed or processError.
enum class PaymentQRCodeEvent {
    // The starting value, before an operation has begun.
    normal,
    findingTaxCode,
    insertInvoice,
    updateInvoice,
    unlockOrder,
    getPaymentGateway,
    getQrDynamicPayment,
    // Means that the operation ended, not that it succeeded: failed QR, gateway and tax code
    // requests also end here and carry their error in the returned result.
    processed,
    // Set in the same update as messageError, so a listener finds the text ready.
    processError,
};

QString paymentQRCodeEventName(PaymentQRCodeEvent event);

template <>
struct ValueCodec<PaymentQRCodeEvent> {
    static constexpr const char* kType = "PaymentQRCodeEvent";
    // The bare name is written, such as "processed", while text() gives
    // "PaymentQRCodeEvent.processed". Renaming a case in paymentQRCodeEventName therefore changes
    // the written form.
    static Json write(PaymentQRCodeEvent value) { return paymentQRCodeEventName(value).toStdString(); }
    static QString text(PaymentQRCodeEvent value) {
        return QStringLiteral("PaymentQRCodeEvent.") + paymentQRCodeEventName(value);
    }
    // Hashes the numeric value, which follows the order of declaration.
    static size_t hash(PaymentQRCodeEvent value, size_t seed) { return qHash(int(value), seed); }
};

// What the payment dialog has loaded and what the cashier chose in it. The payment method and the e-invoice
// flag are the checkout's.
struct PaymentQRCodeState {
    OrderModel order;
    PaymentQRCodeEvent event = PaymentQRCodeEvent::normal;
    OrderInvoice invoice;
    QString messageError;
    QString messageSuccess;
    PageStateInitializeCommon orderInvoiceState = PageStateInitializeCommon::loading;
    PageStateInitializeCommon paymentMethodState = PageStateInitializeCommon::loading;
    PageStateInitializeCommon pageState = PageStateInitializeCommon::loading;
    DataBillResponseData dataBill;
    QList<PaymentMethod> paymentMethods;
    // Empty while no bank is chosen; payment requests then carry an empty account code.
    std::optional<UserBankModel> bankSelect;
    QString messageErrorInvoice;
    QString messageErrorPaymentMethod;
    // 0 the Invoice tab, 1 the Endow tab.
    qint64 tabInfoOrderSelect = 0;
    PageStateInitializeCommon bankInfoState = PageStateInitializeCommon::loading;
    QList<UserBankModel> banks;
    QString messageErrorBankInfo;

    QString toString() const;

    static constexpr const char* kName = "PaymentQRCodeState";
    // A new member has to be listed here as well. If left out it still counts in the defaulted
    // comparison, but code that walks this list does not see it.
    static constexpr auto fields() {
        using T = PaymentQRCodeState;
        return std::tuple{field("order", &T::order),
                          field("event", &T::event),
                          field("invoice", &T::invoice),
                          field("messageError", &T::messageError),
                          field("messageSuccess", &T::messageSuccess),
                          field("orderInvoiceState", &T::orderInvoiceState),
                          field("paymentMethodState", &T::paymentMethodState),
                          field("pageState", &T::pageState),
                          field("dataBill", &T::dataBill),
                          field("paymentMethods", &T::paymentMethods),
                          field("bankSelect", &T::bankSelect),
                          field("messageErrorInvoice", &T::messageErrorInvoice),
                          field("messageErrorPaymentMethod", &T::messageErrorPaymentMethod),
                          field("tabInfoOrderSelect", &T::tabInfoOrderSelect),
                          field("bankInfoState", &T::bankInfoState),
                          field("banks", &T::banks),
                          field("messageErrorBankInfo", &T::messageErrorBankInfo)};
    }
    // Compares every member, the event included, so two states that differ only in the operation
    // under way are not equal.
    bool operator==(const PaymentQRCodeState&) const = default;
};
