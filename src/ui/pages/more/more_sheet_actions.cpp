#include "ui/pages/more/more_sheet_actions.h"

#include "base/state/provider_container.h"
#include "ui/kit/show_snackbar.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/order_offline/order_offline_page.h"
#include "ui/session/home_reload.h"
#include "ui/shared/dialogs/order_type_select/order_type_select_dialog.h"

namespace {

// Yields false, so the page's coroutines show no success message after the notice.
QCoro::Task<bool> notAvailable(QWidget* context) {
    showNotAvailableYet(context);
    co_return false;
}

} // namespace

MoreSheetActions MoreSheetActions::notAvailableYet() {
    // The empty lambda matters: calling a std::function without a target throws
    // std::bad_function_call.
    return {.selectOrderType = notAvailable,
            .reloadData = notAvailable,
            .afterCacheCleared = [] {},
            .openOrderOffline = showNotAvailableYet};
}

const Provider<MoreSheetActions> moreSheetActionsProvider{QStringLiteral("moreSheetActionsProvider"), [](Ref& ref) {
                                                              ProviderContainer& container = ref.container();
                                                              auto actions = MoreSheetActions::notAvailableYet();
                                                              // This lambda and those below hold the container by
                                                              // reference, so the actions must not be used after
                                                              // it is gone.
                                                              actions.selectOrderType = [&container](QWidget* context) {
                                                                  return showOrderTypeSelectDialog(context, container,
                                                                                                   false);
                                                              };
                                                              actions.reloadData = [&container](QWidget*) {
                                                                  return reloadHomeData(container);
                                                              };
                                                              actions.openOrderOffline = showOrderOfflinePage;
        actions.afterCacheCleared = [&container] { container.invalidate(checkoutProvider); };
                                                              return actions;
                                                          }};
