/*
 * Sends changes of an existing order and lets its reservation follow. transferOrder and
 * updateOrder come in through changeOrderOnce, which has sendOrderChange run the engine and then
 * updates reservation and progress; updateReservationOrder calls sendOrderChange itself. The order
 * of steps matters: an earlier pending change is settled first, since it decides whether this one
 * is sent at all and with which reservation.
 */
#include "ui/session/order_changes.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/order_change_rules.h"
#include "core/network/app_exception.h"
#include "core/storages/stored_login.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

// Changes of an existing order, sent once per intention.

namespace {

// A reservation known by its id alone; none for a null id.
std::optional<ReservationModel> reservationWithId(const JsonValue& id) {
    if (id.isNull())
        return std::nullopt;
    ReservationModel reservation;
    reservation.id = id;
    return reservation;
}

} // namespace

QCoro::Task<UpdateOrderResult> OrderChanges::transferOrder(QList<qint64> tableIds, OrderModel order, WaiterModel waiter,
                                                           QList<TableModel> tables) {
    // Held until the awaited change ends, so a second transfer is refused even when it concerns
    // another order.
    const auto hold = m_transferring.tryStart();
    if (!hold)
        co_return UpdateOrderResult{S::current().processing(), -1};
    const ProgressCovers::Hold cover = m_events->coverWith(HomeEvent::transferOrder);
    std::optional<ReservationModel> reservation;
    if (m_selection->state().orderSelect && !m_selection->state().orderSelect->reservationCrmId.isNull()) {
        reservation.emplace();
        reservation->id = m_selection->state().orderSelect->reservationCrmId;
    }
    // Here waiterId is the waiter who receives the order, where updateOrder and
    // updateReservationOrder put the stored user.
    const PendingOrderChange change{
        .tables = tableIds, .previousTables = order.getTableIds(), .orderId = order.id, .waiterId = waiter.id};
    auto changing = changeOrderOnce(change, order, reservation, waiter, tables);
    co_return co_await std::move(changing);
}

QCoro::Task<OrderChanges::SentChange> OrderChanges::sendOrderChange(PendingOrderChange change, OrderModel order,
                                                                    std::optional<ReservationModel> reservation,
                                                                    std::optional<WaiterModel> waiter) {
    auto rule =
        orderChangeRule(m_orderRepository, m_clock, change, order, reservation, waiter, storedUserId().value_or(-1));
    rule.onChecking = checkingWithServer();
    ChangeResult<PendingOrderChange, CreateOrderResponse> result;
    std::optional<JsonValue> reservationNow;
    try {
        // The first run either deals with this change or settles an earlier one on record. Say a
        // move to table 4 is pending and table 7 is pressed: once the move to 4 is settled, the
        // second run below sends 7. If 4 is pressed again, the settled change is this very one and
        // nothing more is sent. If 4 stays unknown, 7 is not sent.
        auto running = runChange(rule, m_window, m_clock);
        result = co_await std::move(running);
        // An earlier change of the order, settled and not this one, leaves this press to send this one.
        if (result.earlier && result.end != ChangeEnd::unknown &&
            !(result.change && sameOrderChange(*result.change, change))) {
            // One that changed the order's reservation: this one goes with the reservation the order has now.
            if (result.end == ChangeEnd::arrived && result.change && result.change->reservationChange &&
                !change.reservationChange) {
                followReservation(*result.change);
                // Two levels of empty: no value means the reservation was not touched, a null id
                // means the order has none now.
                reservationNow = result.change->reservationId;
                reservation = reservationWithId(*reservationNow);
                // The old rule was built with the former reservation, so it is replaced as a
                // whole, and onChecking has to be set again on the new one.
                rule = orderChangeRule(m_orderRepository, m_clock, change, order, reservation, waiter,
                                       storedUserId().value_or(-1));
                rule.onChecking = checkingWithServer();
            }
            auto sending = runChange(rule, m_window, m_clock);
            result = co_await std::move(sending);
        }
    } catch (...) {
        // Not recorded, or its record not read: nothing was sent.
        logFailure(lcUi, QStringLiteral("An order change was not sent"), std::current_exception());
        // Refused and not unknown, so the callers do not offer to check a change that has no
        // record.
        co_return SentChange{.end = ChangeEnd::refused,
                             .text = exceptionText(std::current_exception()),
                             .declined = isDeclined(std::current_exception())};
    }
    // The values follow the field order of SentChange. The text is filled for an arrived change
    // too, but callers ignore it then; earlier is true only if the change that ended is not the
    // one asked for.
    co_return SentChange{result.end,
                         changeEndText(result.end, result.failure),
                         result.reply ? result.reply->orderId : std::nullopt,
                         result.earlier && !(result.change && sameOrderChange(*result.change, change)),
                         reservationNow,
                         isDeclined(result.failure)};
}

QCoro::Task<UpdateOrderResult> OrderChanges::changeOrderOnce(PendingOrderChange change, OrderModel order,
                                                             std::optional<ReservationModel> reservation,
                                                             std::optional<WaiterModel> waiter,
                                                             QList<TableModel> tables) {
    const auto flag = disposalFlag();
    auto sending = sendOrderChange(change, order, reservation, waiter);
    const SentChange sent = co_await std::move(sending);
    // With the owner gone only the result is passed on: no event is sent and the reservation does
    // not follow.
    if (flag.isDisposed())
        co_return sent.end == ChangeEnd::arrived
            ? UpdateOrderResult{std::nullopt, sent.orderId}
            : UpdateOrderResult{sent.text, -1, sent.end == ChangeEnd::unknown, sent.earlier, sent.declined};
    if (sent.end != ChangeEnd::arrived) {
        m_events->updateEvent();
        co_return UpdateOrderResult{sent.text, -1, sent.end == ChangeEnd::unknown, sent.earlier, sent.declined};
    }
    // The reservation found on the way wins over the one the caller knew. If it is a null id,
    // reservationWithId gives none and no reservation is updated.
    finishOrderChange(sent.reservationNow ? reservationWithId(*sent.reservationNow) : reservation, tables);
    co_return UpdateOrderResult{std::nullopt, sent.orderId};
}

void OrderChanges::finishOrderChange(const std::optional<ReservationModel>& reservation,
                                     const QList<TableModel>& tables) {
    if (reservation) {
        // The tables alone decide, not the cancel mark of the change: an empty list cancels the
        // reservation, a list with tables sets it to being processed.
        const auto status = tables.isEmpty() ? ReservationStatus::cancel : ReservationStatus::process;
        startDetached(updateReservationStatus(reservation->id.toText(), status, tables));
    }
    // The progress ends without waiting for the reservation, whose update goes on detached.
    m_events->updateEvent();
}
