/*
 * Supplies two simple pages and a dialog that asks for the order type. The pages are built from a
 * column layout and handed out by factory functions without a parent, so the caller must take
 * ownership of them. The dialog reuses the general confirm dialog with its two buttons relabelled,
 * and writes the answer to LocalStorage.
 */
#include "features/app_check/app_check_stand_ins.h"

#include "configs/style.h"
#include "core/storages/local_storage.h"
#include "features/app_check/app_check.h"
#include "features/dialogs/confirm_action/confirm_action_dialog.h"
#include "features/widgets/navigator.h"
#include "generated/l10n.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

class OrderOfflinePageStandIn : public QWidget {
public:
    OrderOfflinePageStandIn() {
        setObjectName(QStringLiteral("orderOfflinePage"));
        auto* column = new QVBoxLayout(this);
        auto* back = new QPushButton(QStringLiteral("←"), this);
        back->setObjectName(QStringLiteral("orderOfflineBack"));
        // The page is the context object of the connection, so the handler goes away with the page
        // it would pop.
        connect(back, &QPushButton::clicked, this, [this] { pop(this); });
        column->addWidget(back, 0, Qt::AlignLeft);
        auto* title = new QLabel(QStringLiteral("Lịch sử thao tác đơn bàn"), this);
        title->setFont(styleConfig().textSemiBold.withSize(24).font());
        // Stretch 1 gives the title the height that the back button leaves, so it is centred in
        // the rest of the page.
        column->addWidget(title, 1, Qt::AlignCenter);
    }
};

} // namespace

QWidget* newOrderOfflinePageStandIn() {
    return new OrderOfflinePageStandIn;
}

QWidget* newUpdateAppWindowsPageStandIn() {
    return new UpdateAppWindowsPageStandIn;
}

// Stands in for the order-type dialog of the table-orders subsystem: stores the chosen type.
QCoro::Task<void> showOrderTypeSelectDialogStandIn(QWidget* context) {
    // The window may be destroyed while the dialog is open; the QPointer turns null then and the
    // stored type stays as it was.
    const QPointer<QWidget> caller = context;
    ConfirmActionOptions options;
    options.title = S::current().orderSellType();
    // The confirming button stands for offline and the cancelling one for online, so true in the
    // answer means offline.
    options.actionTitle = S::current().orderOffline().toUpper();
    options.textCancel = S::current().orderOnline().toUpper();
    const std::optional<bool> offline =
        co_await showConfirmAction(context, S::current().messageSelectTypeOrder(), options);
    // Closed with its window: nothing was chosen.
    if (!caller)
        co_return;
    // Offline is stored as 2 and online as 1. An answer of none while the caller still exists
    // counts as offline: true gives 2, false gives 1, none gives 2.
    LocalStorage::setTypeOrderWaiter(offline.value_or(true) ? 2 : 1);
}
