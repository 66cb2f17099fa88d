#pragma once

#include "models/order_invoice_model.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PaymentQRCodeNotifier;
class ProviderContainer;
class TextFieldSimpleWidget;
struct InvoiceFormFields;

// The e-invoice form: the buyer's data, checked as typed, filled from a tax code on request, saved through
// the payment dialog's notifier. Only Cancel or a successful save closes it.
class CreateInvoiceOrderDialog : public AppDialog {
    Q_OBJECT
public:
    CreateInvoiceOrderDialog(ProviderContainer& container, std::optional<OrderInvoice> orderInvoice, int width,
                             QWidget* parent = nullptr);

private:
    InvoiceFormFields fields() const;
    QCoro::Task<> search();
    QCoro::Task<> confirm();
    void revalidate();

    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    bool m_isUpdate;
    bool m_isValidate;
    bool m_isTaxCodeRequired = true;
    TextFieldSimpleWidget* m_name;
    TextFieldSimpleWidget* m_tax;
    TextFieldSimpleWidget* m_dvqhns;
    TextFieldSimpleWidget* m_cccd;
    TextFieldSimpleWidget* m_companyName;
    TextFieldSimpleWidget* m_address;
    TextFieldSimpleWidget* m_email;
    TextFieldSimpleWidget* m_bank;
    TextFieldSimpleWidget* m_bankNumber;
    TextFieldSimpleWidget* m_phone;
};
