/*
 * Gives the checkout state its text form by handing the whole record to recordToString().
 */
#include "ui/pages/checkout/checkout_state.h"

QString CheckoutState::toString() const {
    return recordToString(*this);
}
