#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "ui/pages/cart/cart_state.h"

#include <memory>

// The state of one opening of the cart page.
class CartNotifier : public Notifier<CartState> {
public:
    void changeTabSelect(int index);
    // Between the ordered lines and the history of calls and cancellations.
    void changViewProductSelected();
};

// Lives as long as the cart page: every opening starts on the first tab with the ordered lines.
extern const Provider<std::shared_ptr<CartNotifier>> cartProvider;
