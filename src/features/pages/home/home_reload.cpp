/*
 * Reloads the home data and tells whether the menu loaded. Only the menu's init is awaited; the
 * orders are invalidated after it, even when it ended in the loading error that makes the result
 * false.
 */
#include "features/pages/home/home_reload.h"

#include "core/state/provider_container.h"
#include "features/pages/home/home_notifier.h"
#include "features/pages/home/home_providers.h"
#include "features/pages/menu/menu_id_notifier.h"

QCoro::Task<bool> reloadHomeData(ProviderContainer& container) {
    container.read(homeProvider)->initialize();
    const auto menu = container.read(menuIdProvider);
    auto loading = menu->init();
    co_await std::move(loading);
    container.invalidate(ordersProvider);
    co_return menu->state().pageState != MenuIdPageState::errorLoading;
}
