/*
 * Loads one day's reservations for the restaurant of the stored login, as a provider family keyed
 * by that day.
 */
#include "ui/pages/table_order/reservation_list/reservations_provider.h"

#include "core/network/repositories/reservation_repository.h"
#include "core/storages/local_storage.h"

namespace {

QCoro::Task<QList<ReservationModel>> loadReservations(Ref& ref, QDate day) {
    // Read anew at each load. A missing login, a missing restaurant or a status that is off ends
    // here, before the repository is read.
    const auto login = LocalStorage::getDataLogin();
    if (!login || !login->restaurant || !login->restaurant->reservationStatus)
        co_return QList<ReservationModel>{};
    const auto repository = ref.read(reservationRepositoryProvider);
    // The same date goes in twice, so for 5 March the request runs from 5 March to 5 March.
    const DateTime date = DateTime::local(day.year(), day.month(), day.day());
    auto loading = repository->getReservations({login->restaurant->id, date, date});
    co_return co_await std::move(loading);
}

} // namespace

bool restaurantUsesReservations() {
    const auto login = LocalStorage::getDataLogin();
    return login && login->restaurant && login->restaurant->reservationStatus;
}

const FutureProviderFamily<QList<ReservationModel>, QDate> reservationsProvider{
    QStringLiteral("reservationsProvider"), loadReservations, ProviderLifetime::autoDispose};
