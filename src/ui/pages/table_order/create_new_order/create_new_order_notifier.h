#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "models/reservation_model.h"
#include "models/table_model.h"

#include <QList>

#include <memory>
#include <optional>

class ProviderContainer;

struct CreateNewOrderDialogState {
    // The chosen tables in the order they were chosen, one per id.
    QList<TableModel> tableSelect;
    std::optional<ReservationModel> reservationSelect;
    // Raised to make the view warn about holding reservations; the view lowers it again.
    bool notifyReservation = false;
    QList<ReservationModel> holdingReservations;
    bool ignoreReservationWarning = false;
    bool useReservation = false;

    bool operator==(const CreateNewOrderDialogState&) const = default;
};

// The accepted reservations among `reservations` that start within 30 whole minutes of now, before or
// after, on one of the chosen tables; none while a reservation is chosen or no table is.
QList<ReservationModel> holdingReservations(const QList<ReservationModel>& reservations,
                                            const QList<TableModel>& tableSelect,
                                            const std::optional<ReservationModel>& reservationSelect,
                                            const DateTime& now);

// The choice of the create-new-order dialog: tables, a reservation and the holding warning.
class CreateNewOrderDialogNotifier : public Notifier<CreateNewOrderDialogState> {
public:
    // Whether reservations are used is read once from the stored login.
    explicit CreateNewOrderDialogNotifier(ProviderContainer& container);

    void onChangeTableSelect(bool selected, const TableModel& table);
    // A reservation chooses exactly the tables of `tables` that it names; none keeps the tables.
    void onChangeReservationSelect(std::optional<ReservationModel> reservation, const QList<TableModel>& tables);
    void onAddListTableSelect(const QList<TableModel>& tables);
    // Shows the dialog's choice in the reservation list.
    void updateReservationSectionState();
    void saveFilteredReservations(QList<ReservationModel> reservations);
    void onCheckReservation();
    void onChangeHoldingReservations(QList<ReservationModel> reservations);
    void onChangeNotifyReservation(bool notify);
    void onChangeIgnoreReservationWarning();

    const QList<ReservationModel>& filteredReservations() const { return m_filteredReservations; }

private:
    ProviderContainer& m_container;
    QList<ReservationModel> m_filteredReservations;
};

// Every opening of the dialog starts afresh; released when it closes.
extern const Provider<std::shared_ptr<CreateNewOrderDialogNotifier>> createNewOrderDialogProvider;
