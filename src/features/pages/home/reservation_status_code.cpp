/*
 * Translates reservation statuses into back end codes. The codes are irregular, for example 15 for
 * process but 4 for reject, so they need this explicit table.
 */
#include "features/pages/home/reservation_status_code.h"

qint64 reservationStatusCode(ReservationStatus status) {
    switch (status) {
    case ReservationStatus::saleBooking:
        return 25;
    case ReservationStatus::pending:
        return 1;
    case ReservationStatus::accept:
        return 2;
    case ReservationStatus::process:
        return 15;
    case ReservationStatus::complete:
        return 20;
    case ReservationStatus::cancel:
        return 3;
    case ReservationStatus::reject:
        return 4;
    }
    // Reached only by a value without a case above.
    return 0;
}
