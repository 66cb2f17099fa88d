#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/l10n/l10n.h"
#include "core/changes/order_change_rules.h"
#include "ui/pages/order_to_online/order_to_online_rules.h"

QCoro::Task<RequestStatus> OrderToOnlinePageNotifier::sendDecisionOnce(QString note, qint64 orderId,
                                                                       JsonValue requestId,
                                                                       QList<RequestOrderItemModel> items,
                                                                       RequestStatus decision) {
    const auto flag = disposalFlag();
    auto rule =
        onlineDecisionRule(m_orderRepository, clock(), orderId, requestId, std::move(items), decision, std::move(note));
    rule.onChecking = [this, flag] {
        if (!flag.isDisposed())
            updateEvent(OrderToOnlineEvent::loading, S::current().checking_with_server());
    };
    // A record that cannot be read may be a pending decision: this fails and nothing is sent.
    auto running = runChange(rule, SettleWindow{}, clock());
    ChangeResult<PendingOnlineDecision, bool> result = co_await std::move(running);
    // The same decision is answered by its read-back. Another goes only once the pending one proved absent: one that
    // arrived decided the request, which no longer waits for this one.
    const bool same = !result.change || result.change->status == requestStatusCode(decision);
    if (result.earlier && !same && result.end == ChangeEnd::arrived)
        co_return decisionOf(*result.change);
    if (result.earlier && !same && result.end == ChangeEnd::notArrived) {
        auto sending = runChange(rule, SettleWindow{}, clock());
        result = co_await std::move(sending);
    }
    if (result.end != ChangeEnd::arrived)
        throwChangeEnd(result.end, result.failure);
    co_return decision;
}
