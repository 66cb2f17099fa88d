#pragma once

#include "base/records/date_time.h"
#include "base/state/provider.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Support tickets, uploaded with their attachments. Fails only with AppException; reports nothing.
class TicketRepository {
public:
    virtual ~TicketRepository() = default;
    virtual QCoro::Task<void> createTicket(QString description, std::optional<DateTime> dateOfWish, QStringList files,
                                           QString name) = 0;
};

extern const Provider<std::shared_ptr<TicketRepository>> ticketRepositoryProvider;
