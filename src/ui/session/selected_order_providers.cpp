/*
 * Derives values of the selected order from local storage and keeps them current as the order or
 * the storage changes. The LocalStorage getters take no Ref and so cannot register a dependency
 * themselves. Each function therefore follows the settings behind its getter and watches the
 * selected order before it reads; a getter that comes to use another setting needs that setting
 * followed here too.
 */
#include "ui/session/selected_order_providers.h"

#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/settings_changes.h"
#include "ui/session/order_selection.h"

namespace {

std::optional<ProductSelectingModel> productsSelectingByOrder(Ref& ref) {
    // What earlier versions kept, until it is moved; the server and account the selection is kept under.
    followSettings(ref, settings::productsSelecting, settings::productsSelectingOrders, settings::apiUrlConfig,
                   settings::dataLogin);
    // Watched before the early return, so that a result of none is worked out again once an order
    // is selected.
    const auto order = ref.watch(selectedOrderProvider);
    if (!order)
        return std::nullopt;
    // The key depends on the order's id, so it can be followed only here; a change of order runs
    // the function again with the new key.
    followSetting(ref, LocalStorage::productsSelectingKeyOf(order->id));
    return LocalStorage::getProductsSelectingOf(order->id);
}

bool checkFoodForProduct(Ref& ref, qint64 productId) {
    // What earlier versions kept, until it is moved; the server the marks are kept under.
    followSettings(ref, settings::checkFood, settings::apiUrlConfig);
    followSetting(ref, LocalStorage::checkFoodsKey());
    const auto order = ref.watch(selectedOrderProvider);
    // Without an order the marks are looked up under id 0: product 7 then matches a mark with
    // order 0 and product 7, but not one with order 12.
    const qint64 orderId = order ? order->id : 0;
    for (const auto& mark : LocalStorage::getCheckFoods()) {
        if (mark.orderId == orderId && mark.productId == productId)
            return true;
    }
    return false;
}

} // namespace

const Provider<std::optional<OrderModel>> selectedOrderProvider{QStringLiteral("selectedOrderProvider"), [](Ref& ref) {
                                                                    // Watches the one field instead of the whole state,
                                                                    // as nothing derived here needs the tables.
                                                                    return ref.watch(orderSelectionProvider,
                                                                                     &OrderSelectionState::orderSelect);
                                                                }};

const Provider<std::optional<ProductSelectingModel>> productsSelectingByOrderProvider{
    QStringLiteral("productsSelectingByOrderProvider"), productsSelectingByOrder, ProviderLifetime::autoDispose};

const ProviderFamily<bool, qint64> checkFoodForProductByOrderId{QStringLiteral("checkFoodForProductByOrderId"),
                                                                checkFoodForProduct, ProviderLifetime::autoDispose};
