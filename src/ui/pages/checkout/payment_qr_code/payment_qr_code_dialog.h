#pragma once

#include "base/state/subscription.h"
#include "models/responses/data_bill_response.h"
#include "ui/kit/app_dialog.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_state.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>

class PaymentQRCodeNotifier;
class ProviderContainer;

// The body of the payment dialog: the bill tabs at the left and the payment method at the right once the
// bill has loaded. It starts the loads, and opens and closes the progress dialogs of the dialog's operations.
class PQCPaymentOrderWidget : public QWidget {
    Q_OBJECT
public:
    PQCPaymentOrderWidget(ProviderContainer& container, std::function<void()> closeDialog, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QCoro::Task<> onEvent(PaymentQRCodeEvent event);

    ProviderContainer& m_container;
    std::function<void()> m_closeDialog;
    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    QWidget* m_content = nullptr;
    ProcessingDialogHandle m_progress;
    bool m_started = false;
    Subscription m_state;
    Subscription m_event;
};

// The payment dialog across the whole window; neither the back action nor a tap outside closes it.
class PaymentQRCodeDialog : public AppDialog {
    Q_OBJECT
public:
    PaymentQRCodeDialog(ProviderContainer& container, std::function<void(QList<LineItemDataBill>)> onPayment,
                        QSize windowSize, QWidget* parent = nullptr);

private:
    Subscription m_hold;
};

// The payment dialog of the order being checked out. onPayment is called, without waiting, with the bill's
// lines when the cashier completes the payment; the payment and what follows belong to the caller. Completes
// when the dialog has closed.
QCoro::Task<void> showPaymentQRCodeDialog(QWidget* context, std::function<void(QList<LineItemDataBill>)> onPayment);
