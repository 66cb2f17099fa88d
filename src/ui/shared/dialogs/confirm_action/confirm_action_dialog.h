#pragma once

#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct ConfirmActionOptions {
    // Run after the action button has closed the dialog.
    std::function<void()> action;
    // Run after the cancel button has closed the dialog.
    std::function<void()> actionCancel;
    // "Agree" when absent.
    std::optional<QString> actionTitle;
    // Leaves the cancel button out.
    bool notCancel = false;
    // A question whose yes destroys or sends something: the dialog opens on the cancel button, which Enter presses.
    bool destructive = false;
    // Escape and a close request of the window close the dialog without an answer.
    bool backClosable = false;
    // The cancel button's own "Cancel" when absent.
    std::optional<QString> textCancel;
    // "Confirm" when absent.
    std::optional<QString> title;
    // Asked when the action button is pressed (only with a body view): anything but true keeps the dialog open.
    std::function<bool()> onCheckAction;
    // The card's width; a wider one for a body view with controls side by side.
    int width = dialog_width::compact;
};

// The yes/no confirmation dialog; only its buttons close it, unless it is back-closable. It closes with true
// (action) or false (cancel).
class ConfirmActionDialog : public AppDialog {
    Q_OBJECT
public:
    // The body is the message, or the given view.
    ConfirmActionDialog(const QString& message, const ConfirmActionOptions& options, QWidget* parent = nullptr);
    ConfirmActionDialog(QWidget* body, const ConfirmActionOptions& options, QWidget* parent = nullptr);

    static constexpr int kActionCode = QDialog::Accepted;
    static constexpr int kCancelCode = 2;

private:
    // A message body scrolls where the window is too low for it, and a lone action under it is centred.
    void build(QWidget* body, const QString& titleCss, bool message);

    ConfirmActionOptions m_options;
};

// Asks for a yes/no decision and completes with true after the action button, false after the cancel
// button, none when it closed otherwise; the matching callback is started after the dialog has closed and before the
// caller resumes.
QCoro::Task<std::optional<bool>> showConfirmAction(QWidget* context, QString message,
                                                   ConfirmActionOptions options = {});
// The same with a view as the body; `onCheckAction` may keep the dialog open.
QCoro::Task<std::optional<bool>> showConfirmActionWithChild(QWidget* context, QWidget* body,
                                                            ConfirmActionOptions options = {});
