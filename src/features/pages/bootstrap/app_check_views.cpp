/*
 * Hands the start-up checks a table of callables for the pages and dialogs they open. The two page
 * factories return widgets without a parent, so whoever calls them takes over ownership. The
 * confirm entry returns a task to await, while the order-type entry starts its dialog detached and
 * returns at once.
 */
#include "features/pages/bootstrap/app_check_views.h"

#include "configs/style.h"
#include "core/async/start_detached.h"
#include "core/storages/local_storage.h"
#include "features/dialogs/confirm_action/confirm_action_dialog.h"
#include "features/pages/config/config_page.h"
#include "features/pages/login/login_page_check_update.h"
#include "generated/l10n.h"
#include "utils/app_check.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands in for the update page until the update subsystem provides it.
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

// Stands in for the order-type dialog of the table-orders subsystem: stores the chosen type.
QCoro::Task<void> showOrderTypeSelectDialogStandIn(QWidget* context) {
    // A plain confirmation serves as a choice of two: the action button stands for offline and the
    // cancel button for online.
    ConfirmActionOptions options;
    options.title = S::current().orderSellType();
    options.actionTitle = S::current().orderOffline().toUpper();
    options.textCancel = S::current().orderOnline().toUpper();
    const std::optional<bool> offline =
        co_await showConfirmAction(context, S::current().messageSelectTypeOrder(), options);
    // True stores 2 and false stores 1. No answer at all counts as offline, so it stores 2 as
    // well.
    LocalStorage::setTypeOrderWaiter(offline.value_or(true) ? 2 : 1);
}

} // namespace

void installAppCheckViews() {
    AppCheckViews::install({
        .configPage = [](bool isStartup) -> QWidget* { return new ConfigPage(isStartup); },
        .updatePage = []() -> QWidget* { return new UpdateAppWindowsPageStandIn; },
        .confirm = [](QWidget* context, QString title, QString message,
                      QString actionTitle) -> QCoro::Task<std::optional<bool>> {
            // This lambda is not a coroutine itself; it fills the options and passes on the task
            // of showConfirmAction for the caller to await.
            ConfirmActionOptions options;
            options.title = std::move(title);
            options.actionTitle = std::move(actionTitle);
            return showConfirmAction(context, std::move(message), std::move(options));
        },
        .orderTypeDialog = [](QWidget* context) { startDetached(showOrderTypeSelectDialogStandIn(context)); },
        .updateLoginStyle = [](ProviderContainer& container) { container.read(loginProvider)->updateStyle(); },
    });
}
