/*
 * Handles cancelling dishes on an order: choosing quantities, sending the cancellation, settling
 * its result and recalling a request. Quantities are first marked on the lines of the page state.
 * cancelDishInOrder then decides whether a frozen bill blocks the send, allows one send at a time
 * and hands over to sendCancellation, which turns the outcome into messages and a status. Units
 * added after a reported payment take the same path, but the order is read again first because the
 * gate compares against that read. Code resuming after an await checks the disposal flag before it
 * touches the page state.
 */
#include "ui/pages/checkout/checkout_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/paid_order.h"
#include "core/network/app_exception.h"
#include "core/network/within_limit.h"
#include "core/storages/local_storage.h"

#include <algorithm>

namespace {

const QString kSentToKitchenDisplay =
    QStringLiteral("Đã gửi yêu cầu huỷ món xuống KDS\nVui lòng đợi xác nhận và tải lại danh sách món");

} // namespace

// Toggles cancel-dish mode on a copy of the state. The frozen-bill check applies only on the way
// in, so the mode can still be left once the bill is frozen. A returned text is the refusal, and
// the state is then unchanged.
std::optional<QString> CheckoutNotifier::changeCancelDish() {
    auto next = state();
    // A cancellation still pending is checked again from cancel-dish mode, which a frozen bill does not stop.
    if (!next.isCancelDish && !DishCancellation::hasPending(next.order.id)) {
        if (std::optional<QString> frozen = refuseFrozenBill())
            return frozen;
    }
    // Leaving the mode drops the marked quantities, so the next entry starts from zero.
    if (next.isCancelDish) {
        for (ProductCheckoutModel& line : next.products)
            line.quantityCancel = 0;
    }
    next.isCancelDish = !next.isCancelDish;
    setState(std::move(next));
    return std::nullopt;
}

std::optional<QString> CheckoutNotifier::removeDish(const ProductCheckoutModel& line, qint64 quantity, bool replace) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        return frozen;
    auto next = state();
    const auto found = std::find(next.products.begin(), next.products.end(), line);
    // A line no longer in the state changes nothing and returns the same empty result as a
    // success.
    if (found == next.products.end())
        return std::nullopt;
    // Units to cancel are kept as a negative number. With replace, a quantity of 2 stores -2
    // whatever was there; without it, a quantity of 1 on a line at -2 gives -3.
    found->quantityCancel = replace ? -quantity : found->quantityCancel - quantity;
    setState(std::move(next));
    return std::nullopt;
}

QCoro::Task<CancelDishInOrderStatus> CheckoutNotifier::cancelDishInOrder(QString reason, PrintRetryAsk askRetry,
                                                                         QList<ProductCheckoutModel> lines) {
    // A cancellation still pending is only read back and settled, which a frozen bill does not stop; nor does it stop
    // the cancellation of exactly the units added since the payment was reported.
    const qint64 orderId = state().order.id;
    const bool letThrough = DishCancellation::hasPending(orderId) ||
                            paid_order::letsCancellationThrough(orderId, m_readBackLines, lines, m_readBackRounds);
    const std::optional<QString> frozen = letThrough ? std::nullopt : refuseFrozenBill();
    if (frozen) {
        // The printer is cleared with the new message, so one left by an earlier attempt is not
        // shown beside this refusal.
        update([&](CheckoutState& refused) {
            refused.messageError = *frozen;
            refused.unreachablePrinter.reset();
        });
        co_return CancelDishInOrderStatus::error;
    }
    // The hold stays in this coroutine's frame until the send has finished. A second call
    // meanwhile gets a message and error, and does not disturb the first.
    const auto hold = m_cancelling.tryStart();
    if (!hold) {
        update([&](CheckoutState& refused) {
            refused.messageError = S::current().sendingDishCancellation();
            refused.unreachablePrinter.reset();
        });
        co_return CancelDishInOrderStatus::error;
    }
    // Removes the kitchen display notice of an earlier cancellation before this one reports its
    // own.
    update([&](CheckoutState& cleared) { cleared.messageInfo.clear(); });
    // The kitchen display setting is read once here, so the send and the notice after it use the
    // same value even if the setting changes during the await.
    auto cancelling =
        sendCancellation(LocalStorage::getKdsStatus(), std::move(reason), std::move(askRetry), std::move(lines));
    co_return co_await std::move(cancelling);
}

// Maps the outcome to a status: sent gives success, ticketNotPrinted gives cancelNotInBill,
// unknown stays unknown and other kinds give error. The page state is written once, after the
// await.
QCoro::Task<CancelDishInOrderStatus> CheckoutNotifier::sendCancellation(bool kitchenDisplay, QString reason,
                                                                        PrintRetryAsk askRetry,
                                                                        QList<ProductCheckoutModel> lines) {
    using Kind = KitchenSendOutcome::Kind;
    const auto flag = disposalFlag();
    auto cover = coverWith(CheckoutEvent::cancelDishInOrder);
    // The callback holds cover by reference, which is valid only while this coroutine's frame
    // exists, so it must not be called after the await below has ended. The cover follows the step
    // even on a closed page; the event does not.
    const auto onStep = [flag, this, &cover](KitchenSendStep step) {
        const CheckoutEvent event = step == KitchenSendStep::checkingWithServer ? CheckoutEvent::checkingWithServer
                                                                                : CheckoutEvent::cancelDishInOrder;
        cover.change(event);
        if (!flag.isDisposed())
            updateEvent(event);
    };
    auto cancelling = m_dishCancellation->cancel(state().order, std::move(reason), lines, kitchenDisplay,
                                                 std::move(askRetry), onStep, m_readBackLines, m_readBackRounds);
    const DishCancellationOutcome outcome = co_await std::move(cancelling);
    // A ticket that was not printed is not a failure: failed and printed are both false, which
    // leads to cancelNotInBill with the outcome's text as the error message.
    const bool failed = outcome.kind != Kind::sent && outcome.kind != Kind::ticketNotPrinted;
    const bool printed = outcome.kind == Kind::sent;
    const CancelDishInOrderStatus failure =
        outcome.kind == Kind::unknown ? CancelDishInOrderStatus::unknown : CancelDishInOrderStatus::error;
    // Kept also once the page closed: the coupons of what was cancelled are released after it.
    m_lastCancellation = {.lines = outcome.lines, .earlier = outcome.earlier};
    // A closed page still gives its caller the true status, but no message is written.
    if (flag.isDisposed())
        co_return failed ? failure
                         : (printed ? CancelDishInOrderStatus::success : CancelDishInOrderStatus::cancelNotInBill);
    auto next = state();
    next.event = CheckoutEvent::normal;
    next.unreachablePrinter = outcome.printer;
    if (failed) {
        next.messageError = outcome.text;
        setState(std::move(next));
        co_return failure;
    }
    // From here the outcome's lines count, not those the caller asked for, so the notice depends
    // on what the cancellation reports.
    lines = outcome.lines;
    if (kitchenDisplay && std::any_of(lines.begin(), lines.end(), DishCancellation::waitsForKitchenDisplay))
        next.messageInfo = kSentToKitchenDisplay;
    // This can stand together with the kitchen display notice, since the two use separate message
    // fields.
    if (!printed)
        next.messageError = outcome.text;
    setState(std::move(next));
    co_return printed ? CancelDishInOrderStatus::success : CancelDishInOrderStatus::cancelNotInBill;
}

// Reads the order again, sends the added units through cancelDishInOrder and reloads the page when
// that went through.
QCoro::Task<CancelDishInOrderStatus> CheckoutNotifier::cancelAddedSinceReport(PrintRetryAsk askRetry) {
    const auto flag = disposalFlag();
    // This copy is what gets sent below, whatever happens to the member during the awaits.
    const QList<ProductCheckoutModel> added = m_addedSinceReport;
    const auto refuse = [this](const QString& text) {
        update([&](CheckoutState& refused) {
            refused.messageError = text;
            refused.unreachablePrinter.reset();
        });
    };
    // With nothing added, the frozen-bill text is shown if there is one, otherwise the text about
    // no quantity being selected.
    if (added.isEmpty()) {
        refuse(refuseFrozenBill().value_or(S::current().quantity_not_selected_yet()));
        co_return CancelDishInOrderStatus::error;
    }
    // The order is read again: only what was added still is let through. The read ends within the limit of the reads
    // before a send, as the one before the post does.
    try {
        const auto cover = coverWith(CheckoutEvent::checkingWithServer);
        const std::function<QCoro::Task<LoadedOrder>()> read = [this]() { return fetchOrder(); };
        auto fetching = withinLimit(read, m_billPost->window().beforeSendLimit);
        const LoadedOrder loaded = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return CancelDishInOrderStatus::error;
        updateEvent(CheckoutEvent::normal);
        // Both members must be replaced before cancelDishInOrder runs, because its gate checks the
        // lines against them.
        m_readBackLines = loaded.lines;
        m_readBackRounds = loaded.entry.orderHistory;
        refreshReported();
    } catch (...) {
        if (flag.isDisposed())
            co_return CancelDishInOrderStatus::error;
        updateEvent(CheckoutEvent::normal);
        // A read that fails ends the call here with nothing sent, and the list of added units is
        // kept for another try.
        refuse(S::current().paidOrderNotReadBack(exceptionText(std::current_exception())));
        co_return CancelDishInOrderStatus::error;
    }
    // What a cancellation let through took off already is not cancelled again, whatever the read still shows.
    const reported_payment_rules::BillUnits units = unitsAgainstCharged(m_readBackLines, m_readBackRounds);
    // With 2 units landing and none left to cancel, the list is emptied and the call refused. If
    // both are empty, the call goes on and the gate in cancelDishInOrder decides.
    if (units.toCancel.isEmpty() && !units.landing.isEmpty()) {
        m_addedSinceReport.clear();
        refuse(S::current().paidBillCancellationLanding(S::current().complete_payment()));
        co_return CancelDishInOrderStatus::error;
    }
    auto cancelling = cancelDishInOrder(S::current().addedAfterPaymentReason(), std::move(askRetry), added);
    const CancelDishInOrderStatus status = co_await std::move(cancelling);
    // After error or unknown the added units stay listed, so the call can be repeated. Success and
    // cancelNotInBill both go on to clear them and reload.
    if (flag.isDisposed() || status == CancelDishInOrderStatus::error || status == CancelDishInOrderStatus::unknown)
        co_return status;
    m_addedSinceReport.clear();
    auto reloading = init();
    co_await std::move(reloading);
    co_return status;
}

QCoro::Task<AnswerOutcome> CheckoutNotifier::answerPendingCancellation(bool cancelled, ConfirmAnswer confirm) {
    // The local shared pointer keeps the cancellation object alive across the await, even if the
    // notifier lets go of its own.
    const std::shared_ptr<DishCancellation> cancellation = m_dishCancellation;
    auto answering = cancellation->answer(state().order, cancelled, std::move(confirm));
    co_return co_await std::move(answering);
}

// An empty result means the request is revoked or no longer waiting; a text is the refusal or the
// failure.
QCoro::Task<std::optional<QString>> CheckoutNotifier::recallCancel(ProductCancelModel cancelRequest) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        co_return frozen;
    const auto flag = disposalFlag();
    const auto cover = coverWith(CheckoutEvent::recallCancel);
    std::optional<QString> failure;
    // Kept outside the handler because C++ does not allow co_await inside a catch block, and the
    // read that follows an unknown outcome has to be awaited.
    std::exception_ptr error;
    try {
        auto recalling = m_dishCancellation->recall(state().order.id, cancelRequest.id);
        co_await std::move(recalling);
    } catch (...) {
        error = std::current_exception();
        failure = exceptionText(error);
    }
    if (error && isUnknownOutcome(error) && !flag.isDisposed()) {
        // No reply: the order read back tells whether the request still waits; it is not revoked blindly again.
        try {
            auto fetching = fetchOrder();
            const LoadedOrder loaded = co_await std::move(fetching);
            // Matched by id: if request 7 is missing from the order read back, the failure is
            // dropped and the recall counts as done. If it is still listed, the first failure text
            // stands.
            const bool waits =
                std::any_of(loaded.entry.itemCancels.begin(), loaded.entry.itemCancels.end(),
                            [&cancelRequest](const ProductCancelModel& each) { return each.id == cancelRequest.id; });
            if (!waits)
                failure.reset();
        } catch (...) {
            // Neither the recall nor the read gave an answer, so the text says the result is
            // unknown instead of repeating the first error.
            failure = S::current().recallCancelUnknown();
        }
    }
    if (!flag.isDisposed())
        updateEvent(CheckoutEvent::normal);
    co_return failure;
}
