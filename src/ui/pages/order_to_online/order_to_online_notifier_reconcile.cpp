#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"

namespace {

// What the back end now says of the request: decided as asked, still open, or gone.
Reconciled decisionOf(const QList<O2OOrderModel>& orders, qint64 orderId, const JsonValue& requestId,
                      RequestStatus decision) {
    for (const O2OOrderModel& order : orders) {
        if (order.orderId != orderId)
            continue;
        for (const RequestOrderModel& request : order.items) {
            if (request.id != requestId)
                continue;
            const RequestStatus status = request.requestStatus();
            if (status == decision)
                return Reconciled::arrived;
            // Decided the other way meanwhile: not open for a new send either.
            return status == RequestStatus::waiting ? Reconciled::notArrived : Reconciled::stillUnknown;
        }
    }
    return Reconciled::stillUnknown;
}

// One read of the request's status.
QCoro::Task<Reconciled> readDecision(std::shared_ptr<OrderRepository> repository, qint64 orderId, JsonValue requestId,
                                     RequestStatus decision) {
    auto reading = repository->getOrderToOnline();
    const QList<O2OOrderModel> orders = co_await std::move(reading);
    co_return decisionOf(orders, orderId, requestId, decision);
}

} // namespace

QCoro::Task<void> OrderToOnlinePageNotifier::sendDecisionOnce(QString note, qint64 orderId, JsonValue requestId,
                                                              QList<RequestOrderItemModel> items,
                                                              RequestStatus decision) {
    const auto flag = disposalFlag();
    const std::shared_ptr<OrderRepository> repository = m_orderRepository;
    const std::shared_ptr<Clock> clockNow = clock();
    const DateTime since = clockNow->now();
    std::exception_ptr failure;
    try {
        auto sending =
            repository->updateStatusRequestOrderO2O(note, orderId, requestId, items, requestStatusCode(decision));
        co_await std::move(sending);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure) || flag.isDisposed())
        std::rethrow_exception(failure);
    updateEvent(OrderToOnlineEvent::loading, S::current().checking_with_server());
    const auto readBack = [repository, orderId, requestId, decision] {
        return readDecision(repository, orderId, requestId, decision);
    };
    auto settling = readBackWithin(readBack, SettleWindow{}, clockNow, since);
    const Reconciled reconciled = co_await std::move(settling);
    if (reconciled != Reconciled::arrived)
        throwUntold(reconciled, withBackEndMessage(settledText(reconciled), failure));
}
