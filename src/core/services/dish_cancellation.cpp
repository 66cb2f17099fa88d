#include "core/services/dish_cancellation.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"
#include "core/storages/pending_changes.h"
#include "models/pending_dish_cancellation.h"
#include "models/printer_codes.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace {

TicketPrintRule cancellationTicketRule() {
    return TicketPrintRule{.kind = TicketKind::cancellation,
                           .reportAction = AppLogAction::retryBillCancelDish,
                           .promptTitle = std::nullopt,
                           .failureText = S::current().attention_canceled_print()};
}

const PendingChanges<PendingDishCancellation>& pendingCancellations() {
    static const PendingChanges<PendingDishCancellation> cancellations(QStringLiteral("dish cancellation"));
    return cancellations;
}

QString cancellationSubject(qint64 orderId) {
    return QString::number(orderId);
}

// Forgets a cancellation that was answered; the record staying only makes the next press read it back.
void forgetAnswered(qint64 orderId, QSet<qint64>& answered) {
    try {
        pendingCancellations().forget(cancellationSubject(orderId));
        answered.remove(orderId);
    } catch (...) {
        answered.insert(orderId);
        logFailure(lcCore, QStringLiteral("The settled dish cancellation was not forgotten"), std::current_exception());
    }
}

// Per dish, the units the lines ask to cancel.
QHash<qint64, qint64> askedUnits(const QList<ProductCheckoutModel>& lines) {
    QHash<qint64, qint64> units;
    for (const ProductCheckoutModel& line : lines) {
        if (line.quantityCancel != 0)
            units[line.id] += std::abs(line.quantityCancel);
    }
    return units;
}

// Per dish, the units cancelled for the pending cancellation's reason since its baseline: in the rounds after its
// last round whose notes are the reason, and in the cancel requests not there before whose note is the reason.
QHash<qint64, qint64> cancelledSince(const ProductCheckoutResponseData& data, const PendingDishCancellation& pending) {
    QHash<qint64, qint64> units;
    for (const OrderHistory& round : data.orderHistory) {
        if (round.timesOrder <= pending.lastRoundBefore || round.notes != pending.reason)
            continue;
        for (const ProductHistory& line : round.products) {
            if (line.cancel || line.quantity < 0)
                units[line.itemId] += std::abs(line.quantityCancel != 0 ? line.quantityCancel : line.quantity);
        }
    }
    for (const ProductCancelModel& waiting : data.itemCancels) {
        if (!pending.requestsBefore.contains(waiting.id) && waiting.note == pending.reason)
            units[waiting.menuItemId] += std::abs(waiting.quantity);
    }
    return units;
}

qint64 lastRound(const ProductCheckoutResponseData& data) {
    qint64 last = 0;
    for (const OrderHistory& round : data.orderHistory)
        last = std::max(last, round.timesOrder);
    return last;
}

QList<qint64> requestIds(const ProductCheckoutResponseData& data) {
    QList<qint64> ids;
    for (const ProductCancelModel& waiting : data.itemCancels)
        ids << waiting.id;
    return ids;
}

// Arrived when exactly the asked units were cancelled for the reason since the baseline; absent when none were.
QCoro::Task<Reconciled> findCancellation(std::shared_ptr<OrderRepository> repository, OrderModel order,
                                         PendingDishCancellation pending) {
    auto reading = repository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    const QHash<qint64, qint64> since = cancelledSince(reply.dataCheckout(), pending);
    if (since.isEmpty())
        co_return Reconciled::notArrived;
    // More units than asked mean another cancellation for the same reason came too: neither is taken as this one.
    co_return since == askedUnits(pending.lines) ? Reconciled::arrived : Reconciled::stillUnknown;
}

// What one cancellation reads and writes.
struct CancelContext {
    std::shared_ptr<OrderRepository> repository;
    std::shared_ptr<Clock> clock;
    SettleWindow window;
    std::shared_ptr<QSet<qint64>> answered;
};

// Reads the pending cancellation back within the window; settles it as arrived or absent, or fails with the text
// of a cancellation still unknown (beside the back end's message of the failure, if any).
QCoro::Task<ProcessOrderResponse> settleCancellation(CancelContext context, OrderModel order,
                                                     PendingDishCancellation pending,
                                                     std::function<void(KitchenSendStep)> onStep,
                                                     std::exception_ptr failure) {
    onStep(KitchenSendStep::checkingWithServer);
    const std::shared_ptr<OrderRepository> repository = context.repository;
    auto settling =
        readBackWithin([repository, order, pending] { return findCancellation(repository, order, pending); },
                       context.window, context.clock, pending.sentAt, failure);
    const Reconciled reconciled = co_await std::move(settling);
    onStep(KitchenSendStep::sending);
    if (reconciled == Reconciled::arrived) {
        forgetAnswered(order.id, *context.answered);
        co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = std::nullopt};
    }
    if (reconciled == Reconciled::notArrived)
        pendingCancellations().forget(cancellationSubject(order.id));
    throwUntold(reconciled, withBackEndMessage(settledText(reconciled), failure));
}

// Sends the cancellation once, recorded as pending first; when the outcome is unknown, or when one is pending
// already, it is read back instead. Fails with the text to show unless it is known to have arrived.
QCoro::Task<ProcessOrderResponse> cancelOnce(CancelContext context, QString reason, OrderModel order,
                                             QList<ProductCheckoutModel> lines,
                                             std::function<void(KitchenSendStep)> onStep) {
    const QString subject = cancellationSubject(order.id);
    if (const std::optional<PendingDishCancellation> pending = pendingCancellations().find(subject)) {
        auto settling = settleCancellation(context, order, *pending, onStep, nullptr);
        co_return co_await std::move(settling);
    }
    // Without the rounds and requests from before, a cancellation found later could be an older one: nothing goes.
    auto reading = context.repository->getProductCheckout(order);
    const ProductCheckoutResponseData before = (co_await std::move(reading)).dataCheckout();
    const PendingDishCancellation pending{.orderId = order.id,
                                          .reason = reason,
                                          .lines = lines,
                                          .lastRoundBefore = lastRound(before),
                                          .requestsBefore = requestIds(before),
                                          .sentAt = context.clock->now()};
    pendingCancellations().record(subject, pending);
    std::exception_ptr failure;
    try {
        auto sending = context.repository->cancelDishInOrder(reason, order, lines, 0.0);
        const ProcessOrderResponse sent = co_await std::move(sending);
        forgetAnswered(order.id, *context.answered);
        co_return sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure)) {
        pendingCancellations().forget(subject);
        std::rethrow_exception(failure);
    }
    auto settling = settleCancellation(context, order, pending, onStep, failure);
    co_return co_await std::move(settling);
}

} // namespace

DishCancellation::DishCancellation(std::shared_ptr<OrderRepository> repository,
                                   std::shared_ptr<PrintRetryEngine> engine, std::shared_ptr<Clock> clock,
                                   SettleWindow window)
    : m_repository(std::move(repository)), m_engine(std::move(engine)), m_clock(std::move(clock)), m_window(window) {}

bool DishCancellation::hasPending(qint64 orderId) {
    return pendingCancellations().isPending(cancellationSubject(orderId));
}

QCoro::Task<KitchenSendOutcome> DishCancellation::cancel(OrderModel order, QString reason,
                                                         QList<ProductCheckoutModel> lines, bool kitchenDisplay,
                                                         PrintRetryAsk askRetry,
                                                         std::function<void(KitchenSendStep)> onStep) {
    // The call keeps what it uses: the page may close while the waiter is asked to try again.
    const CancelContext context{
        .repository = m_repository, .clock = m_clock, .window = m_window, .answered = m_answered};
    const std::shared_ptr<PrintRetryEngine> engine = m_engine;
    if (!onStep)
        onStep = [](KitchenSendStep) {
        };
    try {
        // A pending cancellation is what is settled and printed, whatever is marked now.
        const std::optional<PendingDishCancellation> pending =
            pendingCancellations().find(cancellationSubject(order.id));
        if (pending) {
            lines = pending->lines;
            reason = pending->reason;
        }
        QList<ProductCheckoutModel> toPrint = lines;
        if (kitchenDisplay)
            toPrint.removeIf(waitsForKitchenDisplay);
        TicketPlan plan{.ticket = !kitchenDisplay || !toPrint.isEmpty(),
                        .printerTypes = distinctPrinterTypes(toPrint),
                        .rule = cancellationTicketRule(),
                        .content = {.productCheckout = toPrint, .contentCancelOrder = reason}};
        // Its ticket went after its reply; only the clean-up is left to do.
        if (pending && m_answered->contains(order.id))
            plan = TicketPlan{.ticket = false, .rule = cancellationTicketRule()};
        const TicketedSend send = [context, reason, order, lines, onStep] {
            return cancelOnce(context, reason, order, lines, onStep);
        };
        auto sending = engine->sendWithTicket(std::move(plan), std::move(askRetry), order, send);
        const TicketedSendOutcome sent = co_await std::move(sending);
        co_return kitchenSendOutcome(sent, S::current().attention_canceled_print());
    } catch (...) {
        co_return kitchenSendFailure(std::current_exception());
    }
}

const Provider<std::shared_ptr<DishCancellation>> dishCancellationProvider{
    QStringLiteral("dishCancellationProvider"), [](Ref& ref) {
        return std::make_shared<DishCancellation>(ref.read(orderRepositoryProvider), ref.read(printRetryEngineProvider),
                                                  ref.read(clockProvider));
    }};
