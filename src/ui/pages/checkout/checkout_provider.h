#pragma once

#include "base/state/provider.h"
#include "ui/pages/checkout/checkout_notifier.h"

#include <memory>

// The checkout of the order selected on the home screen; lives while the checkout page follows it.
extern const Provider<std::shared_ptr<CheckoutNotifier>> checkoutProvider;
