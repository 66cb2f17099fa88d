#include "core/services/bill_post.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/change_engine.h"
#include "core/changes/paid_order.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "models/pending_bill_post.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

const PendingChanges<PendingBillPost>& pendingBills() {
    // Every account on the server sees a bill whose outcome is not settled: none posts the paid order again.
    static const PendingChanges<PendingBillPost> bills(settings::pendingBillKind, {}, PendingScope::server);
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

// Runs one step of the paid clean-up; its failure is logged and does not stop the others.
bool paidCleanUpStep(const QString& what, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (...) {
        logFailure(lcCore, what, std::current_exception());
        return false;
    }
}

// Deletes the order's photo files that the app keeps, then their list once every one is gone. A file outside the
// app's photo folder is the user's and is left alone.
void forgetBillPhotos(qint64 orderId) {
    for (const ImageNoteLocal& photo : LocalStorage::getImageByOrder(orderId)) {
        if (!BillPhotoFolder::contains(photo.path) || !QFileInfo::exists(photo.path))
            continue;
        if (!BillPhotoFolder::removeFile(photo.path))
            throw std::runtime_error("A bill photo was not deleted");
    }
    LocalStorage::deleteImageByOrder(orderId);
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
    ChangeRule<PendingBillPost, bool> answered = rule(std::move(param), std::make_shared<bool>(false), {});
    const LocalStorage::KeptScopes scopes = LocalStorage::chosenScopes();
    answered.scopes = scopes;
    auto answering = answerChange(std::move(answered), paid, m_window, m_clock, std::move(confirm));
    const AnswerOutcome outcome = co_await std::move(answering);
    if (outcome.end == AnswerEnd::foundArrived || (outcome.end == AnswerEnd::written && paid)) {
        const LocalStorage::ScopePin pin(scopes);
        cleanUpPaid(orderId);
    }
    co_return outcome;
}

void BillPost::cleanUpPaid(qint64 orderId) {
    paidCleanUpStep(QStringLiteral("The applied policies of the paid order were not deleted"),
                    [orderId] { LocalStorage::deletePolicy(orderId); });
    paidCleanUpStep(QStringLiteral("The send times of the paid order were not deleted"),
                    [orderId] { LocalStorage::deleteOrderTime(orderId); });
    paidCleanUpStep(QStringLiteral("The dish check marks of the paid order were not deleted"),
                    [orderId] { LocalStorage::deleteCheckFoodByOrder(orderId); });
    paidCleanUpStep(QStringLiteral("The ratings of the paid order were not deleted"),
                    [orderId] { LocalStorage::deleteCustomerRating(orderId); });
    paidCleanUpStep(QStringLiteral("The bill photos of the paid order were not deleted"),
                    [orderId] { forgetBillPhotos(orderId); });
    paidCleanUpStep(QStringLiteral("The records of the paid order were not forgotten"), [orderId] {
        writePendingRecords(paid_order::paymentRecordsRemoval(orderId) + pendingBills().removal(billSubject(orderId)));
    });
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
            // Kept as paid until the paid clean-up has run: nothing posts the bill again meanwhile.
            .arrived =
                [orderId](const PendingBillPost& change, const std::optional<bool>&) {
                    writePendingRecords({pendingBills().write(billSubject(orderId), change, true)});
                },
            .onChecking = std::move(onChecking)};
}

QCoro::Task<void> BillPost::post(PaymentParam param, std::function<void()> onChecking) {
    const qint64 orderId = param.order.id;
    const auto orderLeft = std::make_shared<bool>(false);
    ChangeRule<PendingBillPost, bool> posting = rule(std::move(param), orderLeft, std::move(onChecking));
    const LocalStorage::KeptScopes scopes = LocalStorage::chosenScopes();
    posting.scopes = scopes;
    auto running = runChange(std::move(posting), m_window, m_clock);
    const ChangeResult<PendingBillPost, bool> result = co_await std::move(running);
    if (result.end == ChangeEnd::arrived) {
        const LocalStorage::ScopePin pin(scopes);
        cleanUpPaid(orderId);
        co_return;
    }
    if (result.end == ChangeEnd::unknown && *orderLeft)
        throwUntold(Reconciled::stillUnknown,
                    withBackEndMessage(S::current().bill_may_have_been_posted(), result.failure));
    throwChangeEnd(result.end, result.failure);
}

const Provider<std::shared_ptr<BillPost>> billPostProvider{
    QStringLiteral("billPostProvider"), [](Ref& ref) {
        return std::make_shared<BillPost>(ref.read(orderRepositoryProvider), ref.read(clockProvider));
    }};
