/*
 * Builds the error dialog and offers two awaitable ways to report a failed operation. The
 * constructor stacks a notice head, the error text and a row with the ticket and close buttons in
 * one wide card. showFailure picks the route: a declined operation goes to the message dialog,
 * anything else to showErrorDialog, which gets the provider container from the context's navigator
 * and waits until the dialog has closed.
 */
#include "ui/shared/dialogs/error_dialog/error_dialog.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/error_dialog/error_ticket_button.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ErrorDialog::ErrorDialog(ProviderContainer& container, const QString& error, const ErrorDialogOptions& options,
                         QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("errorDialog"));
    const StyleConfig& style = styleConfig();
    auto* frame = addCard(dialog_width::wide);
    QVBoxLayout* column = frame->column();

    TextStyle titleStyle = style.textBold.withSize(ScreenUtil::sp(15));
    if (!options.isNotifier)
        titleStyle = titleStyle.withColor(CustomStyle::redColor);
    addNoticeHead(container, frame, options.isNotifier ? NoticeKind::information : NoticeKind::error,
                  options.isNotifier ? S::current().notification() : QStringLiteral("Lỗi"), titleStyle.css(),
                  options.titleMessage, QStringLiteral("errorDialog"));
    auto* message = dialogText(error, style.textRegular.css(), frame);
    message->setObjectName(QStringLiteral("errorDialogMessage"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch of 1 gives the text the card's spare height, so the rows around it don't spread
    // out.
    column->addWidget(scrollingDialogText(message, columnWidth(), frame), 1);
    column->addSpacing(26);

    // With both titles set the ticket takes titleMessage; with only titleTicket it takes that;
    // with neither it gets no title.
    auto* ticket =
        new ErrorTicketButton(options.titleMessage ? options.titleMessage : options.titleTicket, error, frame);
    auto* close = new ButtonSimpleWidget(
        {.onTap = [this] { accept(); }, .text = S::current().close(), .minimumWidth = 250}, frame);
    close->setObjectName(QStringLiteral("errorDialogClose"));
    setEnterButton(close);
    addTicketAndCloseRow(column, ticket, close);
}

QCoro::Task<> showErrorDialog(QWidget* context, QString error, ErrorDialogOptions options) {
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new ErrorDialog(navigator->container(), error, options);
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
}

QCoro::Task<> showFailure(QWidget* context, QString text, bool declined, ErrorDialogOptions options) {
    // A declined operation drops options, so a caller can pass the same titleTicket whichever way
    // the operation ended.
    if (declined) {
        auto telling = showMessageDialog(context, std::move(text));
        co_await std::move(telling);
    } else {
        auto telling = showErrorDialog(context, std::move(text), std::move(options));
        co_await std::move(telling);
    }
}
