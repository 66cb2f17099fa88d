#pragma once

#include "models/order_model.h"
#include "models/payment_method_model.h"
#include "models/user_bank_model.h"
#include "ui/pages/payment_gateway/payment_wait_page.h"

// Waits for the payment of an order by a QR code that the back end generated for this bill.
class PaymentQrDynamicGatewayPage : public PaymentWaitPage {
    Q_OBJECT
public:
    PaymentQrDynamicGatewayPage(QString qrData, PaymentMethod paymentMethod, UserBankModel bank, OrderModel order,
                                double billTotal, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_qr = nullptr;
};
