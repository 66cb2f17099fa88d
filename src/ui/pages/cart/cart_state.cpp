/*
 * Turns the cart state into text through the shared record helper.
 */
#include "ui/pages/cart/cart_state.h"

QString CartState::toString() const {
    return recordToString(*this);
}
