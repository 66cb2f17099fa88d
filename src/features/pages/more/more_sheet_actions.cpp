/*
 * Supplies the actions behind the more sheet as a struct of callables that a provider builds. It
 * starts from defaults that report a missing feature or do nothing, then replaces them with the
 * real dialog, reload, page and invalidation. The callables that need the provider container hold
 * it by reference, so they must not run after it is gone.
 */
#include "features/pages/more/more_sheet_actions.h"

#include "core/state/provider_container.h"
#include "features/dialogs/order_type_select/order_type_select_dialog.h"
#include "features/pages/checkout/checkout_provider.h"
#include "features/pages/home/home_reload.h"
#include "features/pages/order_offline/order_offline_page.h"
#include "features/widgets/show_snackbar.h"

namespace {

// Gives the notice the coroutine form that two of the actions need; the task ends at once with
// false.
QCoro::Task<bool> notAvailable(QWidget* context) {
    showNotAvailableYet(context);
    co_return false;
}

} // namespace

MoreSheetActions MoreSheetActions::notAvailableYet() {
    return {.selectOrderType = notAvailable,
            .reloadData = notAvailable,
            .afterCacheCleared = [] {},
            .openOrderOffline = showNotAvailableYet};
}

const Provider<MoreSheetActions> moreSheetActionsProvider{QStringLiteral("moreSheetActionsProvider"), [](Ref& ref) {
                                                              ProviderContainer& container = ref.container();
                                                              auto actions = MoreSheetActions::notAvailableYet();
                                                              actions.selectOrderType = [&container](QWidget* context) {
                                                                  return showOrderTypeSelectDialog(context, container,
                                                                                                   false);
                                                              };
                                                              actions.reloadData = [&container](QWidget*) {
                                                                  return reloadHomeData(container);
                                                              };
                                                              actions.openOrderOffline = showOrderOfflinePage;
        // Invalidated so that checkout does not go on with the value built before the cache was
        // cleared.
        actions.afterCacheCleared = [&container] { container.invalidate(checkoutProvider); };
                                                              return actions;
                                                          }};
