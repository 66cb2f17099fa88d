#include "core/services/dish_cancellation.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/before_send.h"
#include "core/changes/change_engine.h"
#include "core/changes/paid_order.h"
#include "core/network/app_exception.h"
#include "core/storages/settings.h"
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
    static const PendingChanges<PendingDishCancellation> cancellations(settings::pendingDishCancellationKind);
    return cancellations;
}

QString cancellationSubject(qint64 orderId) {
    return QString::number(orderId);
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

// Per dish asked for: arrived when each had exactly its units cancelled for the reason since the baseline, absent
// when none had any; anything else (another device cancelled some of the same dishes for the same reason) cannot
// be told ours. Cancellations of other dishes say nothing of this one.
QCoro::Task<Evidence<ProcessOrderResponse>> findCancellation(std::shared_ptr<OrderRepository> repository,
                                                             OrderModel order, PendingDishCancellation pending) {
    auto reading = repository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    const QHash<qint64, qint64> since = cancelledSince(reply.dataCheckout(), pending);
    const QHash<qint64, qint64> asked = askedUnits(pending.lines);
    bool none = true;
    bool exact = true;
    for (auto dish = asked.cbegin(); dish != asked.cend(); ++dish) {
        const qint64 cancelled = since.value(dish.key());
        none = none && cancelled == 0;
        exact = exact && cancelled == dish.value();
    }
    const S& s = S::current();
    if (none)
        co_return Evidence<ProcessOrderResponse>{.verdict = Reconciled::notArrived, .finding = s.finding_cancel_none()};
    if (!exact)
        co_return Evidence<ProcessOrderResponse>{.verdict = Reconciled::stillUnknown,
                                                 .finding = s.finding_cancel_other()};
    co_return Evidence<ProcessOrderResponse>{.verdict = Reconciled::arrived,
                                             .found =
                                                 ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = {}},
                                             .finding = s.finding_cancel_exact()};
}

// The change engine's rule for this cancellation of the order: once it arrived, its record stays while its ticket
// is due, and one that the order's frozen bill let through counts its units with the payment kept.
ChangeRule<PendingDishCancellation, ProcessOrderResponse>
cancellationRule(std::shared_ptr<OrderRepository> repository, std::shared_ptr<Clock> clock, OrderModel order,
                 QString reason, QList<ProductCheckoutModel> lines, std::function<void(KitchenSendStep)> onStep,
                 LocalStorage::KeptScopes scopes, bool letThrough = false) {
    const QString subject = cancellationSubject(order.id);
    return {.store = pendingCancellations(),
            .subject = subject,
            .intend = [repository, clock, order, reason, lines, letThrough]() -> QCoro::Task<PendingDishCancellation> {
                // Without the rounds and requests from before, a cancellation found later could be an older one:
                // nothing goes.
                auto reading = repository->getProductCheckout(order);
                const ProductCheckoutResponseData before = (co_await std::move(reading)).dataCheckout();
                co_return PendingDishCancellation{.orderId = order.id,
                                                  .reason = reason,
                                                  .lines = lines,
                                                  .lastRoundBefore = lastRound(before),
                                                  .requestsBefore = requestIds(before),
                                                  .sentAt = clock->now(),
                                                  .letThrough = letThrough};
            },
            .send =
                [repository, order](PendingDishCancellation change) {
                    return repository->cancelDishInOrder(change.reason, order, change.lines, 0.0);
                },
            .readBack = [repository,
                         order](PendingDishCancellation change) { return findCancellation(repository, order, change); },
            .lateReply = {},
            .arrived =
                [subject](const PendingDishCancellation& change, const std::optional<ProcessOrderResponse>&) {
                    QList<PendingWrite> writes{pendingCancellations().write(subject, change, true)};
                    if (change.letThrough)
                        writes += paid_order::cancelledThroughWrites(change.orderId, change.lines);
                    writePendingRecords(writes);
                },
            .onChecking =
                [onStep] {
                    if (onStep)
                        onStep(KitchenSendStep::checkingWithServer);
                },
            .scopes = std::move(scopes)};
}

// The ticket of the lines: with a kitchen display, only the lines that do not wait for it.
TicketPlan cancellationPlan(const QList<ProductCheckoutModel>& lines, const QString& reason, bool kitchenDisplay) {
    QList<ProductCheckoutModel> toPrint = lines;
    if (kitchenDisplay)
        toPrint.removeIf(DishCancellation::waitsForKitchenDisplay);
    return TicketPlan{.ticket = !kitchenDisplay || !toPrint.isEmpty(),
                      .printerTypes = distinctPrinterTypes(toPrint),
                      .rule = cancellationTicketRule(),
                      .content = {.productCheckout = toPrint, .contentCancelOrder = reason}};
}

} // namespace

DishCancellation::DishCancellation(std::shared_ptr<OrderRepository> repository,
                                   std::shared_ptr<PrintRetryEngine> engine, std::shared_ptr<Clock> clock,
                                   SettleWindow window)
    : m_repository(std::move(repository)), m_engine(std::move(engine)), m_clock(std::move(clock)), m_window(window) {}

bool DishCancellation::hasPending(qint64 orderId) {
    return pendingCancellations().isPending(cancellationSubject(orderId));
}

bool DishCancellation::awaitsOutcome(qint64 orderId) {
    return pendingCancellations().awaitsOutcome(cancellationSubject(orderId));
}

std::optional<PendingDishCancellation> DishCancellation::pendingOf(qint64 orderId) {
    return pendingCancellations().find(cancellationSubject(orderId));
}

ChangeFinding DishCancellation::findingOf(qint64 orderId) {
    return lastFindingOf(pendingCancellations().kind(), cancellationSubject(orderId));
}

QCoro::Task<AnswerOutcome> DishCancellation::answer(OrderModel order, bool cancelled, ConfirmAnswer confirm) {
    // Cancelled, its ticket is due and asked about at the next press.
    auto answering = answerChange(
        cancellationRule(m_repository, m_clock, std::move(order), {}, {}, {}, LocalStorage::chosenScopes()), cancelled,
        m_window, m_clock, std::move(confirm));
    co_return co_await std::move(answering);
}

QCoro::Task<DishCancellationOutcome>
DishCancellation::cancel(OrderModel order, QString reason, QList<ProductCheckoutModel> lines, bool kitchenDisplay,
                         PrintRetryAsk askRetry, std::function<void(KitchenSendStep)> onStep,
                         QList<ProductCheckoutModel> readBack, QList<OrderHistory> readBackRounds) {
    // The call keeps what it uses: the page may close while the waiter is asked to try again.
    const std::shared_ptr<OrderRepository> repository = m_repository;
    const std::shared_ptr<PrintRetryEngine> engine = m_engine;
    const std::shared_ptr<Clock> clock = m_clock;
    const SettleWindow window = m_window;
    const QString subject = cancellationSubject(order.id);
    if (!onStep)
        onStep = [](KitchenSendStep) {
        };
    DishCancellationOutcome outcome;
    bool earlier = false;
    try {
        // The cancellation belongs to the server and account chosen now: its record and its arrival are theirs.
        const LocalStorage::KeptScopes scopes = LocalStorage::chosenScopes();
        std::optional<Pending<PendingDishCancellation>> pending;
        try {
            pending = pendingCancellations().findPending(subject);
        } catch (...) {
            // Neither checked nor sent again: the waiter answers for it.
            logFailure(lcCore, QStringLiteral("The pending dish cancellation was not read"), std::current_exception());
            outcome.kind = KitchenSendOutcome::Kind::unknown;
            outcome.text = S::current().request_still_checking();
            outcome.earlier = true;
            co_return outcome;
        }
        bool letThrough = false;
        if (!pending) {
            letThrough = paid_order::letsCancellationThrough(order.id, readBack, lines, readBackRounds);
            std::optional<QString> refused =
                letThrough ? std::nullopt : paid_order::refusalOf(paid_order::BillOperation::dishesCancelled, order.id);
            if (refused) {
                outcome.kind = KitchenSendOutcome::Kind::declined;
                outcome.text = std::move(*refused);
                outcome.lines = lines;
                co_return outcome;
            }
        }
        // A pending cancellation is what is settled and printed, whatever is marked now.
        earlier = pending.has_value();
        if (pending) {
            lines = pending->change.lines;
            reason = pending->change.reason;
        }
        TicketPlan plan = cancellationPlan(lines, reason, kitchenDisplay);
        const TicketedSend alreadyArrived = []() -> QCoro::Task<ProcessOrderResponse> {
            co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = std::nullopt};
        };
        TicketedSend send;
        if (pending && !pending->arrived) {
            // Read back before any printer is looked up: checking asks the back end only. Its ticket follows.
            auto settling =
                runChange(cancellationRule(repository, clock, order, reason, lines, onStep, scopes), window, clock);
            const ChangeResult<PendingDishCancellation, ProcessOrderResponse> result = co_await std::move(settling);
            if (result.end != ChangeEnd::arrived)
                throwChangeEnd(result.end, result.failure);
            onStep(KitchenSendStep::sending);
            send = alreadyArrived;
        } else if (pending) {
            // Only its ticket is left: the waiter says whether it printed.
            const S& s = S::current();
            PrintRetryAnswer answer = PrintRetryAnswer::printed;
            if (plan.ticket) {
                auto asking = askRetry(PrintRetryPrompt{.title = std::nullopt,
                                                        .message = s.ticket_due_question(),
                                                        .actionTitle = s.try_printing_again(),
                                                        .printedTitle = s.ticket_it_printed()});
                answer = co_await std::move(asking);
            }
            if (answer == PrintRetryAnswer::printed)
                plan = TicketPlan{.ticket = false, .rule = cancellationTicketRule()};
            send = alreadyArrived;
        } else {
            send = [repository, clock, window, order, reason, lines, onStep, scopes,
                    letThrough]() -> QCoro::Task<ProcessOrderResponse> {
                ChangeRule<PendingDishCancellation, ProcessOrderResponse> change =
                    cancellationRule(repository, clock, order, reason, lines, onStep, scopes, letThrough);
                change.intend = limitedIntention(std::move(change.intend), window.beforeSendLimit,
                                                 S::current().dish_cancellation_not_sent());
                auto running = runChange(std::move(change), window, clock);
                const ChangeResult<PendingDishCancellation, ProcessOrderResponse> result = co_await std::move(running);
                if (result.end != ChangeEnd::refused)
                    onStep(KitchenSendStep::sending);
                if (result.end != ChangeEnd::arrived)
                    throwChangeEnd(result.end, result.failure);
                co_return result.reply.value_or(ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = {}});
            };
        }
        auto sending = engine->sendWithTicket(std::move(plan), std::move(askRetry), order, send);
        const TicketedSendOutcome sent = co_await std::move(sending);
        static_cast<KitchenSendOutcome&>(outcome) = kitchenSendOutcome(sent, S::current().attention_canceled_print());
        // A new cancellation whose printers are unknown: nothing went.
        if (!pending && sent.notSent && !sent.notSent->unreachablePrinter)
            outcome.text = nothingSentText(S::current().dish_cancellation_not_sent(), outcome.text);
        // The ticket was handled (printed, given up or answered): nothing of the cancellation is left to do.
        if (outcome.kind == KitchenSendOutcome::Kind::sent ||
            outcome.kind == KitchenSendOutcome::Kind::ticketNotPrinted) {
            const LocalStorage::ScopePin pin(scopes);
            pendingCancellations().forgetSettled(subject);
        }
    } catch (...) {
        static_cast<KitchenSendOutcome&>(outcome) = kitchenSendFailure(std::current_exception());
    }
    outcome.lines = lines;
    outcome.earlier = outcome.earlier || earlier;
    co_return outcome;
}

QCoro::Task<void> DishCancellation::recall(qint64 orderId, qint64 cancelId) {
    paid_order::refuseIfFrozen(paid_order::BillOperation::cancelRecalled, orderId);
    const std::shared_ptr<OrderRepository> repository = m_repository;
    auto recalling = repository->confirmRecallCancel(cancelId);
    co_await std::move(recalling);
}

const Provider<std::shared_ptr<DishCancellation>> dishCancellationProvider{
    QStringLiteral("dishCancellationProvider"), [](Ref& ref) {
        return std::make_shared<DishCancellation>(ref.read(orderRepositoryProvider), ref.read(printRetryEngineProvider),
                                                  ref.read(clockProvider));
    }};
