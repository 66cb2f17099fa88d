#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"
#include "core/storages/pending_changes.h"
#include "models/pending_online_decision.h"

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

// Reads the pending decision back over the settle window from when it was first sent; settled either way, it is
// forgotten.
QCoro::Task<Reconciled> settleDecision(std::shared_ptr<OrderRepository> repository, std::shared_ptr<Clock> clock,
                                       PendingChanges<PendingOnlineDecision> decisions, QString subject,
                                       PendingOnlineDecision pending, std::exception_ptr failure) {
    const RequestStatus decision = pending.status == requestStatusCode(RequestStatus::accepted)
                                       ? RequestStatus::accepted
                                       : RequestStatus::cancelled;
    const auto readBack = [repository, pending, decision] {
        return readDecision(repository, pending.orderId, pending.requestId, decision);
    };
    auto settling = readBackWithin(readBack, SettleWindow{}, clock, pending.sentAt, failure);
    const Reconciled reconciled = co_await std::move(settling);
    if (reconciled != Reconciled::stillUnknown)
        decisions.forgetSettled(subject);
    co_return reconciled;
}

} // namespace

QCoro::Task<void> OrderToOnlinePageNotifier::sendDecisionOnce(QString note, qint64 orderId, JsonValue requestId,
                                                              QList<RequestOrderItemModel> items,
                                                              RequestStatus decision) {
    const auto flag = disposalFlag();
    const std::shared_ptr<OrderRepository> repository = m_orderRepository;
    const std::shared_ptr<Clock> clockNow = clock();
    const PendingChanges<PendingOnlineDecision> decisions(QStringLiteral("online_decision"));
    const QString subject = QString::number(orderId) + QLatin1Char('.') + requestId.toText();
    const auto settle = [repository, clockNow, decisions, subject](PendingOnlineDecision pending,
                                                                   std::exception_ptr failure) {
        return settleDecision(repository, clockNow, decisions, subject, std::move(pending), failure);
    };
    // A record that cannot be read may be a pending decision: this fails and nothing is sent.
    if (const std::optional<PendingOnlineDecision> pending = decisions.find(subject)) {
        updateEvent(OrderToOnlineEvent::loading, S::current().checking_with_server());
        auto settling = settle(*pending, {});
        const Reconciled reconciled = co_await std::move(settling);
        // The same decision is answered by its read-back; another goes once the pending one is settled.
        const bool same = pending->status == requestStatusCode(decision);
        if (same && reconciled == Reconciled::arrived)
            co_return;
        if (same || reconciled == Reconciled::stillUnknown)
            throwUntold(reconciled, settledText(reconciled));
        if (flag.isDisposed())
            throwUntold(Reconciled::stillUnknown);
    }
    const PendingOnlineDecision sent{.orderId = orderId,
                                     .requestId = requestId,
                                     .status = requestStatusCode(decision),
                                     .note = note,
                                     .sentAt = clockNow->now()};
    decisions.record(subject, sent);
    std::exception_ptr failure;
    try {
        auto sending =
            repository->updateStatusRequestOrderO2O(note, orderId, requestId, items, requestStatusCode(decision));
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !isUnknownOutcome(failure)) {
        decisions.forgetSettled(subject);
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (flag.isDisposed())
        std::rethrow_exception(failure);
    updateEvent(OrderToOnlineEvent::loading, S::current().checking_with_server());
    auto settling = settle(sent, failure);
    const Reconciled reconciled = co_await std::move(settling);
    if (reconciled != Reconciled::arrived)
        throwUntold(reconciled, withBackEndMessage(settledText(reconciled), failure));
}
