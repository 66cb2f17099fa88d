#pragma once

#include "models/reported_payment_model.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CheckoutNotifier;
class ProviderContainer;
class QWidget;

// After a paid bill: the tables and the home's order are read again and the menu's current-order filter goes
// off, whether or not the checkout page is still open.
void refreshHomeAfterPayment(ProviderContainer& container);

// What the cashier is told after the payment: what the guest is owed where the bill fell below the amount taken;
// which bill paid the order when it was an earlier press's, else to print the bill again when its printer did not
// answer or was not known.
std::optional<QString> afterPaymentNotice(const CheckoutNotifier& checkout);

// The page's note for a bill known posted: which bill paid the order, and that its way on closes it; none when its
// bill is not known posted.
std::optional<QString> postedBillNote(const CheckoutNotifier& checkout);

// Asks the cashier about the order's kept payment that does not read: the guest paid the bill shown (kept as a
// confirmed payment, which the post then records as taken), or the bill stays frozen. True when declared paid.
QCoro::Task<bool> askAboutUnreadablePayment(QWidget* host, std::shared_ptr<CheckoutNotifier> checkout);
