#include "features/app_check/app_check_stand_ins.h"

#include "configs/style.h"
#include "core/storages/app_helper.h"
#include "core/storages/local_storage.h"
#include "features/dialogs/confirm_action/confirm_action_dialog.h"
#include "generated/l10n.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

class UpdateAppWindowsPageStandIn : public QWidget {
public:
    UpdateAppWindowsPageStandIn() {
        setObjectName(QStringLiteral("updateAppWindowsPage"));
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Cập nhật phần mềm"), this);
        title->setFont(styleConfig().textSemiBold.withSize(24).font());
        column->addWidget(title, 0, Qt::AlignCenter);
    }
};

QCoro::Task<void> storeOrderType(int type) {
    co_await LocalStorage::setTypeOrderWaiter(type);
    co_await AppHelper::initTokenAndTypeOrder();
}

} // namespace

QWidget* newUpdateAppWindowsPageStandIn() {
    return new UpdateAppWindowsPageStandIn;
}

QCoro::Task<void> showOrderTypeSelectDialogStandIn(QWidget* context) {
    ConfirmActionOptions options;
    options.title = S::current().orderSellType();
    options.actionTitle = S::current().orderOffline().toUpper();
    options.textCancel = S::current().orderOnline().toUpper();
    const std::optional<bool> offline =
        co_await showConfirmAction(context, S::current().messageSelectTypeOrder(), options);
    co_await storeOrderType(offline.value_or(true) ? 2 : 1);
}
