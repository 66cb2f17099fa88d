/*
 * Asks for the waiter's code and runs the caller's callback depending on the outcome. One card
 * holds the input and a second view the progress; a boolean notifier decides which of them is
 * shown. Confirming sets the notifier to true, awaits the check, then closes the dialog or reports
 * the refusal, and sets the notifier back. The check runs detached and may finish after the dialog
 * is gone, so it guards each use of the dialog. The exit code then tells the opening function
 * which callback to run.
 */
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/session/widget_services.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// With autoDispose the notifier needs a listener to stay alive, which each dialog supplies through
// its own subscription.
const Provider<std::shared_ptr<ConfirmCodeNotifier>> confirmCodeProvider{
    QStringLiteral("confirmCodeProvider"), [](Ref&) { return std::make_shared<ConfirmCodeNotifier>(); },
    ProviderLifetime::autoDispose};

ConfirmCodeDialog::ConfirmCodeDialog(ProviderContainer& ref, QWidget* parent) : AppDialog(parent), m_ref(ref) {
    setObjectName(QStringLiteral("confirmCodeDialog"));
    // The empty listener is there only to hold the provider. It is registered before the read, so
    // the notifier fetched next stays the provider's current one while the dialog exists.
    m_providerSubscription = m_ref.listen(confirmCodeProvider, [](const auto&) {});
    m_state = m_ref.read(confirmCodeProvider);

    auto* frame = addCard(dialog_width::compact);
    QVBoxLayout* column = frame->column();
    auto* title = dialogText(S::current().verificationCodes(),
                             styleConfig().textRegular.withSize(ScreenUtil::sp(15)).css(), frame);
    title->setObjectName(QStringLiteral("confirmCodeTitle"));
    column->addWidget(title);
    column->addSpacing(16);
    // Hidden entry gets an explicitly empty formatter list, so no formatter alters what is typed.
    // Spaces at the ends are removed later, when the code is sent.
    m_code = new TextFieldSimpleWidget({.hint = S::current().enterAuthCode(),
                                        .keyboardType = TextInputType::number,
                                        .inputFormatters = InputFormatters{},
                                        .obscureText = true},
                                       frame);
    m_code->setObjectName(QStringLiteral("ctrlCode"));
    column->addWidget(m_code);
    column->addSpacing(24);
    auto* cancel = new ButtonCancelWidget({.onTap =
                                               [this] {
                                                   done(kCancelCode);
                                               }},
                                          frame);
    cancel->setObjectName(QStringLiteral("confirmCodeCancel"));
    cancel->setMinimumButtonWidth(120);
    auto* confirmButton =
        new ButtonSimpleWidget({.onTap = [this] { startDetached(confirm()); }, .minimumWidth = 120}, frame);
    confirmButton->setObjectName(QStringLiteral("confirmCodeConfirm"));
    column->addLayout(spreadEvenly({cancel, confirmButton}, 8));

    // The verifying view takes the card's place while the code is checked; its cancel closes the dialog, and the
    // check's answer is dropped.
    m_verifying = new QWidget(this);
    m_verifying->setObjectName(QStringLiteral("confirmCodeVerifying"));
    auto* verifyingColumn = new QVBoxLayout(m_verifying);
    verifyingColumn->addWidget(new ProcessingWidget(S::current().verifying(), m_verifying));
    auto* stop = new ButtonCancelWidget({.onTap =
                                             [this] {
                                                 // Closing does not stop the running check, and the
                                                 // dialog object may still exist when the answer
                                                 // comes. The flag, set before done(), lets confirm()
                                                 // tell that case apart.
                                                 m_cancelled = true;
                                                 done(kCancelCode);
                                             }},
                                        m_verifying);
    stop->setObjectName(QStringLiteral("confirmCodeVerifyingCancel"));
    stop->setMinimumButtonWidth(120);
    verifyingColumn->addWidget(stop, 0, Qt::AlignHCenter);
    layout()->addWidget(m_verifying);
    // Exactly one of the two views is hidden at a time, as both sit in the same dialog layout.
    const auto showVerifying = [frame, this](bool checking) {
        frame->setHidden(checking);
        m_verifying->setHidden(!checking);
    };
    m_stateSubscription = m_state->listen(showVerifying);
    // Applies the current state once by hand, so the right view is chosen before the first change
    // arrives.
    showVerifying(m_state->state());
    setFocusField(m_code->editor());
    setEnterButton(confirmButton);
}

// Asks for the view's own hidden flag rather than its visibility, so the answer does not depend on
// whether the dialog itself is on screen.
bool ConfirmCodeDialog::isVerifying() const {
    return !m_verifying->isHidden();
}

// Everything needed after the wait is held locally: the shared notifier keeps itself alive, and
// the QPointer turns null if the dialog is destroyed meanwhile. Members may be touched after the
// wait only behind the self check.
QCoro::Task<> ConfirmCodeDialog::confirm() {
    const auto state = m_state;
    const QPointer<ConfirmCodeDialog> self(this);
    state->setState(true);
    const QString code = m_code->text().trimmed();
    const WaiterCodeCheck check = m_ref.read(checkCodeWaiterProvider);
    auto checking = check(code);
    const std::optional<QString> refusal = co_await std::move(checking);
    // An absent refusal means the code was accepted. A destroyed or cancelled dialog ignores
    // either answer.
    if (self && !self->m_cancelled) {
        if (!refusal)
            done(kAcceptedCode);
        else
            startDetached(showMessageDialog(self, *refusal, {.kind = NoticeKind::error}));
    }
    // Runs for every answer, also when the dialog is gone, and so uses the local copy instead of
    // m_state. After a refusal it brings the code field back; after acceptance done() has already
    // been called.
    state->setState(false);
}

// The dialog keeps a reference to the container, so the container has to outlive it.
QCoro::Task<> showConfirmCodeDialog(QWidget* context, ProviderContainer& ref, std::function<void()> action,
                                    ConfirmCodeOptions options) {
    if (ref.read(ignoreCheckCodeWaiterProvider) && !options.isRequired) {
        if (action)
            action();
        co_return;
    }
    auto* dialog = new ConfirmCodeDialog(ref);
    auto opening = openAppDialog(Navigator::rootOf(context), dialog);
    const std::optional<QVariant> result = co_await std::move(opening);
    // Closed without an exit code: neither the action nor the cancel callback runs.
    if (!result)
        co_return;
    if (result->toInt() == ConfirmCodeDialog::kAcceptedCode && action)
        action();
    else if (result->toInt() == ConfirmCodeDialog::kCancelCode && options.cancelAction)
        options.cancelAction();
}
