#include "core/services/bill_post.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/settle_reads.h"
#include "core/services/once_per_intention.h"
#include "core/storages/pending_changes.h"
#include "models/pending_bill_post.h"

#include <algorithm>

namespace {

const PendingChanges<PendingBillPost>& pendingBills() {
    static const PendingChanges<PendingBillPost> bills(QStringLiteral("bill"));
    return bills;
}

QString billSubject(qint64 orderId) {
    return QString::number(orderId);
}

// Absent while the order is open on this account; an order that left the list cannot be told paid.
QCoro::Task<Reconciled> findBill(std::shared_ptr<OrderRepository> repository, qint64 orderId,
                                 std::shared_ptr<bool> orderLeft) {
    auto reading = repository->getOrders();
    const OrdersResponse orders = co_await std::move(reading);
    const QList<OrderModel>& open = orders.data.userUsing;
    *orderLeft =
        std::none_of(open.begin(), open.end(), [orderId](const OrderModel& order) { return order.id == orderId; });
    co_return *orderLeft ? Reconciled::stillUnknown : Reconciled::notArrived;
}

} // namespace

BillPost::BillPost(std::shared_ptr<OrderRepository> repository, std::shared_ptr<Clock> clock, SettleWindow window)
    : m_repository(std::move(repository)), m_clock(std::move(clock)), m_window(window) {}

bool BillPost::hasPending(qint64 orderId) {
    return pendingBills().isPending(billSubject(orderId));
}

QCoro::Task<void> BillPost::post(PaymentParam param, std::function<void()> onChecking) {
    const OrderModel order = param.order;
    auto posting = sendOncePerIntention(
        pendingBills(), billSubject(order.id),
        PendingBillPost{.orderId = order.id,
                        .amount = param.amountCompleted,
                        .paymentMethodKey = param.paymentMethodKey,
                        .sentAt = m_clock->now()},
        [this, param] { return m_repository->payment(param); },
        [this, order, onChecking](PendingBillPost pending, std::exception_ptr failure) {
            return settlePending(order, pending.sentAt, onChecking, failure);
        });
    co_await std::move(posting);
}

QCoro::Task<void> BillPost::settlePending(OrderModel order, DateTime sentAt, std::function<void()> onChecking,
                                          std::exception_ptr failure) {
    if (onChecking)
        onChecking();
    const auto orderLeft = std::make_shared<bool>(false);
    const std::shared_ptr<OrderRepository> repository = m_repository;
    const qint64 orderId = order.id;
    auto settling =
        readBackWithin([repository, orderId, orderLeft] { return findBill(repository, orderId, orderLeft); }, m_window,
                       m_clock, sentAt, failure);
    const Reconciled reconciled = co_await std::move(settling);
    // Only the post's own late reply says the bill arrived.
    if (reconciled == Reconciled::arrived) {
        pendingBills().forgetSettled(billSubject(orderId));
        co_return;
    }
    if (reconciled == Reconciled::notArrived)
        pendingBills().forget(billSubject(orderId));
    const QString text = reconciled == Reconciled::stillUnknown && *orderLeft ? S::current().bill_may_have_been_posted()
                                                                              : settledText(reconciled);
    throwUntold(reconciled, withBackEndMessage(text, failure));
}

const Provider<std::shared_ptr<BillPost>> billPostProvider{
    QStringLiteral("billPostProvider"), [](Ref& ref) {
        return std::make_shared<BillPost>(ref.read(orderRepositoryProvider), ref.read(clockProvider));
    }};
