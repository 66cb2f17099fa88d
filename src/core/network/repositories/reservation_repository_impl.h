/*
 * Declares the REST-backed ReservationRepository. Its methods can be called in any order, since
 * the list query runs the synchronisation itself and the only field is the shared client.
 */
#pragma once

#include "core/network/repositories/reservation_repository.h"
#include "core/network/rest_client.h"

#include <memory>

// The restaurant's reservations over the back end's REST interface.
class ReservationRepositoryImpl : public ReservationRepository {
public:
    explicit ReservationRepositoryImpl(std::shared_ptr<RestClient> client) : m_client(std::move(client)) {}

    QCoro::Task<QList<ReservationModel>> getReservations(GetReservationParam param) override;
    QCoro::Task<bool> checkReservationSync(GetReservationParam param) override;
    // The id is a JsonValue because it may be a string or another JSON kind; the implementation
    // turns either into path text.
    QCoro::Task<ReservationModel> updateReservation(JsonValue reservationId, ReservationModel reservation) override;
    QCoro::Task<std::optional<ReservationModel>> getReservationById(QString reservationId) override;

private:
    std::shared_ptr<RestClient> m_client;
};
