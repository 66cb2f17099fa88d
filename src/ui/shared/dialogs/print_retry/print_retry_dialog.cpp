#include "ui/shared/dialogs/print_retry/print_retry_dialog.h"

#include "ui/kit/navigator.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include <QPointer>

#include <stdexcept>

PrintRetryAsk printRetryDialog(QWidget* context) {
    // The window's navigator outlives the screen that started the flow, which may close while it runs.
    return [window = QPointer<Navigator>(Navigator::rootOf(context))](
               PrintRetryPrompt prompt) -> QCoro::Task<PrintRetryAnswer> {
        if (!window)
            throw std::runtime_error("The window that asks to print again is closed");
        ConfirmActionOptions options;
        options.title = prompt.title;
        options.actionTitle = prompt.actionTitle;
        options.notCancel = !prompt.printedTitle;
        options.textCancel = prompt.printedTitle;
        auto asking = showConfirmAction(window, prompt.message, std::move(options));
        const std::optional<bool> again = co_await std::move(asking);
        co_return prompt.printedTitle&& again == false ? PrintRetryAnswer::printed : PrintRetryAnswer::printAgain;
    };
}
