#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/ticket_repository.h"
#include "ui/shared/dialogs/create_ticket/ticket_create_state.h"

#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The support-ticket form: its fields, the attached pictures and the sending.
class TicketCreatePageNotifier : public Notifier<TicketCreateState> {
public:
    explicit TicketCreatePageNotifier(std::shared_ptr<TicketRepository> repository);

    void initialize(std::optional<QString> title, std::optional<QString> content, const QStringList& attachFile);
    void changeForm(std::optional<QString> title, std::optional<QString> content);
    void changeDateOfWish(std::optional<DateTime> date);
    // Takes the entry out when the list holds it, else appends it.
    void updateAttachFile(const TicketAttachment& file);
    // A new entry for a picked file.
    TicketAttachment newAttachment(const QString& path);
    void clearAttachFile();
    // Never fails: a failure becomes the error event with its text.
    QCoro::Task<void> onSummit();

private:
    std::shared_ptr<TicketRepository> m_repository;
    quint64 m_nextAttachmentId = 1;
};

// Auto-disposed: every opening of the form starts afresh.
extern const Provider<std::shared_ptr<TicketCreatePageNotifier>> ticketCreatePageProvider;
