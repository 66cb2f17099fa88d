#pragma once

#include "base/state/subscription.h"
#include "models/order_invoice_model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class PaymentQRCodeNotifier;
class ProviderContainer;
class QVBoxLayout;

// The e-invoice block of the Invoice tab: whether the guest gets an e-invoice, and the buyer's data with
// its add or update button. Frozen once the order is paid through a gateway or a dynamic QR code.
class OrderInvoiceCheckWidget : public QWidget {
    Q_OBJECT
public:
    explicit OrderInvoiceCheckWidget(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void rebuild();

    ProviderContainer& m_container;
    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    QWidget* m_content = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Opens the e-invoice form, to add data without a record or to update the record; completes when it closes.
QCoro::Task<> showCreateInvoiceOrderDialog(QWidget* context, ProviderContainer& container,
                                           std::optional<OrderInvoice> orderInvoice = std::nullopt);
