/*
 * Builds four empty checkout widgets that pass on only their parent. The container and the enabled
 * flag are ignored, so nothing here reads or changes the checkout.
 */
#include "features/pages/checkout/checkout_people_widgets.h"

CheckoutBeforeNumberOfPeopleWidget::CheckoutBeforeNumberOfPeopleWidget(ProviderContainer&, bool, QWidget* parent)
    : QWidget(parent) {}

CheckoutNumberOfPeopleWidget::CheckoutNumberOfPeopleWidget(ProviderContainer&, QWidget* parent) : QWidget(parent) {}

CheckoutNoteForWaiterWidget::CheckoutNoteForWaiterWidget(ProviderContainer&, QWidget* parent) : QWidget(parent) {}

CheckoutCustomerPortraitSelectWidget::CheckoutCustomerPortraitSelectWidget(ProviderContainer&, QWidget* parent)
    : QWidget(parent) {}
