/*
 * Settles changes whose outcome is unknown by reading the server's data and comparing it with what
 * was asked for. Creates and transfers reread the order list, while a kitchen send compares the
 * order's history with the last send known from before. Reconciled starts as stillUnknown and
 * moves to arrived or notArrived only after a successful read, so a failed read is not reported as
 * a request that never arrived.
 */
#include "ui/session/home_notifier.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/storages/stored_login.h"

#include <algorithm>

// Reading the server's state back after a change whose outcome is unknown, before the action is offered again.

namespace {

// Takes copies so that sorting leaves the callers' lists alone. {3, 1} matches {1, 3}, but {1, 1}
// does not match {1}.
bool sameTables(QList<qint64> left, QList<qint64> right) {
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

// The lines of a kitchen send as (product, quantity) pairs, in one order.
QList<QPair<qint64, qint64>> sentLines(const QList<ProductModel>& products) {
    QList<QPair<qint64, qint64>> lines;
    for (const ProductModel& product : products)
        lines.append({product.id, product.numberSelecting});
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Gives the same shape and order as sentLines, so the two can be compared with ==. Lines are not
// merged: (5, 1) and (5, 2) do not match a single (5, 3).
QList<QPair<qint64, qint64>> historyLines(const OrderHistory& history) {
    QList<QPair<qint64, qint64>> lines;
    for (const ProductHistory& product : history.products)
        lines.append({product.itemId, product.quantity});
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Everything but notArrived gets the unknown text. The callers here ask only when the change was
// not confirmed.
QString HomeNotifier::unknownOutcomeText(Reconciled reconciled) {
    return reconciled == Reconciled::notArrived ? S::current().request_not_received()
                                                : S::current().request_outcome_unknown();
}

// Also refreshes the selection from the reply. Exceptions pass through, and the settling methods
// turn them into stillUnknown. The event stays at checkingWithServer, so the caller has to close
// it.
QCoro::Task<OrdersResponseData> HomeNotifier::rereadOrders() {
    updateEvent(HomeEvent::checkingWithServer);
    const SelectionReload reload = beginSelectionReload();
    auto fetching = m_orderRepository->getOrders();
    const OrdersResponse reply = co_await std::move(fetching);
    applyOrdersReload(reload, reply.data);
    co_return reply.data;
}

QCoro::Task<std::optional<qint64>> HomeNotifier::reconcileCreatedOrder(QList<qint64> tableIds) {
    const auto flag = disposalFlag();
    auto reading = rereadOrders();
    const OrdersResponseData data = co_await std::move(reading);
    if (flag.isDisposed())
        co_return std::nullopt;
    // The tables were free when chosen: an order of this waiter on them now is the one asked for.
    for (const OrderModel& order : data.userUsing) {
        // The whole set of tables must match: if 4 and 5 were asked for, an order on 4 alone is
        // not taken.
        if (sameTables(order.getTableIds(), tableIds))
            co_return order.id;
    }
    co_return std::nullopt;
}

// The proof depends on the receiver. For another waiter the order must be gone from the list; for
// the stored user it must still be there, on exactly the requested tables. A missing user id is
// compared as -1.
QCoro::Task<bool> HomeNotifier::reconcileTransfer(qint64 orderId, QList<qint64> tableIds, qint64 waiterId) {
    auto reading = rereadOrders();
    const OrdersResponseData data = co_await std::move(reading);
    const auto found = std::find_if(data.userUsing.begin(), data.userUsing.end(),
                                    [orderId](const OrderModel& order) { return order.id == orderId; });
    // Handed to another waiter, the order leaves this waiter's list.
    if (waiterId != storedUserId().value_or(-1))
        co_return found == data.userUsing.end();
    co_return found != data.userUsing.end() && sameTables(found->getTableIds(), tableIds);
}

// Returns the highest timesOrder, so a history of 1, 2, 3 gives 3 and an empty history gives 0. An
// empty optional means the read failed, which must stay distinct from 0. The failure is only
// logged, so it does not hold up the send.
QCoro::Task<std::optional<qint64>> HomeNotifier::lastKitchenSend(OrderModel order) {
    try {
        auto reading = m_orderRepository->getProductCheckout(order);
        const ProductCheckoutResponse reply = co_await std::move(reading);
        qint64 last = 0;
        for (const OrderHistory& history : reply.dataCheckout().orderHistory)
            last = std::max(last, history.timesOrder);
        co_return last;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The kitchen sends before a send were not read"), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> HomeNotifier::reconcileKitchenSend(OrderModel order, qint64 lastBefore,
                                                                      QList<ProductModel> products) {
    updateEvent(HomeEvent::checkingWithServer);
    auto reading = m_orderRepository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    const auto wanted = sentLines(products);
    for (const OrderHistory& history : reply.dataCheckout().orderHistory) {
        // Both tests are needed, as the same dishes may have been sent earlier. With lastBefore at
        // 2, an identical send numbered 2 is passed over and one numbered 3 is accepted.
        if (history.timesOrder > lastBefore && historyLines(history) == wanted)
            co_return history.timesOrder;
    }
    co_return std::nullopt;
}

// Reads the last send number, sends a single time, and checks the history only if the outcome is
// unknown. It never repeats the send itself.
QCoro::Task<ProcessOrderResponse> HomeNotifier::sendToKitchenOnce(OrderModel order, QString note,
                                                                  QList<ProductModel> products, double total) {
    const auto flag = disposalFlag();
    // Held in a local so that the send after the first await does not reach through the notifier,
    // which may be gone by then.
    const std::shared_ptr<OrderRepository> repository = m_orderRepository;
    auto reading = lastKitchenSend(order);
    const std::optional<qint64> lastBefore = co_await std::move(reading);
    std::exception_ptr failure;
    try {
        auto sending = repository->processOrder(order, note, products, total);
        co_return co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    // An error with a known outcome goes on unchanged. After disposal the original error is passed
    // on too, because reading back would use the notifier.
    if (!isUnknownOutcome(failure) || flag.isDisposed())
        std::rethrow_exception(failure);
    Reconciled reconciled = Reconciled::stillUnknown;
    std::optional<qint64> timesOrder;
    // Without the sends from before, a send found now could be an older one.
    if (lastBefore) {
        try {
            auto checking = reconcileKitchenSend(order, *lastBefore, products);
            timesOrder = co_await std::move(checking);
            reconciled = timesOrder ? Reconciled::arrived : Reconciled::notArrived;
        } catch (...) {
            logFailure(lcUi, QStringLiteral("The kitchen sends were not read back"), std::current_exception());
        }
    }
    // reconcileKitchenSend left the event at checkingWithServer. sendToKitchen closes its progress
    // only when it sees processOrder, so that event is put back here.
    if (!flag.isDisposed())
        updateEvent(HomeEvent::processOrder);
    // Answers as if the reply had come through, with the send number found in the history, so the
    // caller goes on to delete the stored selection.
    if (reconciled == Reconciled::arrived)
        co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = timesOrder};
    AppException untold;
    untold.messageError = unknownOutcomeText(reconciled);
    // Reports notSent only when the history was read and held no matching send. A failed read, or
    // no number from before, stays unknown.
    untold.outcome = reconciled == Reconciled::notArrived ? CallOutcome::notSent : CallOutcome::unknown;
    throw untold;
}

QCoro::Task<CreateNewOrderResult> HomeNotifier::settleUnknownCreate(QList<qint64> tableIds,
                                                                    std::optional<ReservationModel> reservation) {
    const auto flag = disposalFlag();
    Reconciled reconciled = Reconciled::stillUnknown;
    std::optional<qint64> created;
    try {
        auto checking = reconcileCreatedOrder(tableIds);
        created = co_await std::move(checking);
        reconciled = created ? Reconciled::arrived : Reconciled::notArrived;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The orders were not read back after a new order"), std::current_exception());
    }
    // Empty both when the read failed and when no order matched; reconciled tells the two apart
    // for the text.
    if (!created) {
        if (!flag.isDisposed())
            updateEvent();
        co_return CreateNewOrderResult{.errorCreate = unknownOutcomeText(reconciled)};
    }
    // Takes the same finish as an answered create, so the reservation and customer steps are not
    // lost.
    auto finishing = finishCreatedOrder(created, reservation);
    co_return co_await std::move(finishing);
}

QCoro::Task<std::optional<QString>> HomeNotifier::settleUnknownTransfer(QList<qint64> tableIds, OrderModel order,
                                                                        WaiterModel waiter, QList<TableModel> tables,
                                                                        std::optional<ReservationModel> reservation) {
    const auto flag = disposalFlag();
    Reconciled reconciled = Reconciled::stillUnknown;
    try {
        auto checking = reconcileTransfer(order.id, tableIds, waiter.id);
        // co_await binds tighter than ?:, so the awaited bool picks the value.
        reconciled = co_await std::move(checking) ? Reconciled::arrived : Reconciled::notArrived;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The orders were not read back after a transfer"), std::current_exception());
    }
    if (flag.isDisposed())
        co_return std::nullopt;
    // Closes the checkingWithServer progress before either answer is returned.
    updateEvent();
    if (reconciled != Reconciled::arrived)
        co_return unknownOutcomeText(reconciled);
    // Repeats the reservation step that transferOrder skipped when its call threw.
    if (reservation) {
        const auto status = tables.isEmpty() ? ReservationStatus::cancel : ReservationStatus::process;
        startDetached(updateReservationStatus(reservation->id.toText(), status, tables));
    }
    co_return std::nullopt;
}
