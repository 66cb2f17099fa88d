#pragma once

#include "models/order_model.h"
#include "models/payment_method_model.h"
#include "ui/pages/payment_gateway/payment_wait_page.h"

class ProviderContainer;

// Waits for the payment of an order through a payment gateway, whose payment address it opens in the
// browser after each successful connection and on its button.
class PaymentGatewayPage : public PaymentWaitPage {
    Q_OBJECT
public:
    PaymentGatewayPage(ProviderContainer& container, QString url, PaymentMethod paymentMethod, OrderModel order,
                       double billTotal, QWidget* parent = nullptr);

protected:
    void onConnected() override;

private:
    void openUrl() const;

    ProviderContainer& m_container;
    QString m_url;
};

// Opens an outside address in the browser through the launcher, only when it is an http or https address.
// False when refused or not opened.
bool openExternalWebUrl(ProviderContainer& container, const QString& address);
