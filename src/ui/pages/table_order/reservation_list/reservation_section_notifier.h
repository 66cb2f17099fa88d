#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "models/reservation_model.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The choice and the search of a reservation list.
struct ReservationSectionState {
    std::optional<ReservationModel> reservationSelect;
    std::optional<ReservationModel> reservationInit;
    QString textSearch;

    bool operator==(const ReservationSectionState&) const = default;
    QString toString() const;
};

using ReservationSelectCallback = std::function<void(const std::optional<ReservationModel>&)>;

class ReservationSectionNotifier : public Notifier<ReservationSectionState> {
public:
    // With an id, chooses a stand-in reservation carrying only that id as both the choice and the
    // order's reservation, and tells onSelect; without one, does nothing.
    void init(std::optional<JsonValue> reservationId, ReservationSelectCallback onSelect = {});
    void onChangeReservationSelect(std::optional<ReservationModel> reservation,
                                   ReservationSelectCallback onSelect = {});
    void onChangeReservationInit(std::optional<ReservationModel> reservation);
    void onChangeTextSearch(QString text);
};

// Every list starts afresh; released with the list that shows it.
extern const Provider<std::shared_ptr<ReservationSectionNotifier>> reservationSectionProvider;
