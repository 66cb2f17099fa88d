#pragma once

#include "core/network/repositories/ticket_repository.h"
#include "core/network/rest_client.h"
#include "core/network/stored_data_source.h"

#include <memory>

// Support tickets, sent as one multipart upload by a client of their own; the REST client only tells the
// address of the endpoint, the stored data the token and the restaurant.
class TicketRepositoryImpl : public TicketRepository {
public:
    TicketRepositoryImpl(std::shared_ptr<RestClient> client, std::shared_ptr<StoredDataSource> stored)
        : m_client(std::move(client)), m_stored(std::move(stored)) {}

    QCoro::Task<void> createTicket(QString description, std::optional<DateTime> dateOfWish, QStringList files,
                                   QString name) override;

private:
    std::shared_ptr<RestClient> m_client;
    std::shared_ptr<StoredDataSource> m_stored;
};
