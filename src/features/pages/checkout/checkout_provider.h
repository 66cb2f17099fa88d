#pragma once

#include "core/state/provider.h"
#include "features/pages/checkout/checkout_notifier.h"

#include <memory>

// The checkout of the order selected on the home screen; lives while the checkout page follows it.
extern const Provider<std::shared_ptr<CheckoutNotifier>> checkoutProvider;
