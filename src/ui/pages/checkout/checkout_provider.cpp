/*
 * Wires up the checkout notifier from the order selection, the repositories, the services and the
 * clock.
 */
#include "ui/pages/checkout/checkout_provider.h"

#include "base/async/clock_provider.h"
#include "core/services/host_ping_provider.h"
#include "ui/session/order_selection.h"

// Because of autoDispose, a coroutine that holds the notifier across a wait should check
// isDisposed() before acting on it.
const Provider<std::shared_ptr<CheckoutNotifier>> checkoutProvider{
    QStringLiteral("checkoutProvider"),
    [](Ref& ref) {
        return std::make_shared<CheckoutNotifier>(
            ref.read(orderSelectionProvider), ref.read(orderRepositoryProvider), ref.read(couponRepositoryProvider),
            ref.read(couponReleaseProvider), ref.read(customerRepositoryProvider), ref.read(customerCreationProvider),
            ref.read(dishCancellationProvider), ref.read(billPostProvider), ref.read(hostPingProvider),
            ref.read(clockProvider));
    },
    ProviderLifetime::autoDispose};
