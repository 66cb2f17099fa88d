#include "ui/session/order_changes.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

QCoro::Task<std::optional<QString>> OrderChanges::transferOrder(QList<qint64> tableIds, OrderModel order,
                                                                WaiterModel waiter, QList<TableModel> tables) {
    const auto hold = m_transferring.tryStart();
    if (!hold)
        co_return S::current().processing();
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = m_events->coverWith(HomeEvent::transferOrder);
    if (m_unsettledTransfer && m_unsettledTransfer->orderId == order.id && m_unsettledTransfer->tables == tableIds) {
        auto settling =
            settleUnknownTransfer(tableIds, order, waiter, tables, std::nullopt, m_unsettledTransfer->since, nullptr);
        co_return co_await std::move(settling);
    }
    const DateTime since = m_clock->now();
    QString failure;
    std::exception_ptr unknown;
    std::optional<ReservationModel> reservation;
    try {
        if (m_selection->state().orderSelect && !m_selection->state().orderSelect->reservationCrmId.isNull()) {
            reservation.emplace();
            reservation->id = m_selection->state().orderSelect->reservationCrmId;
        }
        auto sending = m_orderRepository->createAndUpdateOrder(tableIds, order, reservation, false, waiter);
        co_await std::move(sending);
        if (flag.isDisposed())
            co_return std::nullopt;
        if (reservation) {
            const auto status = tables.isEmpty() ? ReservationStatus::cancel : ReservationStatus::process;
            startDetached(updateReservationStatus(reservation->id.toText(), status, tables));
        }
        m_events->updateEvent();
        co_return std::nullopt;
    } catch (...) {
        failure = exceptionText(std::current_exception());
        if (isUnknownOutcome(std::current_exception()))
            unknown = std::current_exception();
    }
    if (unknown && !flag.isDisposed()) {
        auto settling = settleUnknownTransfer(tableIds, order, waiter, tables, reservation, since, unknown);
        co_return co_await std::move(settling);
    }
    if (!flag.isDisposed())
        m_events->updateEvent();
    co_return failure;
}
