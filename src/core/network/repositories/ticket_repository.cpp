/*
 * Defines the provider that builds the ticket repository from the REST client and the stored data,
 * which supplies the token and restaurant id for the upload.
 */
#include "core/network/repositories/ticket_repository.h"

#include "core/network/repositories/ticket_repository_impl.h"
#include "core/network/rest_client_provider.h"
#include "core/storages/settings_stored_data.h"

const Provider<std::shared_ptr<TicketRepository>> ticketRepositoryProvider{
    QStringLiteral("ticketRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<TicketRepository> {
        return std::make_shared<TicketRepositoryImpl>(ref.read(restClientProvider), ref.read(storedDataProvider));
    }};
