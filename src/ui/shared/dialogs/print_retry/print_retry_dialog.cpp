#include "ui/shared/dialogs/print_retry/print_retry_dialog.h"

#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include <QPointer>

PrintRetryAsk printRetryDialog(QWidget* context) {
    return [screen = QPointer<QWidget>(context)](PrintRetryPrompt prompt) -> QCoro::Task<void> {
        ConfirmActionOptions options;
        options.title = prompt.title;
        options.actionTitle = prompt.actionTitle;
        options.notCancel = true;
        auto asking = showConfirmAction(screen, prompt.message, std::move(options));
        co_await std::move(asking);
    };
}
