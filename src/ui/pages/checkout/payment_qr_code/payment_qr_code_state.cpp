/*
 * Gives the payment dialog's events and state their text form. The event names feed the codec in
 * the header, while the state is written by the generic record printer.
 */
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_state.h"

QString paymentQRCodeEventName(PaymentQRCodeEvent event) {
    // There is no default branch, so a compiler with switch warnings reports an event without a
    // name. A value outside the enum gives an empty string.
    switch (event) {
    case PaymentQRCodeEvent::normal:
        return QStringLiteral("normal");
    case PaymentQRCodeEvent::findingTaxCode:
        return QStringLiteral("findingTaxCode");
    case PaymentQRCodeEvent::insertInvoice:
        return QStringLiteral("insertInvoice");
    case PaymentQRCodeEvent::updateInvoice:
        return QStringLiteral("updateInvoice");
    case PaymentQRCodeEvent::unlockOrder:
        return QStringLiteral("unlockOrder");
    case PaymentQRCodeEvent::getPaymentGateway:
        return QStringLiteral("getPaymentGateway");
    case PaymentQRCodeEvent::getQrDynamicPayment:
        return QStringLiteral("getQrDynamicPayment");
    case PaymentQRCodeEvent::processed:
        return QStringLiteral("processed");
    case PaymentQRCodeEvent::processError:
        return QStringLiteral("processError");
    }
    return {};
}

QString PaymentQRCodeState::toString() const {
    return recordToString(*this);
}
