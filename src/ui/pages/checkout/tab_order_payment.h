#pragma once

#include "base/state/provider.h"
#include "base/state/subscription.h"
#include "models/order_model.h"
#include "models/responses/data_bill_response.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class ButtonMainWidget;
class ProviderContainer;
class QVBoxLayout;

// Opens the payment dialog over the checkout; the dialog calls the payment operation with the bill's lines
// when the cashier completes the payment. Completes when the dialog has closed.
using PaymentDialogOpener =
    std::function<QCoro::Task<void>(QWidget* context, std::function<void(QList<LineItemDataBill>)> onPayment)>;
// The payment dialog that the pay button opens (showPaymentQRCodeDialog).
extern const Provider<PaymentDialogOpener> paymentDialogOpenerProvider;

// What the Invoice tab asks of the checkout page.
struct TabOrderPaymentLinks {
    // Moves to the Endow tab (which asks the waiter code).
    std::function<void()> openEndowTab;
    // The order is paid: the page closes with it.
    std::function<void(OrderModel)> closePaid;
    // Shows the failures of a payment when the tab that started it is gone.
    QPointer<QWidget> page;
};

// The Invoice tab: the bill amounts as the back end computed them, and "Continue", the way to the payment
// dialog: it refuses while cancel requests are pending or a change of the order's bill is unsettled, offers to add
// the customer, asks for confirmation, has the back end apply the policies to the freshly loaded order and opens the
// payment dialog.
class TabOrderPayment : public QWidget {
    Q_OBJECT
public:
    TabOrderPayment(ProviderContainer& container, TabOrderPaymentLinks links, QWidget* parent = nullptr);

    ButtonMainWidget* payButton() const { return m_pay; }

private:
    void showBill();

    ProviderContainer& m_container;
    TabOrderPaymentLinks m_links;
    QVBoxLayout* m_bill;
    ButtonMainWidget* m_pay;
    Subscription m_billFields;
};

// The content of the confirmation before the bill is created.
class ConfirmRatingToPaymentWidget : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmRatingToPaymentWidget(QWidget* parent = nullptr);
};

// The question for the order's bill whose outcome is not known, posted at `since`.
PendingChangeQuestion billQuestion(const OrderModel& order, std::optional<DateTime> since);
