#pragma once

#include "models/reported_payment_model.h"

#include <QString>

#include <optional>

class CheckoutNotifier;
class ProviderContainer;

// After a paid bill: the tables and the home's order are read again and the menu's current-order filter goes
// off, whether or not the checkout page is still open.
void refreshHomeAfterPayment(ProviderContainer& container);

// What the cashier is told after the payment: which bill paid the order when it was an earlier press's; else to
// print the bill again when its printer did not answer or was not known.
std::optional<QString> afterPaymentNotice(const CheckoutNotifier& checkout);
