#include "core/network/repositories/ticket_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<TicketRepository>> ticketRepositoryProvider{
    QStringLiteral("ticketRepositoryProvider"), [](Ref&) -> std::shared_ptr<TicketRepository> {
        throw MissingRepositoryError(QStringLiteral("TicketRepository"));
    }};
