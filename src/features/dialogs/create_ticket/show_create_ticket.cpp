/*
 * Shows the title, description and attachments of a ticket in a card. The constructor copies the
 * options into labels, and showCreateTicket opens the dialog and waits until it closes.
 */
#include "features/dialogs/create_ticket/show_create_ticket.h"

#include "configs/style.h"
#include "features/widgets/navigator.h"
#include "features/widgets/title_widgets.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

CreateTicketDialog::CreateTicketDialog(const CreateTicketOptions& options, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("createTicketDialog"));
    setBackClosable(true);
    const StyleConfig& style = styleConfig();
    auto* frame = addCard(dialog_width::compact + 60);
    QVBoxLayout* column = frame->column();
    column->setSpacing(12);
    column->addWidget(new TitleDialogWithCloseWidget(QStringLiteral("Gửi ticket báo lỗi"), frame));

    // A missing title or description becomes an empty label, so the object names below can be
    // found in either case.
    auto* title = dialogText(options.title.value_or(QString()), style.textBold.css(), frame);
    title->setObjectName(QStringLiteral("createTicketTitle"));
    column->addWidget(title);
    auto* content = dialogText(options.content.value_or(QString()), style.textRegular.css(), frame);
    content->setObjectName(QStringLiteral("createTicketContent"));
    column->addWidget(content);
    QStringList names;
    // The label shows bare file names, "b.png" for "a/b.png"; the full paths stay in the "files"
    // property.
    for (const QString& file : options.attachFile)
        names << QFileInfo(file).fileName();
    // The colour is in ARGB order: alpha 0x8A is 138 of 255, a black of about 54 percent.
    auto* attachments = dialogText(names.join(QLatin1Char('\n')),
                                   style.textRegular.withColor(QColor::fromRgba(0x8A000000)).css(), frame);
    attachments->setObjectName(QStringLiteral("createTicketAttachments"));
    attachments->setProperty("files", options.attachFile);
    column->addWidget(attachments);
}

QCoro::Task<std::optional<bool>> showCreateTicket(QWidget* context, CreateTicketOptions options) {
    auto* dialog = new CreateTicketDialog(options);
    co_await openAppDialog(Navigator::of(context), dialog);
    // The dialog sends nothing, so there is no outcome to report.
    co_return std::nullopt;
}
