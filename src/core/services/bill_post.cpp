#include "core/services/bill_post.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "core/changes/change_engine.h"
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

// No read says that a bill was posted, nor that it was not: an order still open may hold a bill the back end
// took, and one that left this account's open orders may have been paid, handed to another waiter or changed on
// another device. The read only tells which of the two the cashier is told.
QCoro::Task<Evidence<bool>> readBill(std::shared_ptr<OrderRepository> repository, qint64 orderId,
                                     std::shared_ptr<bool> orderLeft) {
    auto reading = repository->getOrders();
    const OrdersResponse orders = co_await std::move(reading);
    const QList<OrderModel>& open = orders.data.userUsing;
    *orderLeft =
        std::none_of(open.begin(), open.end(), [orderId](const OrderModel& order) { return order.id == orderId; });
    const S& s = S::current();
    // An order that left the open orders rules out "not paid"; one still open rules out nothing.
    co_return Evidence<bool>{.verdict = Reconciled::stillUnknown,
                             .finding = *orderLeft ? s.finding_order_not_listed() : s.finding_order_listed(),
                             .absentRuledOut = *orderLeft};
}

} // namespace

BillPost::BillPost(std::shared_ptr<OrderRepository> repository, std::shared_ptr<Clock> clock, SettleWindow window)
    : m_repository(std::move(repository)), m_clock(std::move(clock)), m_window(window) {}

bool BillPost::hasPending(qint64 orderId) {
    return pendingBills().isPending(billSubject(orderId));
}

std::optional<PendingBillPost> BillPost::pendingOf(qint64 orderId) {
    return pendingBills().find(billSubject(orderId));
}

ChangeFinding BillPost::findingOf(qint64 orderId) {
    return lastFindingOf(pendingBills().kind(), billSubject(orderId));
}

QCoro::Task<AnswerOutcome> BillPost::answer(qint64 orderId, bool paid, ConfirmAnswer confirm) {
    PaymentParam param;
    param.order.id = orderId;
    auto answering = answerChange(rule(std::move(param), std::make_shared<bool>(false), {}), paid, m_window, m_clock,
                                  std::move(confirm));
    co_return co_await std::move(answering);
}

ChangeRule<PendingBillPost, bool> BillPost::rule(PaymentParam param, std::shared_ptr<bool> orderLeft,
                                                 std::function<void()> onChecking) const {
    const std::shared_ptr<OrderRepository> repository = m_repository;
    const std::shared_ptr<Clock> clock = m_clock;
    const qint64 orderId = param.order.id;
    return {.store = pendingBills(),
            .subject = billSubject(orderId),
            .intend = [param, clock]() -> QCoro::Task<PendingBillPost> {
                co_return PendingBillPost{.orderId = param.order.id,
                                          .amount = param.amountCompleted,
                                          .paymentMethodKey = param.paymentMethodKey,
                                          .sentAt = clock->now()};
            },
            .send = [repository, param](PendingBillPost) { return repository->payment(param); },
            .readBack = [repository, orderId,
                         orderLeft](PendingBillPost) { return readBill(repository, orderId, orderLeft); },
            .lateReply = {},
            .arrived = {},
            .onChecking = std::move(onChecking)};
}

QCoro::Task<void> BillPost::post(PaymentParam param, std::function<void()> onChecking) {
    const auto orderLeft = std::make_shared<bool>(false);
    auto running = runChange(rule(std::move(param), orderLeft, std::move(onChecking)), m_window, m_clock);
    const ChangeResult<PendingBillPost, bool> result = co_await std::move(running);
    if (result.end == ChangeEnd::arrived)
        co_return;
    if (result.end == ChangeEnd::unknown && *orderLeft)
        throwUntold(Reconciled::stillUnknown,
                    withBackEndMessage(S::current().bill_may_have_been_posted(), result.failure));
    throwChangeEnd(result.end, result.failure);
}

const Provider<std::shared_ptr<BillPost>> billPostProvider{
    QStringLiteral("billPostProvider"), [](Ref& ref) {
        return std::make_shared<BillPost>(ref.read(orderRepositoryProvider), ref.read(clockProvider));
    }};
