#include "ui/session/order_changes.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"
#include "core/storages/stored_login.h"
#include "models/responses/create_order_response.h"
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

// What this waiter's orders say of a change of one of them (`me` is the waiter's user id). Moved: the order sits
// on the tables. Handed to another waiter: it left this waiter's orders. Cancelled: it holds no table, or it left
// them and the tables it held are free. An order gone from this waiter's orders otherwise cannot tell.
Reconciled orderChangeIn(const OrdersResponseData& data, const PendingOrderChange& change, qint64 me) {
    const auto found = std::find_if(data.userUsing.begin(), data.userUsing.end(),
                                    [&change](const OrderModel& order) { return order.id == change.orderId; });
    const bool listed = found != data.userUsing.end();
    if (change.cancel) {
        if (listed)
            return found->getTableIds().isEmpty() ? Reconciled::arrived : Reconciled::notArrived;
        const bool tablesFree = std::all_of(change.previousTables.begin(), change.previousTables.end(), [&](qint64 id) {
            return std::any_of(data.notUse.begin(), data.notUse.end(),
                               [id](const TableModel& t) { return t.id == id; });
        });
        return tablesFree ? Reconciled::arrived : Reconciled::stillUnknown;
    }
    if (change.waiterId != me)
        return listed ? Reconciled::notArrived : Reconciled::arrived;
    if (!listed)
        return Reconciled::stillUnknown;
    return sameTables(found->getTableIds(), change.tables) ? Reconciled::arrived : Reconciled::notArrived;
}

} // namespace

QCoro::Task<OrdersResponseData> OrderChanges::rereadOrders() {
    m_events->updateEvent(HomeEvent::checkingWithServer);
    auto reading = m_selection->reloadOrders();
    co_return co_await std::move(reading);
}

bool OrderChanges::hasPendingCreate(QList<qint64> tableIds) const {
    return m_pendingCreates.isPending(newOrderSubject(std::move(tableIds)));
}

QString OrderChanges::newOrderSubject(QList<qint64> tables) {
    std::sort(tables.begin(), tables.end());
    QStringList ids;
    for (qint64 table : tables)
        ids << QString::number(table);
    return ids.join(QLatin1Char(','));
}

QCoro::Task<QList<qint64>> OrderChanges::reconcileCreatedOrder(QList<qint64> tableIds, qint64 waiterId,
                                                               DateTime since) {
    auto reading = rereadOrders();
    const OrdersResponseData data = co_await std::move(reading);
    // The back end's clock may be behind the device's by this much.
    const DateTime earliest = since.addSeconds(-kClockLeewaySeconds);
    QList<qint64> candidates;
    for (const OrderModel& order : data.userUsing) {
        if (!sameTables(order.getTableIds(), tableIds))
            continue;
        if (waiterId >= 0 && order.waiterId && *order.waiterId != waiterId)
            continue;
        if (order.createdAt && *order.createdAt < earliest)
            continue;
        candidates << order.id;
    }
    co_return candidates;
}

QCoro::Task<Reconciled> OrderChanges::readBackCreatedOrder(PendingOrderChange pending,
                                                           std::shared_ptr<std::optional<qint64>> created) {
    const auto flag = disposalFlag();
    auto checking = reconcileCreatedOrder(pending.tables, pending.waiterId, pending.sentAt);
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

QCoro::Task<Reconciled> OrderChanges::readBackOrderChange(PendingOrderChange pending) {
    const auto flag = disposalFlag();
    auto reading = rereadOrders();
    const OrdersResponseData data = co_await std::move(reading);
    if (flag.isDisposed())
        co_return Reconciled::stillUnknown;
    co_return orderChangeIn(data, pending, storedUserId().value_or(-1));
}

QCoro::Task<CreateNewOrderResult> OrderChanges::settleUnknownCreate(PendingOrderChange pending,
                                                                    std::optional<ReservationModel> reservation,
                                                                    std::exception_ptr failure) {
    const auto flag = disposalFlag();
    const PendingChanges<PendingOrderChange> pendingCreates = m_pendingCreates;
    const auto created = std::make_shared<std::optional<qint64>>();
    auto settling =
        readBackWithin([this, flag, pending,
                        created] { return flag.isDisposed() ? ownerGone() : readBackCreatedOrder(pending, created); },
                       m_window, m_clock, pending.sentAt, failure);
    Reconciled reconciled = co_await std::move(settling);
    // Settled by its late reply, the order is the one that reply names; without one it is still to be found.
    if (reconciled == Reconciled::arrived && !*created)
        if (const auto reply = lateReplyRecord<CreateOrderResponse>(failure))
            *created = reply->orderId;
    if (reconciled == Reconciled::arrived && !*created)
        reconciled = Reconciled::stillUnknown;
    if (reconciled != Reconciled::stillUnknown)
        pendingCreates.forgetSettled(newOrderSubject(pending.tables));
    if (reconciled != Reconciled::arrived) {
        if (!flag.isDisposed())
            m_events->updateEvent();
        co_return CreateNewOrderResult{.errorCreate = withBackEndMessage(settledText(reconciled), failure)};
    }
    if (flag.isDisposed())
        co_return CreateNewOrderResult{.orderId = *created};
    auto finishing = finishCreatedOrder(*created, reservation);
    co_return co_await std::move(finishing);
}

QCoro::Task<Reconciled> OrderChanges::settleUnknownChange(PendingOrderChange pending, std::exception_ptr failure) {
    const auto flag = disposalFlag();
    const PendingChanges<PendingOrderChange> pendingChanges = m_pendingOrderChanges;
    auto settling =
        readBackWithin([this, flag, pending] { return flag.isDisposed() ? ownerGone() : readBackOrderChange(pending); },
                       m_window, m_clock, pending.sentAt, failure);
    const Reconciled reconciled = co_await std::move(settling);
    if (reconciled != Reconciled::stillUnknown)
        pendingChanges.forgetSettled(QString::number(pending.orderId));
    co_return reconciled;
}
