/*
 * Defines the provider that builds the reservation repository on the shared REST client, so users
 * depend on the interface and not on the implementation.
 */
#include "core/network/repositories/reservation_repository.h"

#include "core/network/repositories/reservation_repository_impl.h"
#include "core/network/rest_client_provider.h"

const Provider<std::shared_ptr<ReservationRepository>> reservationRepositoryProvider{
    QStringLiteral("reservationRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ReservationRepository> {
        return std::make_shared<ReservationRepositoryImpl>(ref.read(restClientProvider));
    }};
