#pragma once

#include <QWidget>

#include <functional>

class ProviderContainer;

// The Endow tab: customer, guests, policies, coupons and bill photos of the order being checked out.
class TabCustomerPayment : public QWidget {
    Q_OBJECT
public:
    // afterApply runs after a change was applied to the order; editing enables the edit buttons.
    TabCustomerPayment(ProviderContainer& container, std::function<void()> afterApply, bool editing,
                       QWidget* parent = nullptr);
};
