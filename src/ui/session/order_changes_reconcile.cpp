#include "ui/session/order_changes.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"
#include "core/storages/local_storage.h"
#include "core/storages/stored_login.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

#include <algorithm>

// Reading the server's state back after a change whose outcome is unknown, before the action is offered again.

namespace {

constexpr qint64 kClockLeewaySeconds = 120;

// A read that cannot be made: its owner is gone.
QCoro::Task<Reconciled> ownerGone() {
    co_return Reconciled::stillUnknown;
}

bool sameTables(QList<qint64> left, QList<qint64> right) {
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

} // namespace

QCoro::Task<OrdersResponseData> OrderChanges::rereadOrders() {
    m_events->updateEvent(HomeEvent::checkingWithServer);
    auto reading = m_selection->reloadOrders();
    co_return co_await std::move(reading);
}

QCoro::Task<QList<qint64>> OrderChanges::reconcileCreatedOrder(QList<qint64> tableIds, DateTime since) {
    const std::optional<LoginResponse> login = LocalStorage::getDataLogin();
    const std::optional<qint64> waiterId = login ? login->waiterId : std::nullopt;
    auto reading = rereadOrders();
    const OrdersResponseData data = co_await std::move(reading);
    // The back end's clock may be behind the device's by this much.
    const DateTime earliest = since.addSeconds(-kClockLeewaySeconds);
    QList<qint64> candidates;
    for (const OrderModel& order : data.userUsing) {
        if (!sameTables(order.getTableIds(), tableIds))
            continue;
        if (waiterId && order.waiterId && *order.waiterId != *waiterId)
            continue;
        if (order.createdAt && *order.createdAt < earliest)
            continue;
        candidates << order.id;
    }
    co_return candidates;
}

QCoro::Task<bool> OrderChanges::reconcileTransfer(qint64 orderId, QList<qint64> tableIds, qint64 waiterId) {
    auto reading = rereadOrders();
    const OrdersResponseData data = co_await std::move(reading);
    const auto found = std::find_if(data.userUsing.begin(), data.userUsing.end(),
                                    [orderId](const OrderModel& order) { return order.id == orderId; });
    // Handed to another waiter, the order leaves this waiter's list.
    if (waiterId != storedUserId().value_or(-1))
        co_return found == data.userUsing.end();
    co_return found != data.userUsing.end() && sameTables(found->getTableIds(), tableIds);
}

QCoro::Task<Reconciled> OrderChanges::readBackCreatedOrder(QList<qint64> tableIds, DateTime since,
                                                           std::shared_ptr<std::optional<qint64>> created) {
    const auto flag = disposalFlag();
    auto checking = reconcileCreatedOrder(tableIds, since);
    const QList<qint64> candidates = co_await std::move(checking);
    if (flag.isDisposed())
        co_return Reconciled::stillUnknown;
    // Two new orders on the tables could each be ours: neither is taken.
    if (candidates.size() == 1)
        *created = candidates.constFirst();
    co_return candidates.size() == 1 ? Reconciled::arrived
    : candidates.isEmpty()           ? Reconciled::notArrived
                                     : Reconciled::stillUnknown;
}

QCoro::Task<Reconciled> OrderChanges::readBackTransfer(qint64 orderId, QList<qint64> tableIds, qint64 waiterId) {
    const auto flag = disposalFlag();
    auto checking = reconcileTransfer(orderId, tableIds, waiterId);
    const bool arrived = co_await std::move(checking);
    if (flag.isDisposed())
        co_return Reconciled::stillUnknown;
    co_return arrived ? Reconciled::arrived : Reconciled::notArrived;
}

QCoro::Task<CreateNewOrderResult> OrderChanges::settleUnknownCreate(QList<qint64> tableIds,
                                                                    std::optional<ReservationModel> reservation,
                                                                    DateTime since, std::exception_ptr failure) {
    const auto flag = disposalFlag();
    const auto created = std::make_shared<std::optional<qint64>>();
    auto settling = readBackWithin(
        [this, flag, tableIds, since, created] {
            return flag.isDisposed() ? ownerGone() : readBackCreatedOrder(tableIds, since, created);
        },
        m_window, m_clock, since);
    const Reconciled reconciled = co_await std::move(settling);
    if (!flag.isDisposed())
        m_unsettledCreate = reconciled == Reconciled::stillUnknown
                                ? std::optional(UnsettledChange{.tables = tableIds, .since = since})
                                : std::nullopt;
    if (reconciled != Reconciled::arrived || !*created) {
        if (!flag.isDisposed())
            m_events->updateEvent();
        co_return CreateNewOrderResult{.errorCreate = withBackEndMessage(settledText(reconciled), failure)};
    }
    if (flag.isDisposed())
        co_return CreateNewOrderResult{.orderId = *created};
    auto finishing = finishCreatedOrder(*created, reservation);
    co_return co_await std::move(finishing);
}

QCoro::Task<std::optional<QString>> OrderChanges::settleUnknownTransfer(QList<qint64> tableIds, OrderModel order,
                                                                        WaiterModel waiter, QList<TableModel> tables,
                                                                        std::optional<ReservationModel> reservation,
                                                                        DateTime since, std::exception_ptr failure) {
    const auto flag = disposalFlag();
    const qint64 orderId = order.id;
    const qint64 waiterId = waiter.id;
    auto settling = readBackWithin(
        [this, flag, orderId, tableIds, waiterId] {
            return flag.isDisposed() ? ownerGone() : readBackTransfer(orderId, tableIds, waiterId);
        },
        m_window, m_clock, since);
    const Reconciled reconciled = co_await std::move(settling);
    if (flag.isDisposed())
        co_return std::nullopt;
    m_unsettledTransfer = reconciled == Reconciled::stillUnknown
                              ? std::optional(UnsettledChange{.tables = tableIds, .orderId = orderId, .since = since})
                              : std::nullopt;
    m_events->updateEvent();
    if (reconciled != Reconciled::arrived)
        co_return withBackEndMessage(settledText(reconciled), failure);
    if (reservation) {
        const auto status = tables.isEmpty() ? ReservationStatus::cancel : ReservationStatus::process;
        startDetached(updateReservationStatus(reservation->id.toText(), status, tables));
    }
    co_return std::nullopt;
}
