/*
 * Resets the order selection, waits for the menu load to end, then invalidates the orders; success
 * is read from the page state, where init() records a failed load.
 */
#include "ui/session/home_reload.h"

#include "base/state/provider_container.h"
#include "ui/session/home_providers.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/order_selection.h"

QCoro::Task<bool> reloadHomeData(ProviderContainer& container) {
    container.read(orderSelectionProvider)->initialize();
    const auto menu = container.read(menuIdProvider);
    auto loading = menu->init();
    co_await std::move(loading);
    container.invalidate(ordersProvider);
    co_return menu->state().pageState != MenuIdPageState::errorLoading;
}
