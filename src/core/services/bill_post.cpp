#include "core/services/bill_post.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/change_engine.h"
#include "core/changes/paid_order.h"
#include "core/changes/posted_bills.h"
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

bool BillPost::postedBefore(qint64 orderId) {
    try {
        return !pendingBills().findPending(billSubject(orderId)) && posted_bills::find(orderId);
    } catch (...) {
        // The engine reads the records again and tells.
        logFailure(lcCore, QStringLiteral("The bill's records were not read before the post"),
                   std::current_exception());
        return false;
    }
}

bool BillPost::isPosted(qint64 orderId) {
    try {
        return posted_bills::find(orderId).has_value();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("A bill kept as posted was not read"), std::current_exception());
        return true;
    }
}

std::optional<PendingBillPost> BillPost::billOnRecord(qint64 orderId) {
    if (std::optional<PendingBillPost> pending = pendingBills().find(billSubject(orderId)))
        return pending;
    const std::optional<posted_bills::Posted> posted = posted_bills::find(orderId);
    return posted ? posted->bill : std::nullopt;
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
        // The bill stays known posted: in the same transaction as its record goes; what it was, where that reads.
        std::optional<PendingBillPost> bill;
        try {
            bill = billOnRecord(orderId);
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The posted bill was not read for its clean-up"),
                       std::current_exception());
        }
        QList<PendingWrite> writes =
            paid_order::paymentRecordsRemoval(orderId) + pendingBills().removal(billSubject(orderId));
        writes.append(posted_bills::write(orderId, bill));
        writePendingRecords(writes);
    });
}

void BillPost::orderLeft(qint64 orderId) {
    std::optional<Pending<PendingBillPost>> pending;
    try {
        pending = pendingBills().findPending(billSubject(orderId));
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The bill of an order that left was not read"), std::current_exception());
    }
    if (pending && pending->arrived)
        cleanUpPaid(orderId);
    if (posted_bills::find(orderId))
        writePendingRecords({posted_bills::removal(orderId)});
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
            // Kept as paid until the paid clean-up has run, and known posted until the order has left the open orders:
            // nothing posts the bill again meanwhile.
            .arrived =
                [orderId](const PendingBillPost& change, const std::optional<bool>&) {
                    writePendingRecords({pendingBills().write(billSubject(orderId), change, true),
                                         posted_bills::write(orderId, change)});
                },
            .onChecking = std::move(onChecking)};
}

QCoro::Task<void> BillPost::post(PaymentParam param, std::function<void()> onChecking) {
    const qint64 orderId = param.order.id;
    const LocalStorage::KeptScopes scopes = LocalStorage::chosenScopes();
    if (postedBefore(orderId)) {
        qCInfo(lcCore) << "The bill of order" << orderId << "is known posted: nothing is posted again";
        co_return;
    }
    const auto orderLeft = std::make_shared<bool>(false);
    ChangeRule<PendingBillPost, bool> posting = rule(std::move(param), orderLeft, std::move(onChecking));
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
