#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <functional>

class ButtonMainWidget;
class ProviderContainer;
class QVBoxLayout;

// The Endow tab: customer, guests, policies, coupons and bill photos of the order being checked out. With
// editing on it finds and removes the customer, adds, scans and removes codes and applies it all.
class TabCustomerPayment : public QWidget {
    Q_OBJECT
public:
    // afterApply runs after a change was applied to the order; editing enables the edit buttons.
    TabCustomerPayment(ProviderContainer& container, std::function<void()> afterApply, bool editing,
                       QWidget* parent = nullptr);

    ButtonMainWidget* applyButton() const { return m_apply; }

private:
    void showCustomer();
    void showCoupons();

    ProviderContainer& m_container;
    std::function<void()> m_afterApply;
    bool m_editing;
    QVBoxLayout* m_customer;
    QVBoxLayout* m_coupons;
    ButtonMainWidget* m_apply = nullptr;
    Subscription m_customerFields;
    Subscription m_couponFields;
};
