#include "ui/session/order_changes.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/settle_reads.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

#include <algorithm>

// Changes of an existing order, sent once per intention.

namespace {

bool sameOrderChange(const PendingOrderChange& left, const PendingOrderChange& right) {
    auto leftTables = left.tables;
    auto rightTables = right.tables;
    std::sort(leftTables.begin(), leftTables.end());
    std::sort(rightTables.begin(), rightTables.end());
    return leftTables == rightTables && left.waiterId == right.waiterId && left.cancel == right.cancel;
}

} // namespace

QCoro::Task<std::optional<QString>> OrderChanges::transferOrder(QList<qint64> tableIds, OrderModel order,
                                                                WaiterModel waiter, QList<TableModel> tables) {
    const auto hold = m_transferring.tryStart();
    if (!hold)
        co_return S::current().processing();
    const ProgressCovers::Hold cover = m_events->coverWith(HomeEvent::transferOrder);
    std::optional<ReservationModel> reservation;
    if (m_selection->state().orderSelect && !m_selection->state().orderSelect->reservationCrmId.isNull()) {
        reservation.emplace();
        reservation->id = m_selection->state().orderSelect->reservationCrmId;
    }
    const PendingOrderChange change{
        .tables = tableIds, .previousTables = order.getTableIds(), .orderId = order.id, .waiterId = waiter.id};
    auto changing = changeOrderOnce(change, order, reservation, waiter, tables);
    const UpdateOrderResult result = co_await std::move(changing);
    co_return result.error;
}

QCoro::Task<UpdateOrderResult> OrderChanges::changeOrderOnce(PendingOrderChange change, OrderModel order,
                                                             std::optional<ReservationModel> reservation,
                                                             std::optional<WaiterModel> waiter,
                                                             QList<TableModel> tables) {
    const auto flag = disposalFlag();
    // The store outlives this owner: a change is settled in it even when the screen's session is gone.
    const PendingChanges<PendingOrderChange> pendingChanges = m_pendingOrderChanges;
    const QString subject = QString::number(order.id);
    std::optional<PendingOrderChange> pending;
    try {
        // A record that cannot be read may be a pending change: nothing is sent.
        pending = pendingChanges.find(subject);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("A pending order change was not read"), std::current_exception());
        m_events->updateEvent();
        co_return UpdateOrderResult{exceptionText(std::current_exception()), -1};
    }
    if (pending) {
        auto settling = settleUnknownChange(*pending, {});
        const Reconciled reconciled = co_await std::move(settling);
        if (flag.isDisposed())
            co_return UpdateOrderResult{settledText(reconciled), -1};
        // Another change of the order goes once the pending one is settled; this one is answered by its read-back.
        if (reconciled == Reconciled::stillUnknown || sameOrderChange(*pending, change)) {
            if (reconciled != Reconciled::arrived) {
                m_events->updateEvent();
                co_return UpdateOrderResult{settledText(reconciled), -1};
            }
            finishOrderChange(reservation, tables);
            co_return UpdateOrderResult{std::nullopt, order.id};
        }
    }
    change.sentAt = m_clock->now();
    std::optional<CreateOrderResponse> reply;
    std::exception_ptr failure;
    try {
        pendingChanges.record(subject, change);
        auto sending = m_orderRepository->createAndUpdateOrder(change.tables, order, reservation, false, waiter);
        reply = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (reply || !isUnknownOutcome(failure))
        pendingChanges.forgetSettled(subject);
    if (flag.isDisposed())
        co_return reply ? UpdateOrderResult{std::nullopt, reply->orderId}
                        : UpdateOrderResult{exceptionText(failure), -1};
    if (reply) {
        finishOrderChange(reservation, tables);
        co_return UpdateOrderResult{std::nullopt, reply->orderId};
    }
    if (!isUnknownOutcome(failure)) {
        m_events->updateEvent();
        co_return UpdateOrderResult{exceptionText(failure), -1};
    }
    auto settling = settleUnknownChange(change, failure);
    const Reconciled reconciled = co_await std::move(settling);
    if (flag.isDisposed())
        co_return UpdateOrderResult{withBackEndMessage(settledText(reconciled), failure), -1};
    if (reconciled != Reconciled::arrived) {
        m_events->updateEvent();
        co_return UpdateOrderResult{withBackEndMessage(settledText(reconciled), failure), -1};
    }
    finishOrderChange(reservation, tables);
    co_return UpdateOrderResult{std::nullopt, order.id};
}

void OrderChanges::finishOrderChange(const std::optional<ReservationModel>& reservation,
                                     const QList<TableModel>& tables) {
    if (reservation) {
        const auto status = tables.isEmpty() ? ReservationStatus::cancel : ReservationStatus::process;
        startDetached(updateReservationStatus(reservation->id.toText(), status, tables));
    }
    m_events->updateEvent();
}
