#pragma once

#include "models/reservation_model.h"

// The status code the back end keeps for a reservation status.
qint64 reservationStatusCode(ReservationStatus status);
