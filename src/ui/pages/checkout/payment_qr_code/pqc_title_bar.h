#pragma once

#include "base/state/subscription.h"
#include "models/responses/data_bill_response.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class PaymentQRCodeNotifier;
class ProviderContainer;
class QLabel;

// The content of the "Complete payment" confirmation: the question, the bill photos, the guests, the
// customer portrait and the note for the waiter, all written straight into the checkout.
class ContentConfirmPaymentWidget : public QWidget {
    Q_OBJECT
public:
    explicit ContentConfirmPaymentWidget(ProviderContainer& container, QWidget* parent = nullptr);
};

// The title bar of the payment dialog: "Pay bills", Reload, "Complete payment" and Close (behind the waiter
// code); Reload goes once the payment was reported, and a green line says so. Close stays: after a reported
// payment it closes the dialog with the payment kept with the order and tells what to do next.
class PQCTitleBar : public QWidget {
    Q_OBJECT
public:
    PQCTitleBar(ProviderContainer& container, std::function<void(QList<LineItemDataBill>)> onPayment,
                std::function<void()> closeDialog, QWidget* parent = nullptr);

private:
    QCoro::Task<> completePayment();
    QCoro::Task<> close();
    void refreshPaid();

    ProviderContainer& m_container;
    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    std::function<void(QList<LineItemDataBill>)> m_onPayment;
    std::function<void()> m_closeDialog;
    QWidget* m_reload;
    QLabel* m_paidLine;
    std::vector<Subscription> m_subscriptions;
};
