#pragma once

#include "features/widgets/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

struct CreateTicketOptions {
    std::optional<QString> title;
    std::optional<QString> content;
    QStringList attachFile;
};

// Stand-in for the support-ticket form until the support screens exist: it shows what the ticket would be
// filed with (title, description, attachments) and a close button.
class CreateTicketDialog : public AppDialog {
    Q_OBJECT
public:
    explicit CreateTicketDialog(const CreateTicketOptions& options, QWidget* parent = nullptr);
};

// Opens the support-ticket form filled with the title, the description and the attachments; completes when
// the form closes, with whether a ticket was sent (none from the stand-in).
QCoro::Task<std::optional<bool>> showCreateTicket(QWidget* context, CreateTicketOptions options = {});
