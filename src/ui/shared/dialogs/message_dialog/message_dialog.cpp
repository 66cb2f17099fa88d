/*
 * Builds the one-button message dialog and shows it as an awaitable step. The constructor fills a
 * card from the options, falling back to the general notification title. showMessageDialog finds
 * the navigator from the context, opens the dialog there and resumes its caller once it has
 * closed.
 */
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QLabel>
#include <QVBoxLayout>

MessageDialog::MessageDialog(ProviderContainer& container, const QString& message, const MessageDialogOptions& options,
                             QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("messageDialog"));
    setBackClosable(options.canPop);
    const StyleConfig& style = styleConfig();
    auto* frame = addCard(dialog_width::compact + 60);
    QVBoxLayout* column = frame->column();

    addNoticeHead(container, frame, options.kind, options.title.value_or(S::current().notification()),
                  style.textRegular.withSize(ScreenUtil::sp(15)).css(), options.titleMessage,
                  QStringLiteral("messageDialog"));
    auto* body = dialogText(message, style.textRegular.css(), frame);
    body->setObjectName(QStringLiteral("messageDialogMessage"));
    // The stretch of 1 hands the card's spare height to the message, so the button stays below it
    // at its own height.
    column->addWidget(scrollingDialogText(body, columnWidth(), frame), 1);
    column->addSpacing(24);

    auto* button =
        new ButtonSimpleWidget({.onTap = [this] { accept(); }, .text = options.textAction, .minimumWidth = 120}, frame);
    button->setObjectName(QStringLiteral("messageDialogButton"));
    setEnterButton(button);
    column->addWidget(button, 0, Qt::AlignHCenter);
}

QCoro::Task<> showMessageDialog(QWidget* context, QString message, MessageDialogOptions options) {
    // The check comes before Navigator::of because a caller may arrive here after a wait during
    // which its screen went away.
    if (!isContextAttached(context))
        co_return;
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new MessageDialog(navigator->container(), message, options);
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
}
