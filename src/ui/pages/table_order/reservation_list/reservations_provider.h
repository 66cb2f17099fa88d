#pragma once

#include "base/state/future_provider.h"
#include "base/state/provider_family.h"
#include "models/reservation_model.h"

#include <QDate>
#include <QList>

// The restaurant's reservations of one day; empty, without a request, when the restaurant does not take
// reservations. Released when no list shows it.
extern const FutureProviderFamily<QList<ReservationModel>, QDate> reservationsProvider;

// Whether the restaurant of the stored login takes reservations.
bool restaurantUsesReservations();
