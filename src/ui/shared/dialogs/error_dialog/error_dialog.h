#pragma once

#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class ProviderContainer;

struct ErrorDialogOptions {
    // A notice rather than an error: titled "Thông báo" in the normal text colour.
    bool isNotifier = false;
    // A bold line above the error; also the ticket's title.
    std::optional<QString> titleMessage;
    // The ticket's title when there is no titleMessage: what failed ("Lỗi gọi món").
    std::optional<QString> titleTicket;
};

// The error dialog: the error with the device's network line, a button that files a support ticket with a
// screenshot, and a close button, the only way to close it.
class ErrorDialog : public AppDialog {
    Q_OBJECT
public:
    ErrorDialog(ProviderContainer& container, const QString& error, const ErrorDialogOptions& options,
                QWidget* parent = nullptr);
};

// Shows the error and completes when the dialog has closed.
QCoro::Task<> showErrorDialog(QWidget* context, QString error, ErrorDialogOptions options = {});
// Shows why an operation did not go: a refusal that a rule of the order made on the device (`declined`, the guest has
// paid: nothing failed) as a notice, without the error's title and ticket; anything else as the error dialog.
QCoro::Task<> showFailure(QWidget* context, QString text, bool declined, ErrorDialogOptions options = {});
