#include "core/network/repositories/reservation_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<ReservationRepository>> reservationRepositoryProvider{
    QStringLiteral("reservationRepositoryProvider"), [](Ref&) -> std::shared_ptr<ReservationRepository> {
        throw MissingRepositoryError(QStringLiteral("ReservationRepository"));
    }};
