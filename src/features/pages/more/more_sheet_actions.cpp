#include "features/pages/more/more_sheet_actions.h"

#include "features/pages/order_offline/order_offline_page.h"
#include "features/widgets/show_snackbar.h"

namespace {

QCoro::Task<bool> notAvailable(QWidget* context) {
    showNotAvailableYet(context);
    co_return false;
}

} // namespace

void showNotAvailableYet(QWidget* context) {
    showSnackBar(context, QStringLiteral("Chức năng này chưa sẵn sàng"));
}

MoreSheetActions MoreSheetActions::notAvailableYet() {
    return {.selectOrderType = notAvailable,
            .reloadData = notAvailable,
            .afterCacheCleared = [] {},
            .openOrderOffline = showNotAvailableYet};
}

const Provider<MoreSheetActions> moreSheetActionsProvider{QStringLiteral("moreSheetActionsProvider"), [](Ref&) {
                                                              auto actions = MoreSheetActions::notAvailableYet();
                                                              actions.openOrderOffline = showOrderOfflinePage;
                                                              return actions;
                                                          }};
