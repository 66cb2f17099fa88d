/*
 * Keeps a menu model in step with the selected order: one listener passes on the selection,
 * another the checkout lines, and both values are pushed once by hand before the subscriptions are
 * returned. The callbacks hold the container and the model by reference, so both must outlive the
 * subscriptions.
 */
#include "ui/pages/menu/menu_model_feed.h"
#include "ui/session/selected_order_providers.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/session/home_providers.h"

namespace {

// Reads the provider anew instead of taking the listener's value, so the first push and the later
// ones share one path. A read that throws clears the selection.
void giveSelection(ProviderContainer& container, MenuSectionsModel& model) {
    try {
        model.setSelection(container.read(productsSelectingByOrderProvider));
    } catch (...) {
        logFailure(lcUi, "The selection of the order could not be read", std::current_exception());
        model.setSelection(std::nullopt);
    }
}

void giveOrderedLines(const AsyncValue<ProductCheckoutResponse>& value, MenuSectionsModel& model) {
    // A value still loading counts as none, even if it carries earlier data.
    if (value.isLoading() || !value.hasValue()) {
        model.setOrderedLines(std::nullopt);
        return;
    }
    model.setOrderedLines(value.value().dataCheckout().orderItem);
}

} // namespace

std::vector<Subscription> feedSelectedOrder(ProviderContainer& container, MenuSectionsModel& model) {
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(container.listen(
        productsSelectingByOrderProvider, [&container, &model](const auto&) { giveSelection(container, model); },
        [&model](std::exception_ptr) { model.setSelection(std::nullopt); }));
    subscriptions.push_back(
        container.listen(productCheckoutProvider, [&model](const auto& value) { giveOrderedLines(value, model); }));
    giveSelection(container, model);
    giveOrderedLines(container.read(productCheckoutProvider), model);
    return subscriptions;
}
