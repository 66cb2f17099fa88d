/*
 * Turns the two checkout enumerations into fixed names. The ValueCodec specialisations in the
 * header build on them, both for the JSON value and for the prefixed text, so changing a string
 * here changes what is written.
 */
#include "ui/pages/checkout/checkout_event.h"

// There is no default case, so a compiler that checks enum switches can point out an enumerator
// added without a name.
QString checkoutEventName(CheckoutEvent event) {
    switch (event) {
    case CheckoutEvent::normal:
        return QStringLiteral("normal");
    case CheckoutEvent::findingCustomer:
        return QStringLiteral("findingCustomer");
    case CheckoutEvent::findingCustomerO2O:
        return QStringLiteral("findingCustomerO2O");
    case CheckoutEvent::createCustomer:
        return QStringLiteral("createCustomer");
    case CheckoutEvent::removeCustomer:
        return QStringLiteral("removeCustomer");
    case CheckoutEvent::checkTicket:
        return QStringLiteral("checkTicket");
    case CheckoutEvent::removeTicket:
        return QStringLiteral("removeTicket");
    case CheckoutEvent::checkPaymentMethod:
        return QStringLiteral("checkPaymentMethod");
    case CheckoutEvent::applyPolicy:
        return QStringLiteral("applyPolicy");
    case CheckoutEvent::applyPolicyError:
        return QStringLiteral("applyPolicyError");
    case CheckoutEvent::applyPolicyErrorRetry:
        return QStringLiteral("applyPolicyErrorRetry");
    case CheckoutEvent::paymentProcess:
        return QStringLiteral("paymentProcess");
    case CheckoutEvent::paidPaymentProcess:
        return QStringLiteral("paidPaymentProcess");
    case CheckoutEvent::cancelDishInOrder:
        return QStringLiteral("cancelDishInOrder");
    case CheckoutEvent::recallCancel:
        return QStringLiteral("recallCancel");
    case CheckoutEvent::findingTaxCode:
        return QStringLiteral("findingTaxCode");
    case CheckoutEvent::checkingWithServer:
        return QStringLiteral("checkingWithServer");
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer; it gets a
    // null string.
    return {};
}

// Works like checkoutEventName(): loadingError is written as "loadingError" and appears in text as
// "CheckoutPageState.loadingError".
QString checkoutPageStateName(CheckoutPageState pageState) {
    switch (pageState) {
    case CheckoutPageState::loading:
        return QStringLiteral("loading");
    case CheckoutPageState::normal:
        return QStringLiteral("normal");
    case CheckoutPageState::loadingError:
        return QStringLiteral("loadingError");
    }
    return {};
}
