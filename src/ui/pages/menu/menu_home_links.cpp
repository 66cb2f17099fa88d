/*
 * Fills the bundle of functions through which the menu screens change the selected order and open
 * other screens. Each function captures the provider container and looks up what it needs when it
 * is called. The account switch and the checkout are chains of dialogs, written as coroutines that
 * are started detached and stop at the first step that yields no result or finds the calling
 * widget gone. Two small providers supply the online request count and the small-device flag.
 */
#include "ui/pages/menu/menu_home_links.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/navigator.h"
#include "ui/kit/show_snackbar.h"
#include "ui/pages/cart/cart_page.h"
#include "ui/pages/checkout/checkout_page.h"
#include "ui/pages/menu/info_restaurant/info_restaurant_dialog.h"
#include "ui/pages/menu/multi_account_select/multi_account_select.h"
#include "ui/pages/order_to_online/order_to_online_page.h"
#include "ui/pages/payment_rating/payment_rating_page.h"
#include "ui/pages/table_order/order_option/order_option_dialog.h"
#include "ui/session/cart_selection.h"
#include "ui/session/online_requests.h"
#include "ui/session/waiter_session.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include <QPointer>

#include <utility>

namespace {

// Through the cart selection, which it keeps alive while the change runs.
QCoro::Task<std::optional<QString>> changeOrderSelection(std::shared_ptr<CartSelection> cart, SelectionChange change,
                                                         ProductModel dish, qint64 quantity) {
    // The quantity matters for set alone; the other changes ignore it. Nothing is awaited here, so
    // the change is made in one go and the store's answer is passed on unchanged.
    switch (change) {
    case SelectionChange::add:
        co_return cart->addProductToOrder(dish);
    case SelectionChange::remove:
        co_return cart->removeProductInOrder(dish);
    case SelectionChange::removeLine:
        co_return cart->deleteProductInOrder(dish);
    case SelectionChange::set:
        co_return cart->updateProductInOrder(dish, std::nullopt, quantity);
    }
    // Reached by a value outside the enum: nothing changes, and the empty answer reads as success.
    co_return std::nullopt;
}

// The chosen waiter signs in with the password typed in the dialog; the session events show the outcome.
QCoro::Task<> switchAccountFrom(QPointer<QWidget> context, ProviderContainer* container) {
    // Each wait may outlast the widget that started the flow, so the context is tested again after
    // both dialogs. Cancelling the choice or declining to leave pending changes ends the flow with
    // the session untouched.
    auto choosing = showMultiAccountSelect(context, *container);
    std::optional<WaiterModel> chosen = co_await std::move(choosing);
    if (!chosen || !context)
        co_return;
    auto leaving = confirmLeavingPendingChanges(context, S::current().confirm());
    if (!co_await std::move(leaving) || !context)
        co_return;
    // Taken out before the call because the order in which arguments are evaluated is not fixed:
    // the model could be moved from before its password was read. The exchange also leaves the
    // model passed on without a password.
    const QString password = std::exchange(chosen->password, QString());
    auto switching = container->read(waiterSessionProvider)->switchAccount(std::move(*chosen), password);
    co_await std::move(switching);
}

// The checkout of the selected order; a paid order goes on to the guest's rating.
QCoro::Task<> checkoutFrom(QPointer<QWidget> context, ProviderContainer* container) {
    auto checkingOut = push<OrderModel>(context, new CheckoutPage(*container));
    const std::optional<OrderModel> paid = co_await std::move(checkingOut);
    // No order comes back when the checkout closes without a payment, and then no rating is asked
    // for.
    if (!paid || !context)
        co_return;
    auto rating = showPaymentRating(context, *paid);
    co_await std::move(rating);
}

} // namespace

const Provider<std::shared_ptr<const MenuHomeLinks>> menuHomeLinksProvider{
    QStringLiteral("menuHomeLinksProvider"), [](Ref& ref) {
        auto links = std::make_shared<MenuHomeLinks>();
        // The functions outlive this callback's Ref, so they capture the container's address; the
        // container must outlive them and the flows they start.
        ProviderContainer* container = &ref.container();
        links->changeSelection = [container](SelectionChange change, ProductModel dish, qint64 quantity) {
            // Read on each call, so the change goes to the cart selection that is current at that
            // moment.
            return changeOrderSelection(container->read(cartSelectionProvider), change, std::move(dish), quantity);
        };
        links->openCheckout = [container](QWidget* context) {
            startDetached(checkoutFrom(context, container));
        };
        links->openCart = [container](QWidget* context) {
            showCartPage(context, *container);
        };
        links->openAccountSwitch = [container](QWidget* context) {
            startDetached(switchAccountFrom(context, container));
        };
        links->openOrderOptions = showOrderOptionDialog;
        links->openRestaurantInfo = [container](QWidget* context) {
            showInfoRestaurantDialog(context, *container);
        };
        links->openOnlineOrders = [container](QWidget* context, std::optional<qint64> orderId) {
            showOrderToOnlinePage(context, *container, orderId);
        };
        return std::shared_ptr<const MenuHomeLinks>(std::move(links));
    }};

const Provider<int> menuOnlineRequestCountProvider{
    QStringLiteral("menuOnlineRequestCountProvider"), [](Ref& ref) {
        // Watches this one member of the request state and narrows it to the provider's int.
        return int(ref.watch(onlineRequestsProvider, &OnlineRequestsState::o2oRequest));
    }};

// The split view reads this once, when it builds its grid, so a later change does not reshape an
// existing page.
const Provider<bool> menuSmallDeviceProvider{QStringLiteral("menuSmallDeviceProvider"), [](Ref&) {
                                                 return false;
                                             }};
