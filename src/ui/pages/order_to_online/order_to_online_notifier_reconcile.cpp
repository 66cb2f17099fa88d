#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"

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

} // namespace

QCoro::Task<void> OrderToOnlinePageNotifier::sendDecisionOnce(QString note, qint64 orderId, JsonValue requestId,
                                                              QList<RequestOrderItemModel> items,
                                                              RequestStatus decision) {
    const auto flag = disposalFlag();
    const std::shared_ptr<OrderRepository> repository = m_orderRepository;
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
    Reconciled reconciled = Reconciled::stillUnknown;
    try {
        auto reading = repository->getOrderToOnline();
        reconciled = decisionOf(co_await std::move(reading), orderId, requestId, decision);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The online requests were not read back"), std::current_exception());
    }
    if (reconciled != Reconciled::arrived)
        throwUntold(reconciled, withBackEndMessage(reconciledText(reconciled), failure));
}
