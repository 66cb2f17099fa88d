/*
 * Builds a dialog that shows an error, or a notice when isNotifier is set, with buttons to file a
 * ticket and to close. The constructor stacks a title row, an optional heading, the message and
 * the button row in one framed column. showErrorDialog opens it on the navigator of the given
 * context and finishes once the dialog has closed.
 */
#include "features/dialogs/error_dialog/error_dialog.h"

#include "configs/style.h"
#include "features/dialogs/error_dialog/error_ticket_button.h"
#include "features/widgets/app_buttons.h"
#include "features/widgets/device_info_widgets.h"
#include "generated/l10n.h"
#include "utils/navigator.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ErrorDialog::ErrorDialog(const QString& error, const ErrorDialogOptions& options, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("errorDialog"));
    setFixedWidth(dialog_width::wide);
    const StyleConfig& style = styleConfig();
    auto* outer = new QVBoxLayout(this);
    // The margins leave room around the frame for its shadow, inside the fixed width set above.
    outer->setContentsMargins(dialogShadowMargins());
    auto* frame = new DialogFrame(this);
    outer->addWidget(frame);
    QVBoxLayout* column = frame->column();

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    TextStyle titleStyle = style.textBold.withSize(ScreenUtil::sp(15));
    // Red marks an error; a notice keeps the default text colour.
    if (!options.isNotifier)
        titleStyle = titleStyle.withColor(CustomStyle::redColor);
    auto* title =
        dialogText(options.isNotifier ? QStringLiteral("Thông báo") : QStringLiteral("Lỗi"), titleStyle.css(), frame);
    title->setObjectName(QStringLiteral("errorDialogTitle"));
    // Stretch 1 lets the title take the spare width, which pushes the network information to the
    // right edge.
    titleRow->addWidget(title, 1);
    titleRow->addSpacing(86);
    titleRow->addWidget(new AppDeviceNetworkInfoWidget(frame), 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    column->addSpacing(16);

    if (options.titleMessage) {
        auto* titleMessage = dialogText(*options.titleMessage, style.textBold.css(), frame);
        titleMessage->setObjectName(QStringLiteral("errorDialogTitleMessage"));
        column->addWidget(titleMessage);
        column->addSpacing(6);
    }
    auto* message = dialogText(error, style.textRegular.css(), frame);
    message->setObjectName(QStringLiteral("errorDialogMessage"));
    // Lets the user select the error text with the mouse and copy it.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);
    column->addSpacing(26);

    // The ticket takes the heading shown above as its title and falls back to titleTicket: with
    // "A" as heading and "B" as titleTicket it is "A". With neither, it gets none.
    auto* ticket =
        new ErrorTicketButton(options.titleMessage ? options.titleMessage : options.titleTicket, error, frame);
    // accept ends the dialog, and with it the wait in showErrorDialog.
    auto* close = new ButtonSimpleWidget(
        {.onTap = [this] { accept(); }, .text = S::current().close(), .minimumWidth = 250}, frame);
    close->setObjectName(QStringLiteral("errorDialogClose"));
    auto* buttons = new QHBoxLayout;
    // Equal stretches at both ends keep the pair of buttons centred.
    buttons->addStretch(1);
    buttons->addWidget(ticket);
    buttons->addSpacing(36);
    buttons->addWidget(close);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

QCoro::Task<> showErrorDialog(QWidget* context, QString error, ErrorDialogOptions options) {
    auto* dialog = new ErrorDialog(error, options);
    co_await openAppDialog(Navigator::of(context), dialog);
}
