#pragma once

#include "base/records/json_value.h"
#include "base/state/subscription.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PaymentQRCodeNotifier;
class ProviderContainer;
struct PaymentSteps;

// The chosen payment method with its bank QR code, and the button that starts a new choice (after the waiter
// code): a gateway method or a bank account with a per-payment QR code then waits for the payment on its page.
class PaymentMethodView : public QWidget {
    Q_OBJECT
public:
    PaymentMethodView(ProviderContainer& container, std::function<void()> closePayment, QWidget* parent = nullptr);

    // The steps run on the payment dialog that holds the view, so they go on when the view is rebuilt.
    QCoro::Task<> onSelectPaymentMethod();
    QCoro::Task<> onLoadQrDynamicPayment();
    QCoro::Task<> onLoadPaymentGateway();

private:
    void rebuild();
    PaymentSteps steps();

    ProviderContainer& m_container;
    std::function<void()> m_closePayment;
    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    QWidget* m_content = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// The right-hand column of the payment dialog: the payment methods as they load.
class CheckoutPaymentMethodWidget : public QWidget {
    Q_OBJECT
public:
    CheckoutPaymentMethodWidget(ProviderContainer& container, std::function<void()> closePayment,
                                QWidget* parent = nullptr);

private:
    void rebuild();

    ProviderContainer& m_container;
    std::function<void()> m_closePayment;
    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    QWidget* m_content = nullptr;
    Subscription m_state;
};
