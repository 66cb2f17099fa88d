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
        const bool mayHavePrinted = prompt.printedTitle.has_value();
        ConfirmActionOptions options;
        options.title = prompt.title;
        options.actionTitle = prompt.actionTitle;
        options.notCancel = !mayHavePrinted;
        options.textCancel = prompt.printedTitle;
        // Printing again what may have printed takes the action button itself.
        options.destructive = mayHavePrinted;
        options.backClosable = mayHavePrinted;
        auto asking = showConfirmAction(window, prompt.message, std::move(options));
        const std::optional<bool> again = co_await std::move(asking);
        if (mayHavePrinted)
            co_return again == true ? PrintRetryAnswer::printAgain : PrintRetryAnswer::printed;
        co_return PrintRetryAnswer::printAgain;
    };
}
