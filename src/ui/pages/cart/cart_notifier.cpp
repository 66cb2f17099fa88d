/*
 * Keeps the chosen tab and product view of the cart page, each changed through update().
 */
#include "ui/pages/cart/cart_notifier.h"

void CartNotifier::changeTabSelect(int index) {
    update([&](CartState& next) { next.tabCartSelect = index; });
}

void CartNotifier::changViewProductSelected() {
    update([&](CartState& next) {
        // Any value but normal goes back to normal.
        next.viewProductSelected = next.viewProductSelected == ViewProductSelected::normal
                                       ? ViewProductSelected::orderHistory
                                       : ViewProductSelected::normal;
    });
}

// With autoDispose the state goes once nobody listens, so CartPage holds an empty listener on it.
const Provider<std::shared_ptr<CartNotifier>> cartProvider{QStringLiteral("cartProvider"),
                                                           [](Ref&) { return std::make_shared<CartNotifier>(); },
                                                           ProviderLifetime::autoDispose};
