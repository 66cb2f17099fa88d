#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ProviderContainer;
class TextFieldSimpleWidget;

// True while the waiter code is being checked; lives as long as a code dialog follows it.
class ConfirmCodeNotifier : public Notifier<bool> {
public:
    ConfirmCodeNotifier() : Notifier<bool>(false) {}
};
extern const Provider<std::shared_ptr<ConfirmCodeNotifier>> confirmCodeProvider;

// The waiter-code dialog: the code field with cancel and confirm, or the verifying view with cancel while the code
// is checked. The back action closes neither. A wrong code shows the reason over it and keeps the typed code.
class ConfirmCodeDialog : public AppDialog {
    Q_OBJECT
public:
    explicit ConfirmCodeDialog(ProviderContainer& ref, QWidget* parent = nullptr);

    static constexpr int kAcceptedCode = QDialog::Accepted;
    static constexpr int kCancelCode = 2;

    TextFieldSimpleWidget* ctrlCode() const { return m_code; }
    bool isVerifying() const;

private:
    QCoro::Task<> confirm();

    ProviderContainer& m_ref;
    std::shared_ptr<ConfirmCodeNotifier> m_state;
    Subscription m_providerSubscription;
    Subscription m_stateSubscription;
    TextFieldSimpleWidget* m_code;
    QWidget* m_verifying;
    // Cancelled while the code was checked: its answer is dropped.
    bool m_cancelled = false;
};

struct ConfirmCodeOptions {
    // Run after the cancel button has closed the dialog.
    std::function<void()> cancelAction;
    // Ask even when the menu has switched the question off.
    bool isRequired = false;
};

// Asks for the waiter's code on the outermost navigator of the context, over every page and dialog, and runs
// `action` once the back end has accepted it, after the dialog has closed. When the menu has switched the question
// off and it is not required, runs `action` at once without a dialog. Completes when the dialog has closed.
QCoro::Task<> showConfirmCodeDialog(QWidget* context, ProviderContainer& ref, std::function<void()> action,
                                    ConfirmCodeOptions options = {});
