#pragma once

#include "base/state/subscription.h"
#include "models/customer_policy_model.h"
#include "models/payment_method_model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class PaymentQRCodeNotifier;
class ProviderContainer;
class QVBoxLayout;

// The bank accounts of the chosen bank method, one card each; a tap chooses an account or clears it.
class PQCBankSelectAutoWidget : public QWidget {
    Q_OBJECT
public:
    explicit PQCBankSelectAutoWidget(std::shared_ptr<PaymentQRCodeNotifier> notifier, QWidget* parent = nullptr);

private:
    void rebuild();

    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    QWidget* m_content = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Why the chosen method conflicts with applied coupons.
class MessageCheckPaymentMethodInvalidWidget : public QWidget {
    Q_OBJECT
public:
    MessageCheckPaymentMethodInvalidWidget(const QList<CustomerPolicyModel>& coupons, const PaymentMethod& method,
                                           QWidget* parent = nullptr);
};

// The content of the method dialog: the methods that fit the order's e-invoice flag, red where an applied
// coupon forbids them, and the bank accounts of a bank method. closePayment closes the payment dialog.
class SelectPaymentMethodWidget : public QWidget {
    Q_OBJECT
public:
    SelectPaymentMethodWidget(std::shared_ptr<PaymentQRCodeNotifier> notifier, std::function<void()> closePayment,
                              QWidget* parent = nullptr);

private:
    void rebuild();
    QCoro::Task<> choose(PaymentMethod method);
    void closeMethodDialog();

    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    std::function<void()> m_closePayment;
    QWidget* m_content = nullptr;
    std::vector<Subscription> m_subscriptions;
};
