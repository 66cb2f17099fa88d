/*
 * Handles the moments around a paid bill: bringing the home screen up to date, wording the notices
 * for the cashier and asking about a kept payment that does not read. The notice functions only
 * read the CheckoutNotifier and return text, with std::nullopt for nothing to say, so the caller
 * decides where the text appears. The unreadable-payment question is the one place here that
 * changes the checkout, and it does so after the cashier's answer and a second look at the state.
 */
#include "ui/pages/checkout/checkout_paid.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "base/text/date_time_utils.h"
#include "core/rules/pqc_bill_format.h"
#include "core/services/bill_post.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/payment_gateway/payment_result_message.h"
#include "ui/session/home_providers.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

void refreshHomeAfterPayment(ProviderContainer& container) {
    container.invalidate(ordersProvider);
    container.read(orderSelectionProvider)->initialize();
    const std::shared_ptr<MenuIdNotifier> menu = container.read(menuIdProvider);
    // The change call takes no target value, so it is made only while the filter is on.
    if (menu->getOnlyDishOrderCurrent())
        menu->changeOnlyDishOrderCurrent();
}

namespace {

// Which bill paid the order when it was an earlier press's; else to print the bill again when its printer did not
// answer or was not known.
std::optional<QString> billNotice(const CheckoutNotifier& checkout) {
    // An earlier press's bill is looked at first, so its notice hides any printer trouble. A bill
    // without a recorded amount leaves that part of the text empty.
    if (const std::optional<PendingBillPost> earlier = checkout.earlierBillPaid())
        return S::current().earlier_bill_paid(
            DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), earlier->sentAt),
            earlier->amount ? formatBillTotal(earlier->amount->toJson()) : QString());
    const std::optional<IpOrderModel> printer = checkout.silentBillPrinter();
    // A printer known by name wins over the unknown one: this text is used only when there is no
    // silent printer to point to.
    if (!printer && checkout.billPrinterUnknown())
        return S::current().bill_printer_unknown_after_payment();
    if (!printer)
        return std::nullopt;
    // The three values go in with one arg() call, so a % sign in the printer's name is not taken
    // for a place marker.
    return S::current().bill_printer_silent_after_payment(
        QStringLiteral("%1 (%2:%3)").arg(printer->name, printer->ip, QString::number(printer->port)));
}

} // namespace

std::optional<QString> afterPaymentNotice(const CheckoutNotifier& checkout) {
    const std::optional<QString> printing = billNotice(checkout);
    const std::optional<CheckoutNotifier::PaidOverBill> over = checkout.paidOverBill();
    if (!over)
        return printing;
    const QString owed =
        S::current().paymentAmountDiffers(formatReportedAmount(over->paid), formatReportedAmount(over->bill));
    // What the guest is owed comes first and the printing notice follows on its own line; either
    // one can stand alone.
    return printing ? owed + QLatin1Char('\n') + *printing : owed;
}

std::optional<QString> postedBillNote(const CheckoutNotifier& checkout) {
    if (!checkout.state().billPosted)
        return std::nullopt;
    // The question mark stays when no bill is on record or when reading the record throws.
    QString bill = QStringLiteral("?");
    try {
        if (const std::optional<PendingBillPost> posted = BillPost::billOnRecord(checkout.state().order.id)) {
            bill = DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), posted->sentAt);
            if (posted->amount)
                bill += QStringLiteral(" · ") + formatBillTotal(posted->amount->toJson());
        }
    } catch (...) {
        // A failed read is logged and goes no further, so the note still appears, only without the
        // time and amount.
        logFailure(lcUi, QStringLiteral("The posted bill was not read for the page"), std::current_exception());
    }
    return S::current().billPostedNote(bill, S::current().continue_text());
}

// The checkout is taken as a shared_ptr by value, which keeps the notifier alive while the dialog
// waits; host is not used after the wait.
QCoro::Task<bool> askAboutUnreadablePayment(QWidget* host, std::shared_ptr<CheckoutNotifier> checkout) {
    const S& s = S::current();
    const QString total = formatBillTotal(checkout->state().priceDataBill.totalPriceFinal.toJson());
    auto asking = showConfirmAction(host, s.paidOrderUnreadableAsk(total),
                                    {.actionTitle = s.paidOrderUnreadablePaid(),
                                     .destructive = true,
                                     .textCancel = s.close(),
                                     .title = s.attention()});
    const std::optional<bool> paid = co_await std::move(asking);
    // A dialog closed without an answer gives no value and counts as a no. The state is checked
    // again because the checkout may have been disposed of, or the payment settled, while the
    // question was open.
    if (paid != true || checkout->isDisposed() || !checkout->state().paymentUnreadable)
        co_return false;
    checkout->declareUnreadablePaid();
    co_return true;
}
