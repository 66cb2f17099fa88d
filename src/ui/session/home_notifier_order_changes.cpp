/*
 * Sends an order with its new tables and waiter to the server, and returns an empty optional on
 * success or an error text. If the outcome of the call is unknown, settleUnknownTransfer reads the
 * orders back and gives the answer. The linked reservation is updated only after the change is
 * known to have gone through.
 */
#include "ui/session/home_notifier.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "core/network/app_exception.h"

QCoro::Task<std::optional<QString>> HomeNotifier::transferOrder(QList<qint64> tableIds, OrderModel order,
                                                                WaiterModel waiter, QList<TableModel> tables) {
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = coverWith(HomeEvent::transferOrder);
    QString failure;
    bool unknown = false;
    std::optional<ReservationModel> reservation;
    try {
        // Read before the await, because the selection may change while the request runs.
        if (state().orderSelect && !state().orderSelect->reservationCrmId.isNull()) {
            reservation.emplace();
            reservation->id = state().orderSelect->reservationCrmId;
        }
        auto sending = m_orderRepository->createAndUpdateOrder(tableIds, order, reservation, false, waiter);
        co_await std::move(sending);
        if (flag.isDisposed())
            co_return std::nullopt;
        if (reservation) {
            const auto status = tables.isEmpty() ? ReservationStatus::cancel : ReservationStatus::process;
            startDetached(updateReservationStatus(reservation->id.toText(), status, tables));
        }
        updateEvent();
        co_return std::nullopt;
    } catch (...) {
        failure = exceptionText(std::current_exception());
        unknown = isUnknownOutcome(std::current_exception());
    }
    // C++ does not allow co_await inside a catch block, so the handler only stores the text and
    // the flag, and the settling runs here.
    if (unknown && !flag.isDisposed()) {
        auto settling = settleUnknownTransfer(tableIds, order, waiter, tables, reservation);
        co_return co_await std::move(settling);
    }
    if (!flag.isDisposed())
        updateEvent();
    co_return failure;
}
