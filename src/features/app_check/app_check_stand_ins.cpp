#include "features/app_check/app_check_stand_ins.h"

#include "core/storages/local_storage.h"
#include "features/app_check/app_check.h"
#include "features/dialogs/confirm_action/confirm_action_dialog.h"
#include "generated/l10n.h"

#include <QPointer>

// Stands in for the order-type dialog of the table-orders subsystem: stores the chosen type.
QCoro::Task<void> showOrderTypeSelectDialogStandIn(QWidget* context) {
    const QPointer<QWidget> caller = context;
    ConfirmActionOptions options;
    options.title = S::current().orderSellType();
    options.actionTitle = S::current().orderOffline().toUpper();
    options.textCancel = S::current().orderOnline().toUpper();
    const std::optional<bool> offline =
        co_await showConfirmAction(context, S::current().messageSelectTypeOrder(), options);
    // Closed with its window: nothing was chosen.
    if (!caller)
        co_return;
    LocalStorage::setTypeOrderWaiter(offline.value_or(true) ? 2 : 1);
}
