#include "ui/shared/dialogs/print_retry/print_retry_dialog.h"

#include "ui/kit/navigator.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include <QPointer>

#include <stdexcept>

PrintRetryAsk printRetryDialog(QWidget* context) {
    // The window's navigator outlives the screen that started the flow, which may close while it runs.
    return [window = QPointer<Navigator>(Navigator::rootOf(context))](PrintRetryPrompt prompt) -> QCoro::Task<void> {
        if (!window)
            throw std::runtime_error("The window that asks to print again is closed");
        ConfirmActionOptions options;
        options.title = prompt.title;
        options.actionTitle = prompt.actionTitle;
        options.notCancel = true;
        auto asking = showConfirmAction(window, prompt.message, std::move(options));
        co_await std::move(asking);
    };
}
