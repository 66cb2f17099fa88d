#pragma once

#include "core/network/repositories/ticket_repository.h"

// Support tickets, sent as one multipart upload by a client of their own.
class TicketRepositoryImpl : public TicketRepository {
public:
    QCoro::Task<void> createTicket(QString description, std::optional<DateTime> dateOfWish, QStringList files,
                                   QString name) override;
};
