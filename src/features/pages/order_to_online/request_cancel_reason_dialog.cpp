/*
 * Builds the dialog's radio buttons from the configured reasons and turns the outcome into a task.
 * Confirm accepts and cancel rejects; the opener copies the chosen text when the dialog is
 * accepted and returns it after the dialog has closed. The result is the text of the reason, not
 * its position in the list.
 */
#include "features/pages/order_to_online/request_cancel_reason_dialog.h"

#include "configs/app_config.h"
#include "configs/style.h"
#include "features/widgets/app_buttons.h"
#include "features/widgets/navigator.h"
#include "generated/l10n.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 120;

} // namespace

RequestCancelReasonDialog::RequestCancelReasonDialog(QWidget* parent)
    : AppDialog(parent), m_reasons(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("requestCancelReasonDialog"));
    auto* frame = addCard(dialog_width::compact);
    QVBoxLayout* column = frame->column();
    const StyleConfig& style = styleConfig();
    auto* title = dialogText(S::current().reasonForCancellation(), style.textSemiBold.withSize(16).css(), frame);
    title->setObjectName(QStringLiteral("requestCancelReasonTitle"));
    column->addWidget(title);
    column->addSpacing(8);
    const QStringList& reasons = appConfig().cancelReasons;
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        auto* option = new QRadioButton(reasons[i], frame);
        option->setObjectName(QStringLiteral("requestCancelReason%1").arg(i));
        option->setFont(style.textRegular.withSize(15).font());
        option->setMinimumHeight(48);
        option->setCursor(Qt::PointingHandCursor);
        // One reason is checked from the start, so confirming without picking one still gives a
        // reason.
        option->setChecked(i == 0);
        // The group keeps the choice exclusive across the buttons and lets chosenReason() ask in
        // one place. The id is the reason's position, from 0.
        m_reasons->addButton(option, int(i));
        column->addWidget(option);
    }
    column->addSpacing(16);
    auto* cancel = new ButtonCancelWidget({.onTap =
                                               [this] {
                                                   reject();
                                               }},
                                          frame);
    cancel->setObjectName(QStringLiteral("requestCancelReasonCancel"));
    cancel->setMinimumButtonWidth(kButtonWidth);
    auto* confirm = new ButtonSimpleWidget({.onTap = [this] { accept(); },
                                            .text = S::current().confirm(),
                                            .background = CustomStyle::bgButtonMain,
                                            .textColor = CustomStyle::tcButtonMain,
                                            .minimumWidth = kButtonWidth},
                                           frame);
    confirm->setObjectName(QStringLiteral("requestCancelReasonConfirm"));
    setEnterButton(confirm);
    column->addLayout(spreadEvenly({cancel, confirm}, 16));
}

// With no button checked the first configured reason stands in. An empty list then gives an empty
// string, because value(0) does not fail outside the range.
QString RequestCancelReasonDialog::chosenReason() const {
    const QAbstractButton* chosen = m_reasons->checkedButton();
    return chosen ? chosen->text() : appConfig().cancelReasons.value(0);
}

QCoro::Task<std::optional<QString>> showRequestCancelReasonDialog(QWidget* context) {
    auto* dialog = new RequestCancelReasonDialog;
    // Lives in the coroutine frame, so the handler's reference to it stays valid while the task
    // waits.
    QString reason;
    // Reads the choice at the moment of acceptance, so nothing has to touch the dialog after the
    // await.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &reason] { reason = dialog->chosenReason(); });
    const std::optional<QVariant> result = co_await openAppDialog(Navigator::of(context), dialog);
    // Closing without a result gives no reason at all, which a caller can tell from an empty one.
    if (!result)
        co_return std::nullopt;
    co_return reason;
}
