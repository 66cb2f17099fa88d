/*
 * Answers a payment request with showNotAvailableYet and completes at once; the payment callback
 * is never called.
 */
#include "features/dialogs/payment_qr_code/payment_qr_code_dialog.h"

#include "features/widgets/show_snackbar.h"

QCoro::Task<void> showPaymentQRCodeDialog(QWidget* context, std::function<void(QList<LineItemDataBill>)>) {
    showNotAvailableYet(context);
    co_return;
}
