/*
 * Holds the choices made while a new order is set up and works out which accepted reservations
 * stand in the way of the chosen tables. A change of the chosen tables is stored first, then
 * passed to the reservation list, and then checked by onCheckReservation against the reservations
 * last given to saveFilteredReservations. If that check finds some and no reservation is chosen,
 * notifyReservation is raised. It must be lowered through onChangeNotifyReservation before a later
 * check can raise it again.
 */
#include "ui/pages/table_order/create_new_order/create_new_order_notifier.h"

#include "base/async/clock_provider.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "ui/pages/table_order/reservation_list/reservation_section_notifier.h"
#include "ui/pages/table_order/reservation_list/reservations_provider.h"

#include <QSet>

namespace {

constexpr qint64 kHoldingMinutes = 30;
// Epoch times are subtracted in microseconds, so one minute is 60 × 1,000,000.
constexpr qint64 kMicrosPerMinute = 60'000'000;

bool namesChosenTable(const ReservationModel& reservation, const QSet<qint64>& chosen) {
    for (const qint64 id : reservation.tableId) {
        if (chosen.contains(id))
            return true;
    }
    return false;
}

// Dropping the seconds widens the window by almost a minute at both ends: a start 30 min 59 s
// ahead gives 30 and one 30 min 59 s ago gives -30, so both count, while 31 min gives 31 and does
// not.
bool startsWithinHoldingTime(const ReservationModel& reservation, const DateTime& now) {
    try {
        // Whole minutes, truncated toward zero.
        const qint64 minutes =
            (reservation.startDateTime().microsecondsSinceEpoch() - now.microsecondsSinceEpoch()) / kMicrosPerMinute;
        return -kHoldingMinutes <= minutes && minutes <= kHoldingMinutes;
    } catch (...) {
        // A start time that throws counts as not holding, so one such reservation does not stop
        // the check of the others.
        return false;
    }
}

} // namespace

QList<ReservationModel> holdingReservations(const QList<ReservationModel>& reservations,
                                            const QList<TableModel>& tableSelect,
                                            const std::optional<ReservationModel>& reservationSelect,
                                            const DateTime& now) {
    if (tableSelect.isEmpty() || reservationSelect)
        return {};
    QSet<qint64> chosen;
    for (const TableModel& table : tableSelect)
        chosen.insert(table.id);
    QList<ReservationModel> holding;
    for (const ReservationModel& reservation : reservations) {
        // The time is worked out last, just for accepted reservations that name a chosen table.
        if (reservation.getReservationStatus() == ReservationStatus::accept && namesChosenTable(reservation, chosen) &&
            startsWithinHoldingTime(reservation, now))
            holding << reservation;
    }
    return holding;
}

CreateNewOrderDialogNotifier::CreateNewOrderDialogNotifier(ProviderContainer& container) : m_container(container) {
    CreateNewOrderDialogState initial;
    try {
        initial.useReservation = restaurantUsesReservations();
    } catch (...) {
        // useReservation then stays false, and updateReservationSectionState leaves the
        // reservation list alone.
        logFailure(lcUi, QStringLiteral("The stored login was not read"), std::current_exception());
    }
    setState(std::move(initial));
}

void CreateNewOrderDialogNotifier::onChangeTableSelect(bool selected, const TableModel& table) {
    update([&](CreateNewOrderDialogState& next) {
        // Removing by id before adding keeps one entry per table: with 1, 2 chosen, selecting 1
        // again gives 2, 1.
        next.tableSelect.removeIf([&table](const TableModel& chosen) { return chosen.id == table.id; });
        if (selected)
            next.tableSelect << table;
    });
    updateReservationSectionState();
    onCheckReservation();
}

void CreateNewOrderDialogNotifier::onChangeReservationSelect(std::optional<ReservationModel> reservation,
                                                             const QList<TableModel>& tables) {
    // Stored before the tables change, so the check that follows already sees the reservation and
    // reports nothing as holding.
    update([&](CreateNewOrderDialogState& next) { next.reservationSelect = reservation; });
    if (!reservation) {
        updateReservationSectionState();
        return;
    }
    const QSet<qint64> named = reservation->getTableIds();
    QList<TableModel> chosen;
    for (const TableModel& table : tables) {
        if (named.contains(table.id))
            chosen << table;
    }
    onAddListTableSelect(chosen);
}

void CreateNewOrderDialogNotifier::onAddListTableSelect(const QList<TableModel>& tables) {
    // The new list is built on a copy and set once, so listeners do not see the cleared list in
    // between.
    auto next = state();
    next.tableSelect.clear();
    for (const TableModel& table : tables) {
        if (std::none_of(next.tableSelect.begin(), next.tableSelect.end(),
                         [&table](const TableModel& chosen) { return chosen.id == table.id; }))
            next.tableSelect << table;
    }
    setState(std::move(next));
    updateReservationSectionState();
    onCheckReservation();
}

void CreateNewOrderDialogNotifier::updateReservationSectionState() {
    if (!state().useReservation)
        return;
    try {
        // The choice is already in the state here, so a failure in the list is logged and the
        // choice stands.
        m_container.read(reservationSectionProvider)->onChangeReservationSelect(state().reservationSelect);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The reservation list did not take the choice"), std::current_exception());
    }
}

void CreateNewOrderDialogNotifier::saveFilteredReservations(QList<ReservationModel> reservations) {
    m_filteredReservations = std::move(reservations);
    onCheckReservation();
}

void CreateNewOrderDialogNotifier::onCheckReservation() {
    onChangeHoldingReservations(holdingReservations(m_filteredReservations, state().tableSelect,
                                                    state().reservationSelect, m_container.read(clockProvider)->now()));
}

void CreateNewOrderDialogNotifier::onChangeHoldingReservations(QList<ReservationModel> reservations) {
    auto next = state();
    next.holdingReservations = std::move(reservations);
    // Worked out before the state is moved away. The flag is raised in a second change, so whoever
    // reacts to it finds the holding reservations already stored.
    const bool notify = !next.reservationSelect && !next.holdingReservations.isEmpty() && !next.notifyReservation;
    setState(std::move(next));
    if (notify)
        onChangeNotifyReservation(true);
}

void CreateNewOrderDialogNotifier::onChangeNotifyReservation(bool notify) {
    update([&](CreateNewOrderDialogState& next) { next.notifyReservation = notify; });
}

void CreateNewOrderDialogNotifier::onChangeIgnoreReservationWarning() {
    update([&](CreateNewOrderDialogState& next) { next.ignoreReservationWarning = !next.ignoreReservationWarning; });
}

const Provider<std::shared_ptr<CreateNewOrderDialogNotifier>> createNewOrderDialogProvider{
    QStringLiteral("createNewOrderDialogProvider"),
    [](Ref& ref) { return std::make_shared<CreateNewOrderDialogNotifier>(ref.container()); },
    ProviderLifetime::autoDispose};
