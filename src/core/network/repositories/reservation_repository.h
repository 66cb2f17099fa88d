#pragma once

#include "base/records/date_time.h"
#include "base/state/provider.h"
#include "models/reservation_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The restaurant and the days of a reservation list and its synchronisation.
struct GetReservationParam {
    qint64 restaurantId = 0;
    DateTime start;
    DateTime end;
};

// The restaurant's table reservations. Fails only with AppException.
class ReservationRepository {
public:
    virtual ~ReservationRepository() = default;
    virtual QCoro::Task<QList<ReservationModel>> getReservations(GetReservationParam param) = 0;
    virtual QCoro::Task<bool> checkReservationSync(GetReservationParam param) = 0;
    virtual QCoro::Task<ReservationModel> updateReservation(JsonValue reservationId, ReservationModel reservation) = 0;
    virtual QCoro::Task<std::optional<ReservationModel>> getReservationById(QString reservationId) = 0;
};

extern const Provider<std::shared_ptr<ReservationRepository>> reservationRepositoryProvider;
