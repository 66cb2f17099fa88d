#pragma once

#include "base/state/subscription.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

class ProviderContainer;
class QVBoxLayout;

// The link of the restaurant's Zalo Official Account registration page as a QR code that the guest scans
// to register. The link is fetched each time the dialog opens; a failure shows its text with a retry.
class CreateCustomerZaloOADialog : public AppDialog {
    Q_OBJECT
public:
    explicit CreateCustomerZaloOADialog(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showLink();

    ProviderContainer& m_container;
    Subscription m_link;
    QVBoxLayout* m_content;
};

// Opens the dialog; completes when it has closed.
QCoro::Task<> showCreateCustomerZaloOADialog(QWidget* context, ProviderContainer& container);
