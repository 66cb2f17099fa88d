/*
 * Keeps the chosen reservation, the order's own reservation and the search text of a reservation
 * list in one state, held by an auto-disposed provider. The change methods go through update, and
 * where a callback is given it runs after the state already holds the new choice.
 */
#include "ui/pages/table_order/reservation_list/reservation_section_notifier.h"

namespace {

QString optionalText(const std::optional<ReservationModel>& reservation) {
    return reservation ? recordToString(*reservation) : QStringLiteral("null");
}

} // namespace

QString ReservationSectionState::toString() const {
    return QStringLiteral("ReservationSectionState(reservationSelect: ") + optionalText(reservationSelect) +
           QStringLiteral(", reservationInit: ") + optionalText(reservationInit) + QStringLiteral(", textSearch: ") +
           textSearch + QLatin1Char(')');
}

void ReservationSectionNotifier::init(std::optional<JsonValue> reservationId, ReservationSelectCallback onSelect) {
    // A JSON null counts as no id, just like an empty optional: the state stays as it was and
    // onSelect is not called.
    if (!reservationId || reservationId->isNull())
        return;
    ReservationModel placeholder;
    placeholder.id = *reservationId;
    placeholder.reservationDate.clear();
    placeholder.startTime.clear();
    placeholder.endTime.clear();
    update([&](ReservationSectionState& next) {
        next.reservationSelect = placeholder;
        next.reservationInit = placeholder;
    });
    if (onSelect)
        onSelect(placeholder);
}

// An empty reservation clears the choice, and onSelect hears of that too, with an empty optional.
void ReservationSectionNotifier::onChangeReservationSelect(std::optional<ReservationModel> reservation,
                                                           ReservationSelectCallback onSelect) {
    update([&](ReservationSectionState& next) { next.reservationSelect = reservation; });
    if (onSelect)
        onSelect(reservation);
}

// Leaves reservationSelect alone and calls nobody back, so the choice and the order's reservation
// can differ afterwards.
void ReservationSectionNotifier::onChangeReservationInit(std::optional<ReservationModel> reservation) {
    update([&](ReservationSectionState& next) { next.reservationInit = std::move(reservation); });
}

void ReservationSectionNotifier::onChangeTextSearch(QString text) {
    update([&](ReservationSectionState& next) { next.textSearch = std::move(text); });
}

const Provider<std::shared_ptr<ReservationSectionNotifier>> reservationSectionProvider{
    QStringLiteral("reservationSectionProvider"), [](Ref&) { return std::make_shared<ReservationSectionNotifier>(); },
    ProviderLifetime::autoDispose};
