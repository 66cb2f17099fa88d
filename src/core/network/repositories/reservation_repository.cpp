#include "core/network/repositories/reservation_repository.h"

#include "core/network/repositories/reservation_repository_impl.h"

const Provider<std::shared_ptr<ReservationRepository>> reservationRepositoryProvider{
    QStringLiteral("reservationRepositoryProvider"), [](Ref&) -> std::shared_ptr<ReservationRepository> {
        return std::make_shared<ReservationRepositoryImpl>();
    }};
