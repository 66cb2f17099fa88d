#pragma once

#include <QWidget>

class ProviderContainer;

// The find-customer button of the Endow tab. It opens a chooser of the ways to attach a customer: by phone
// number (offering to create the customer when the number has none), by the Zalo code (not on this device),
// through the Zalo Official Account registration code, and, when the restaurant takes online orders, from
// the guest who ordered online. The chooser closes once a customer is attached and stays open otherwise.
class ButtonFindCustomer : public QWidget {
    Q_OBJECT
public:
    explicit ButtonFindCustomer(ProviderContainer& container, QWidget* parent = nullptr);

    // Opens the chooser.
    void openChooser();

private:
    ProviderContainer& m_container;
};
