/*
 * Builds a dialog with a message and a single button. The constructor stacks a title row, an
 * optional heading, the message and the button in one framed column, and showMessageDialog opens
 * it and waits for it to close. No result is passed back, so callers learn that the wait is over
 * but not how the dialog was closed.
 */
#include "features/dialogs/message_dialog/message_dialog.h"

#include "configs/style.h"
#include "features/widgets/app_buttons.h"
#include "features/widgets/device_info_widgets.h"
#include "generated/l10n.h"
#include "utils/navigator.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MessageDialog::MessageDialog(const QString& message, const MessageDialogOptions& options, QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("messageDialog"));
    // With canPop false, going back does not close the dialog, which leaves its button as the way
    // out offered here.
    setBackClosable(options.canPop);
    setFixedWidth(dialog_width::compact + 60);
    const StyleConfig& style = styleConfig();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(dialogShadowMargins());
    auto* frame = new DialogFrame(this);
    outer->addWidget(frame);
    QVBoxLayout* column = frame->column();

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    // Without a title of its own the dialog takes the translated word for a notification, in the
    // language current at construction.
    auto* title = dialogText(options.title.value_or(S::current().notification()),
                             style.textRegular.withSize(ScreenUtil::sp(15)).css(), frame);
    title->setObjectName(QStringLiteral("messageDialogTitle"));
    titleRow->addWidget(title, 1);
    titleRow->addSpacing(86);
    titleRow->addWidget(new AppDeviceNetworkInfoWidget(frame), 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    column->addSpacing(16);

    if (options.titleMessage) {
        auto* titleMessage = dialogText(*options.titleMessage, style.textBold.css(), frame);
        titleMessage->setObjectName(QStringLiteral("messageDialogTitleMessage"));
        column->addWidget(titleMessage);
        column->addSpacing(6);
    }
    auto* body = dialogText(message, style.textRegular.css(), frame);
    body->setObjectName(QStringLiteral("messageDialogMessage"));
    column->addWidget(body);
    column->addSpacing(24);

    // Its text comes from the options, but the action is the same whatever it says: accept closes
    // the dialog.
    auto* button =
        new ButtonSimpleWidget({.onTap = [this] { accept(); }, .text = options.textAction, .minimumWidth = 120}, frame);
    button->setObjectName(QStringLiteral("messageDialogButton"));
    column->addWidget(button, 0, Qt::AlignHCenter);
}

QCoro::Task<> showMessageDialog(QWidget* context, QString message, MessageDialogOptions options) {
    // A caller may arrive here after a wait during which its widget left the window. The task then
    // completes at once without a dialog, and before Navigator::of is asked about that widget; the
    // caller cannot tell this from a message that was shown and closed.
    if (!isContextAttached(context))
        co_return;
    auto* dialog = new MessageDialog(message, options);
    co_await openAppDialog(Navigator::of(context), dialog);
}
