#pragma once

#include "core/network/repositories/ticket_repository.h"
#include "core/network/rest_client.h"
#include "core/network/stored_data_source.h"

#include <chrono>
#include <memory>

// Support tickets, sent as one multipart upload by a client of their own; the REST client only tells the
// address of the endpoint, the stored data the token and the restaurant.
class TicketRepositoryImpl : public TicketRepository {
public:
    // An upload fails when nothing moves for stallTimeout.
    TicketRepositoryImpl(std::shared_ptr<RestClient> client, std::shared_ptr<StoredDataSource> stored,
                         std::chrono::milliseconds stallTimeout = std::chrono::seconds(60))
        : m_client(std::move(client)), m_stored(std::move(stored)), m_stallTimeout(stallTimeout) {}

    QCoro::Task<void> createTicket(QString description, std::optional<DateTime> dateOfWish, QStringList files,
                                   QString name) override;

private:
    std::shared_ptr<RestClient> m_client;
    std::shared_ptr<StoredDataSource> m_stored;
    std::chrono::milliseconds m_stallTimeout;
};
