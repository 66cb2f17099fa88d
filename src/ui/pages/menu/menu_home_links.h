#pragma once

#include "base/state/future_provider.h"
#include "base/state/provider.h"
#include "models/product_model.h"
#include "models/responses/product_checkout_response.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// How a quantity control changes the selected order's selection.
enum class SelectionChange { add, remove, removeLine, set };

// What the menu screens ask of the home screens: the selection operations of the selected order and the
// screens they open. Each selection operation answers a text for the user, none on success.
struct MenuHomeLinks {
    std::function<QCoro::Task<std::optional<QString>>(SelectionChange change, ProductModel dish, qint64 quantity)>
        changeSelection;
    // "Payment now" with an order selected: the checkout, then the rating after a paid checkout.
    std::function<void(QWidget* context)> openCheckout;
    std::function<void(QWidget* context)> openCart;
    std::function<void(QWidget* context)> openAccountSwitch;
    std::function<void(QWidget* context)> openOrderOptions;
    std::function<void(QWidget* context)> openRestaurantInfo;
    std::function<void(QWidget* context, std::optional<qint64> orderId)> openOnlineOrders;
};

// The selection operations and the account switch go through the session stores; the order options, the
// restaurant information and the online orders open their screens; every screen not built yet shows that it
// is not available yet.
extern const Provider<std::shared_ptr<const MenuHomeLinks>> menuHomeLinksProvider;

// The number of waiting online requests of this waiter's orders.
extern const Provider<int> menuOnlineRequestCountProvider;
// Whether the device counts as small (narrower tiles in the split view); false unless the app supplies it.
extern const Provider<bool> menuSmallDeviceProvider;
