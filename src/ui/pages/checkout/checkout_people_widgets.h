#pragma once

#include "base/state/subscription.h"

#include <QWidget>

class CountStepper;
class ProviderContainer;
class QComboBox;
class QLabel;

// The guests spin box of the Endow tab: 0 to 200 guests, setting the adults and the guest count together.
class CheckoutBeforeNumberOfPeopleWidget : public QWidget {
    Q_OBJECT
public:
    CheckoutBeforeNumberOfPeopleWidget(ProviderContainer& container, bool enabled, QWidget* parent = nullptr);

private:
    Subscription m_count;
};

// The adults and children spin boxes of the payment confirmation; the adults are locked while a per-guest
// coupon is applied.
class CheckoutNumberOfPeopleWidget : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutNumberOfPeopleWidget(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showLock();

    ProviderContainer& m_container;
    CountStepper* m_adults;
    CountStepper* m_children;
    QLabel* m_lockNote;
    Subscription m_adultCount;
    Subscription m_childCount;
    Subscription m_coupons;
};

// The note for the waiter in the payment confirmation; it starts empty.
class CheckoutNoteForWaiterWidget : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutNoteForWaiterWidget(ProviderContainer& container, QWidget* parent = nullptr);
};

// The customer-portrait chooser of the payment confirmation.
class CheckoutCustomerPortraitSelectWidget : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutCustomerPortraitSelectWidget(ProviderContainer& container, QWidget* parent = nullptr);

private:
    QComboBox* m_choices = nullptr;
    Subscription m_choice;
};
