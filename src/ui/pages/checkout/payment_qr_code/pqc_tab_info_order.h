#pragma once

#include "base/state/subscription.h"
#include "models/responses/data_bill_response.h"

#include <QWidget>

#include <memory>
#include <vector>

class PaymentQRCodeNotifier;
class ProviderContainer;
class QStackedLayout;
class QToolButton;
class TabCustomWidget;

// The Invoice tab: the bill's head, the e-invoice block, the four totals and the table of bill lines.
class PQCDataBillWidget : public QWidget {
    Q_OBJECT
public:
    PQCDataBillWidget(ProviderContainer& container, const DataBillResponseData& dataBill, QWidget* parent = nullptr);
};

// The Endow tab: the checkout's Endow tab behind a padlock that the waiter code opens. Built anew, it is locked.
class PQCInfoOrderEndow : public QWidget {
    Q_OBJECT
public:
    explicit PQCInfoOrderEndow(ProviderContainer& container, QWidget* parent = nullptr);

    bool isUnlocked() const { return m_unlocked; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUnlocked(bool unlocked);
    void buildTab();
    void placeLock();

    ProviderContainer& m_container;
    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    QWidget* m_tab = nullptr;
    QToolButton* m_lock;
    bool m_unlocked = false;
    Subscription m_paid;
};

// The two information tabs at the left of the payment dialog; the chosen one lives in the dialog's state.
class PQCTabInfoOrder : public QWidget {
    Q_OBJECT
public:
    PQCTabInfoOrder(ProviderContainer& container, const DataBillResponseData& dataBill, QWidget* parent = nullptr);

private:
    void showTab(qint64 index);

    ProviderContainer& m_container;
    std::shared_ptr<PaymentQRCodeNotifier> m_notifier;
    DataBillResponseData m_dataBill;
    TabCustomWidget* m_invoiceTab;
    TabCustomWidget* m_endowTab;
    QWidget* m_body = nullptr;
    Subscription m_tab;
    Subscription m_bill;
};
