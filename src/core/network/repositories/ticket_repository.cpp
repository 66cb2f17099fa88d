#include "core/network/repositories/ticket_repository.h"

#include "core/network/repositories/ticket_repository_impl.h"

const Provider<std::shared_ptr<TicketRepository>> ticketRepositoryProvider{
    QStringLiteral("ticketRepositoryProvider"), [](Ref&) -> std::shared_ptr<TicketRepository> {
        return std::make_shared<TicketRepositoryImpl>();
    }};
