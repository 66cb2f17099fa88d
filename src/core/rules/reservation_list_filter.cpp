/*
 * Builds both lists of a reservation view in one pass. Sell mode and status decide what is open,
 * the search narrows that, and the work shift at the present time splits the matches into two
 * groups, which are sorted separately and then joined. Failures to read a reservation's times are
 * absorbed, so one bad record does not cost the whole list.
 */
#include "core/rules/reservation_list_filter.h"

#include "base/config/sell_mode.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kEveningFromHour = 15;

bool statusIsOpen(const ReservationModel& reservation) {
    switch (reservation.getReservationStatus()) {
    case ReservationStatus::saleBooking:
    case ReservationStatus::pending:
    case ReservationStatus::accept:
        return true;
    // Any status not named above counts as closed, including one added to the enum later.
    default:
        return false;
    }
}

bool isOrdersOwn(const ReservationModel& reservation, const std::optional<OrderModel>& order) {
    // The null test keeps an order without a linked reservation from matching a reservation whose
    // id is null too.
    return order && !order->reservationCrmId.isNull() && order->reservationCrmId == reservation.id;
}

// `search` must arrive trimmed and lower-cased, as only the customer's fields are lowered here. A
// reservation without a customer matches only an empty search.
bool matchesSearch(const ReservationModel& reservation, const QString& search) {
    if (search.isEmpty())
        return true;
    const QString phone = reservation.customer ? reservation.customer->phoneNumber : QString();
    const QString name = reservation.customer ? reservation.customer->name.value_or(QString()) : QString();
    return phone.toLower().contains(search) || name.toLower().contains(search);
}

bool inShift(const ReservationModel& reservation, const DateTime& day, WorkShiftEnum shift) {
    try {
        return checkReservationInWorkShift(day, reservation, day, shift);
    } catch (...) {
        // A reservation without a readable date or start belongs to no shift.
        return false;
    }
}

qint64 startKey(const ReservationModel& reservation) {
    try {
        return reservation.startDateTime().microsecondsSinceEpoch();
    } catch (...) {
        // The lowest key places an unreadable start first in its group and keeps exceptions out of
        // the sort's comparison.
        return std::numeric_limits<qint64>::min();
    }
}

void sortByStart(QList<ReservationModel>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const ReservationModel& a, const ReservationModel& b) { return startKey(a) < startKey(b); });
}

} // namespace

QDate reservationListDay(const std::optional<OrderModel>& order, const DateTime& now) {
    // The conversion to local time comes before taking the date: at UTC+7, an order created at
    // 18:00 UTC belongs to the next day.
    if (order && order->createdAt)
        return order->createdAt->toLocal().toQDateTime().date();
    return now.toLocal().toQDateTime().date();
}

ReservationListView filterReservations(const QList<ReservationModel>& reservations,
                                       const std::optional<OrderModel>& order, int typeOrder, const QString& textSearch,
                                       QDate day, const DateTime& now) {
    const QTime time = now.toLocal().toQDateTime().time();
    // The shift follows the clock and not `day`: at 16:00 the list of another day also leads with
    // its evening.
    const WorkShiftEnum shift = time.hour() >= kEveningFromHour ? WorkShiftEnum::evening : WorkShiftEnum::morning;
    const DateTime dayStart = DateTime::local(day.year(), day.month(), day.day());
    const QString search = textSearch.trimmed().toLower();
    const bool online = SellMode(typeOrder) == SellMode::online;

    ReservationListView view;
    QList<ReservationModel> current;
    QList<ReservationModel> others;
    for (const ReservationModel& reservation : reservations) {
        if (reservation.isOnline != online)
            continue;
        if (!statusIsOpen(reservation) && !isOrdersOwn(reservation, order))
            continue;
        // Added before the search is applied, so typing a search leaves `open` unchanged.
        view.open << reservation;
        if (!matchesSearch(reservation, search))
            continue;
        (inShift(reservation, dayStart, shift) ? current : others) << reservation;
    }
    // Sorting the groups apart keeps the current shift on top: at 16:00, a reservation for 18:00
    // precedes one for 11:00.
    sortByStart(current);
    sortByStart(others);
    view.shown = current + others;
    return view;
}
