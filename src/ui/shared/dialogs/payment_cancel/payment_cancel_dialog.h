#pragma once

#include "ui/kit/app_dialog.h"

#include <functional>

// Asks for the reason of a cancellation among the app's fixed reasons; each opening starts on the first one.
// Only its buttons close it; Enter presses the cancel button unless another button has the focus.
class PaymentCancelDialog : public AppDialog {
    Q_OBJECT
public:
    explicit PaymentCancelDialog(QWidget* parent = nullptr);

    // The reason chosen so far.
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// Shows the dialog and returns at once; once it has closed with "Confirm", onReason gets the reason. A cancel
// never calls it.
void showPaymentCancelDialog(QWidget* context, std::function<void(QString)> onReason);
