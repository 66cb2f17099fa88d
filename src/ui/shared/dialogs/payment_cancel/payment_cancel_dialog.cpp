/*
 * Lets the user pick one cancellation reason and hands it to a callback. The radio buttons keep
 * m_reason current, askReason copies it when the dialog is accepted, and the callback runs after
 * the dialog has closed. showPaymentCancelDialog starts that coroutine detached, so its caller
 * gets the reason only through the callback.
 */
#include "ui/shared/dialogs/payment_cancel/payment_cancel_dialog.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

// The list of reasons must not be empty, since first() needs an element. Its first entry becomes
// the initial m_reason, which the loop below uses to check the matching line.
PaymentCancelDialog::PaymentCancelDialog(QWidget* parent)
    : AppDialog(parent), m_reason(appConfig().cancelReasons.first()) {
    setObjectName(QStringLiteral("paymentCancelDialog"));
    const S& s = S::current();
    DialogFrame* frame = addCard(dialog_width::compact);
    QVBoxLayout* column = frame->column();
    column->setSpacing(4);
    auto* title = new QLabel(s.reasonForCancellation(), frame);
    title->setObjectName(QStringLiteral("paymentCancelTitle"));
    title->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(17)).css());
    column->addWidget(title);
    column->addSpacing(8);
    auto* group = new QButtonGroup(this);
    for (const QString& reason : appConfig().cancelReasons) {
        auto* line = new QRadioButton(reason, frame);
        line->setObjectName(QStringLiteral("paymentCancelReason"));
        line->setMinimumHeight(48);
        line->setStyleSheet(QStringLiteral("QRadioButton { %1 } QRadioButton::indicator { width: 24px; height: 24px; }")
                                .arg(styleConfig().textRegular.withSize(ScreenUtil::sp(15)).css()));
        // The initial check is made before the signal is connected; m_reason already holds this
        // value, so no update is missed.
        line->setChecked(reason == m_reason);
        group->addButton(line);
        // A change of choice toggles two lines: moving from the first reason to the second sends
        // false from the first and true from the second. Only the true one may write m_reason. The
        // reason is captured by copy, so the handler doesn't depend on the loop's reference.
        connect(line, &QRadioButton::toggled, this, [this, reason](bool on) {
            if (on)
                m_reason = reason;
        });
        column->addWidget(line);
    }
    column->addSpacing(16);
    auto* cancel = new ButtonCancelWidget({.onTap =
                                               [this] {
                                                   reject();
                                               }},
                                          frame);
    cancel->setObjectName(QStringLiteral("paymentCancelCancel"));
    cancel->setMinimumButtonWidth(140);
    auto* confirm = new ButtonSimpleWidget({.onTap = [this] { accept(); },
                                            .text = s.confirm(),
                                            .background = CustomStyle::bgButtonMain,
                                            .minimumWidth = 140},
                                           frame);
    confirm->setObjectName(QStringLiteral("paymentCancelConfirm"));
    // Its yes cancels dishes or refuses a guest: Enter takes the way that sends nothing.
    setEnterButton(cancel);
    column->addLayout(spreadEvenly({cancel, confirm}, 16));
}

namespace {

QCoro::Task<> askReason(QPointer<QWidget> context, std::function<void(QString)> onReason) {
    // The handler below and this coroutine share the holder, so the reason can be read after the
    // wait without touching the dialog. It stays empty unless the dialog is accepted, which keeps
    // a cancel apart from any chosen text.
    auto reason = std::make_shared<std::optional<QString>>();
    auto* dialog = new PaymentCancelDialog();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, reason] { *reason = dialog->reason(); });
    auto showing = openAppDialog(Navigator::of(context), dialog);
    co_await std::move(showing);
    // An empty onReason is allowed: the choice is then dropped.
    if (*reason && onReason)
        onReason(**reason);
}

} // namespace

void showPaymentCancelDialog(QWidget* context, std::function<void(QString)> onReason) {
    startDetached(askReason(context, std::move(onReason)));
}
