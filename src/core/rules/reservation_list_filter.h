#pragma once

#include "models/order_model.h"
#include "models/reservation_model.h"

#include <QDate>
#include <QList>

#include <optional>

// What a reservation list makes of one day's reservations.
struct ReservationListView {
    // Those of the sell mode that are still open (or the order's own), whatever the search.
    QList<ReservationModel> open;
    // Those of `open` that match the search: the current work shift first, each group by start.
    QList<ReservationModel> shown;
};

// The day a list shows: the order's creation day in local time, else today.
QDate reservationListDay(const std::optional<OrderModel>& order, const DateTime& now);

// `typeOrder` 1 keeps the reservations made online, any other value the others. The work shift is the
// morning before 15:00 local time, the evening from then on.
ReservationListView filterReservations(const QList<ReservationModel>& reservations,
                                       const std::optional<OrderModel>& order, int typeOrder, const QString& textSearch,
                                       QDate day, const DateTime& now);
