/*
 * Picks the dialog that explains a refused dish cancellation from what the notifier's state holds.
 */
#include "ui/pages/checkout/cancellation_refusal.h"

#include "base/async/start_detached.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/printer_connect_fail/printer_connect_fail_dialog.h"

void showCancellationRefusal(QWidget* host, const CheckoutNotifier& checkout) {
    // The printer is tested first: when one is set, messageError is not shown.
    if (const std::optional<IpOrderModel> printer = checkout.state().unreachablePrinter)
        startDetached(showPrinterConnectFail(host, *printer));
    else
        startDetached(showMessageDialog(host, checkout.getMessageError()));
}
