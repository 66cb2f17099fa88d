#pragma once

#include "core/network/repositories/reservation_repository.h"

// The restaurant's reservations over the back end's REST interface.
class ReservationRepositoryImpl : public ReservationRepository {
public:
    QCoro::Task<QList<ReservationModel>> getReservations(GetReservationParam param) override;
    QCoro::Task<bool> checkReservationSync(GetReservationParam param) override;
    QCoro::Task<ReservationModel> updateReservation(JsonValue reservationId, ReservationModel reservation) override;
    QCoro::Task<std::optional<ReservationModel>> getReservationById(QString reservationId) override;
};
