/*
 * Builds the yes/no card and reports its outcome to the caller. Both public functions create the
 * dialog, then hand it with the same options to one shared coroutine, which opens it, waits for it
 * to close and turns the exit code into a callback and a result. The two constructors differ only
 * in the body and title style and meet in build(). The options exist twice: the dialog's copy
 * serves the labels and the check on pressing, the coroutine's copy serves the callbacks after
 * closing.
 */
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 120;

// Takes the options by value because the callbacks are needed after the suspension, when the
// caller's own object may be gone. The context is used only before the wait.
QCoro::Task<std::optional<bool>> runConfirm(QWidget* context, ConfirmActionDialog* dialog,
                                            ConfirmActionOptions options) {
    auto opening = openAppDialog(Navigator::of(context), dialog);
    const std::optional<QVariant> result = co_await std::move(opening);
    // Without a result neither callback runs, so a caller can tell a dismissed question from a
    // refused one.
    if (!result)
        co_return std::nullopt;
    // Any result other than kActionCode counts as a refusal: 1 gives true and starts action, 2
    // gives false and starts actionCancel.
    const bool accepted = result->toInt() == ConfirmActionDialog::kActionCode;
    if (accepted && options.action)
        options.action();
    if (!accepted && options.actionCancel)
        options.actionCancel();
    co_return accepted;
}

} // namespace

ConfirmActionDialog::ConfirmActionDialog(const QString& message, const ConfirmActionOptions& options, QWidget* parent)
    : AppDialog(parent), m_options(options) {
    auto* body = dialogText(message, styleConfig().textRegular.css(), nullptr);
    body->setObjectName(QStringLiteral("confirmActionMessage"));
    build(body, styleConfig().textRegular.withSize(ScreenUtil::sp(15)).css(), true);
}

// The body arrives with whatever parent it has; build() moves it into the card, which then owns
// it.
ConfirmActionDialog::ConfirmActionDialog(QWidget* body, const ConfirmActionOptions& options, QWidget* parent)
    : AppDialog(parent), m_options(options) {
    build(body, styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).css(), false);
}

void ConfirmActionDialog::build(QWidget* body, const QString& titleCss, bool message) {
    setObjectName(QStringLiteral("confirmActionDialog"));
    setBackClosable(m_options.backClosable);
    auto* frame = addCard(m_options.width);
    QVBoxLayout* column = frame->column();

    auto* title = dialogText(m_options.title.value_or(S::current().confirm()), titleCss, frame);
    title->setObjectName(QStringLiteral("confirmActionTitle"));
    column->addWidget(title);
    column->addSpacing(16);
    if (message) {
        // The cast holds because only the message constructor passes true, and its body is a
        // label. A new caller of build() has to keep that pairing.
        column->addWidget(scrollingDialogText(static_cast<QLabel*>(body), columnWidth(), frame), 1);
    } else {
        body->setParent(frame);
        column->addWidget(body);
    }
    column->addSpacing(24);

    auto* action = new ButtonSimpleWidget({.onTap =
                                               [this] {
                                                   // The check runs while the dialog is still open. A
                                                   // false answer returns before done(), so no exit
                                                   // code is set and the user can correct the body and
                                                   // press again.
                                                   if (m_options.onCheckAction && !m_options.onCheckAction())
                                                       return;
                                                   done(kActionCode);
                                               },
                                           .text = m_options.actionTitle.value_or(S::current().agree()),
                                           .background = CustomStyle::bgButtonMain,
                                           .textColor = CustomStyle::tcButtonMain,
                                           .minimumWidth = kButtonWidth},
                                          frame);
    action->setObjectName(QStringLiteral("confirmActionButton"));
    setEnterButton(action);
    // This early return skips the cancel button and the destructive handling, so the action button
    // stays the one for Enter. A lone action under a body view goes on to the common row below
    // instead.
    if (m_options.notCancel && message) {
        auto* row = new QHBoxLayout;
        row->addWidget(action, 0, Qt::AlignHCenter);
        column->addLayout(row);
        return;
    }
    QWidget* cancel = nullptr;
    if (!m_options.notCancel) {
        cancel = new ButtonCancelWidget({.onTap = [this] { done(kCancelCode); }, .text = m_options.textCancel}, frame);
        cancel->setObjectName(QStringLiteral("confirmCancelButton"));
        static_cast<FilledButton*>(cancel)->setMinimumButtonWidth(kButtonWidth);
        // The row shows cancel before action, and the tab order is set to match.
        setTabOrder(cancel, action);
        // Replaces the choice of the action button made above. It sits inside the cancel branch
        // because destructive has no effect when there is no cancel button to move Enter to.
        if (m_options.destructive)
            setEnterButton(static_cast<FilledButton*>(cancel));
    }
    column->addLayout(m_options.notCancel ? spreadEvenly({action}, 0) : spreadEvenly({cancel, action}, 16));
}

QCoro::Task<std::optional<bool>> showConfirmAction(QWidget* context, QString message, ConfirmActionOptions options) {
    // Cleared before the dialog copies the options, so with a plain message the action button
    // closes at once even if the caller set a check.
    options.onCheckAction = nullptr;
    auto* dialog = new ConfirmActionDialog(message, options);
    return runConfirm(context, dialog, std::move(options));
}

QCoro::Task<std::optional<bool>> showConfirmActionWithChild(QWidget* context, QWidget* body,
                                                            ConfirmActionOptions options) {
    auto* dialog = new ConfirmActionDialog(body, options);
    return runConfirm(context, dialog, std::move(options));
}
