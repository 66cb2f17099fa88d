#include "ui/pages/cart/cart_notifier.h"

void CartNotifier::changeTabSelect(int index) {
    CartState next = state();
    next.tabCartSelect = index;
    setState(next);
}

void CartNotifier::changViewProductSelected() {
    CartState next = state();
    next.viewProductSelected = next.viewProductSelected == ViewProductSelected::normal
                                   ? ViewProductSelected::orderHistory
                                   : ViewProductSelected::normal;
    setState(next);
}

const Provider<std::shared_ptr<CartNotifier>> cartProvider{QStringLiteral("cartProvider"),
                                                           [](Ref&) { return std::make_shared<CartNotifier>(); },
                                                           ProviderLifetime::autoDispose};
