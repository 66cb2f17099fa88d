/*
 * Builds an empty tab; the container, callback and editing flag are ignored.
 */
#include "features/pages/checkout/tab_customer_payment.h"

TabCustomerPayment::TabCustomerPayment(ProviderContainer&, std::function<void()>, bool, QWidget* parent)
    : QWidget(parent) {}
