#pragma once

#include <QWidget>

class ProviderContainer;

// The guests spin box of the Endow tab.
class CheckoutBeforeNumberOfPeopleWidget : public QWidget {
    Q_OBJECT
public:
    CheckoutBeforeNumberOfPeopleWidget(ProviderContainer& container, bool enabled, QWidget* parent = nullptr);
};

// The adults and children spin boxes of the payment confirmation.
class CheckoutNumberOfPeopleWidget : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutNumberOfPeopleWidget(ProviderContainer& container, QWidget* parent = nullptr);
};

// The note for the waiter in the payment confirmation.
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
};
