#pragma once

#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class ProviderContainer;

struct MessageDialogOptions {
    // Whether the back action closes the dialog.
    bool canPop = true;
    // The button's label; "Confirm" when absent.
    std::optional<QString> textAction;
    // "Notification" when absent.
    std::optional<QString> title;
    // A bold line above the message.
    std::optional<QString> titleMessage;
    // The mark before the title: a plain notice, a success or an error.
    NoticeKind kind = NoticeKind::information;
};

// The message dialog: a title with the device's network line, the message and one button that closes it.
class MessageDialog : public AppDialog {
    Q_OBJECT
public:
    MessageDialog(ProviderContainer& container, const QString& message, const MessageDialogOptions& options,
                  QWidget* parent = nullptr);
};

// Shows the message over the current screen and completes when the dialog has closed; a tap outside never
// closes it. With a context that is no longer on screen nothing is shown and it completes at once.
QCoro::Task<> showMessageDialog(QWidget* context, QString message, MessageDialogOptions options = {});
