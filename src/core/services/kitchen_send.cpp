/*
 * Sends an order's chosen dishes to the kitchen, finds out what became of a send whose result is
 * open, and has the ticket printed. send() looks for the order's pending record first: an arrived
 * one goes to followUp(), an open one to settlePending(), and only without a record does
 * sendPlanned() send anew. rule() ties the steps of a send to that record, writeArrival() marks it
 * arrived and ticketHandled() drops it once both the selection and the ticket are done. A
 * shared_ptr must hold the service, and m_sending lets one send run at a time.
 */
#include "core/services/kitchen_send.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "base/records/record.h"
#include "core/changes/before_send.h"
#include "core/changes/paid_order.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "models/printer_codes.h"

#include <algorithm>
#include <tuple>

namespace {

// Area statuses of a restaurant with a kitchen display.
constexpr qint64 kAreaNoTicket = 0;
constexpr qint64 kAreaBar = 2;
constexpr qint64 kAreaAll = 3;

// Sums unit price times selected quantity over the lines: two dishes at 30000 and one at 15000
// give 75000.
double totalOf(const QList<ProductModel>& products) {
    double total = 0;
    for (const ProductModel& product : products)
        total += product.getUnitPriceNum() * double(product.numberSelecting);
    return total;
}

// Keeps the given order; a line without a printer type matches no type and is left out.
QList<ProductModel> linesOfType(const QList<ProductModel>& products, qint64 type) {
    QList<ProductModel> lines;
    for (const ProductModel& product : products) {
        if (product.printerType == type)
            lines << product;
    }
    return lines;
}

TicketPrintRule kitchenTicketRule() {
    const S& s = S::current();
    return {.kind = TicketKind::kitchen,
            .reportAction = AppLogAction::retryBillProcessOrder,
            .promptTitle = s.attention(),
            .failureText = s.attention_processed_print()};
}

// The ticket of a send with the kitchen display: every line, the lines of one area, or none.
TicketPlan displayPlan(qint64 areaStatus, const QList<ProductModel>& products, const QString& note) {
    TicketPlan plan{.rule = kitchenTicketRule()};
    QList<ProductModel> lines;
    if (areaStatus == kAreaAll) {
        lines = products;
        for (const ProductModel& product : products) {
            // Each type goes in once, in order of first appearance; lines without a type stay on
            // the ticket but name no printer.
            if (product.printerType && !plan.printerTypes.contains(*product.printerType))
                plan.printerTypes << *product.printerType;
        }
    } else if (areaStatus != kAreaNoTicket) {
        // Every status besides none, all and bar is taken as the kitchen's.
        const qint64 type = printerTypeCode(areaStatus == kAreaBar ? PrinterType::bar : PrinterType::kitchen);
        lines = linesOfType(products, type);
        if (!lines.isEmpty())
            plan.printerTypes << type;
    }
    // Has to be read before the next line moves the lines away. An area with no matching lines
    // therefore gets no ticket and no printer type.
    plan.ticket = !lines.isEmpty();
    plan.content = {.products = std::move(lines), .orderNote = note};
    return plan;
}

// One line of a kitchen send as the back end keeps it: the dish, its quantity and its note.
using SentLine = std::tuple<qint64, qint64, QString>;

// The lines of a kitchen send, in one order.
QList<SentLine> sentLines(const QList<ProductModel>& products) {
    // A missing note counts as an empty one. Sorting makes the order of the lines irrelevant to
    // the comparison, while repeated lines still count: the same dish twice does not equal it
    // once.
    QList<SentLine> lines;
    for (const ProductModel& product : products)
        lines.append({product.id, product.numberSelecting, product.noteForProcessOrder.value_or(QString())});
    std::sort(lines.begin(), lines.end());
    return lines;
}

QList<SentLine> historyLines(const OrderHistory& history) {
    QList<SentLine> lines;
    for (const ProductHistory& product : history.products)
        lines.append({product.itemId, product.quantity, product.notes});
    std::sort(lines.begin(), lines.end());
    return lines;
}

const PendingChanges<PendingKitchenSend>& pendingSends() {
    // Built on first use and shared by all calls. The reader turns the subject back into the order
    // id, so sendSubject() must keep writing it as a plain decimal: 42 becomes "42" and reads as
    // 42.
    static const PendingChanges<PendingKitchenSend> sends(settings::pendingKitchenSendKind, [](const QString& subject) {
        return settings::pendingKitchenSendOf(subject.toLongLong());
    });
    return sends;
}

QString sendSubject(qint64 orderId) {
    return QString::number(orderId);
}

} // namespace

// An AppException tells how far the call got: an unknown outcome gives unknown, one not sent gives
// notReceived. Every other failure keeps the starting kind, refused.
KitchenSendOutcome kitchenSendFailure(const std::exception_ptr& failure) {
    using Kind = KitchenSendOutcome::Kind;
    Kind kind = Kind::refused;
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& exception) {
        if (exception.outcome == CallOutcome::unknown)
            kind = Kind::unknown;
        else if (exception.outcome == CallOutcome::notSent)
            kind = Kind::notReceived;
    } catch (...) {
    }
    return {.kind = kind, .text = exceptionText(failure)};
}

KitchenSendOutcome kitchenSendOutcome(const TicketedSendOutcome& sent, QString notPrintedText) {
    using Kind = KitchenSendOutcome::Kind;
    // Tested before the general case, since an unreachable printer is also a notSent and the
    // caller needs to know which one.
    if (sent.notSent && sent.notSent->unreachablePrinter)
        return {.kind = Kind::printerUnreachable, .printer = sent.notSent->unreachablePrinter};
    if (sent.notSent)
        return {.kind = Kind::refused, .text = sent.notSent->text};
    // The dishes went but the ticket did not surely print; the text differs when paper may have
    // come out, since printing again could then give two tickets.
    if (!sent.printed)
        return {.kind = Kind::ticketNotPrinted,
                .text = sent.mayHavePrinted ? S::current().ticket_may_have_printed() : std::move(notPrintedText)};
    return {};
}

KitchenSend::KitchenSend(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine,
                         SentSelectionWriter writeSent, LoginReader login, std::shared_ptr<Clock> clock,
                         SettleWindow window)
    : m_repository(std::move(repository)), m_engine(std::move(engine)), m_writeSent(std::move(writeSent)),
      m_login(std::move(login)), m_clock(std::move(clock)), m_window(window) {}

bool KitchenSend::hasPending(qint64 orderId) {
    return pendingSends().isPending(sendSubject(orderId));
}

bool KitchenSend::awaitsOutcome(qint64 orderId) {
    return pendingSends().awaitsOutcome(sendSubject(orderId));
}

std::optional<PendingKitchenSend> KitchenSend::pendingOf(qint64 orderId) {
    return pendingSends().find(sendSubject(orderId));
}

ChangeFinding KitchenSend::findingOf(qint64 orderId) {
    return lastFindingOf(pendingSends().kind(), sendSubject(orderId));
}

QCoro::Task<AnswerOutcome> KitchenSend::answer(OrderModel order, bool reached, ConfirmAnswer confirm) {
    auto answering = answerChange(rule(order, {}, {}, {}, LocalStorage::chosenScopes()), reached, m_window, m_clock,
                                  std::move(confirm));
    co_return co_await std::move(answering);
}

TicketPlan KitchenSend::planFor(const QList<ProductModel>& products, const QString& note) const {
    const std::optional<LoginResponse> login = m_login();
    // A missing login or restaurant counts as having no kitchen display; then every line goes on
    // the ticket, whatever its area.
    const bool kitchenDisplay = login && login->restaurant && login->restaurant->posStatus;
    return kitchenDisplay ? displayPlan(login->restaurant->areaStatus, products, note)
                          : TicketPlan{.ticket = true,
                                       .printerTypes = distinctPrinterTypes(products),
                                       .rule = kitchenTicketRule(),
                                       .content = {.products = products, .orderNote = note}};
}

QCoro::Task<KitchenSendOutcome> KitchenSend::send(OrderModel order, QString note, QList<ProductModel> products,
                                                  PrintRetryAsk askRetry, std::function<void(KitchenSendStep)> onStep) {
    // The flag covers the whole service, so a send for another order is turned away as well.
    if (m_sending)
        co_return KitchenSendOutcome{.kind = KitchenSendOutcome::Kind::refused,
                                     .text = S::current().sendingDishesToKitchen()};
    // The flow outlives the screen that started it, and the session that holds the service.
    const std::shared_ptr<KitchenSend> self = shared_from_this();
    // The steps below call onStep without testing it, so an empty one becomes a no-op.
    if (!onStep)
        onStep = [](KitchenSendStep) {
        };
    // Every way out from here on has to clear the flag, the early return below included, or all
    // later sends would be refused.
    m_sending = true;
    KitchenSendOutcome outcome;
    try {
        // The send belongs to the server and account chosen now: its record, its arrival and its ticket are theirs.
        const LocalStorage::KeptScopes scopes = LocalStorage::chosenScopes();
        std::optional<Pending<PendingKitchenSend>> pending;
        try {
            pending = pendingSends().findPending(sendSubject(order.id));
        } catch (...) {
            // Neither checked nor sent again: the waiter answers for it.
            logFailure(lcCore, QStringLiteral("The pending kitchen send was not read"), std::current_exception());
            m_sending = false;
            co_return KitchenSendOutcome{.kind = KitchenSendOutcome::Kind::unknown,
                                         .text = S::current().request_still_checking(),
                                         .earlier = true};
        }
        if (pending && pending->arrived) {
            // The dishes have arrived, so only the selection and the ticket are left. The waiter
            // is asked first, as the ticket may have printed before.
            auto following = followUp(pending->change, std::move(order), std::move(askRetry), true, scopes);
            outcome = co_await std::move(following);
        } else if (pending) {
            // A pending send is what is settled and printed, whatever the selection holds now.
            auto settling =
                settlePending(pending->change, std::move(order), std::move(askRetry), std::move(onStep), scopes);
            outcome = co_await std::move(settling);
        } else if (std::optional<QString> refused =
                       paid_order::refusalOf(paid_order::BillOperation::kitchenSend, order.id)) {
            // Asked only when nothing is pending: an earlier send still gets settled after the
            // bill is paid.
            outcome = KitchenSendOutcome{.kind = KitchenSendOutcome::Kind::refused, .text = std::move(*refused)};
        } else {
            // The order is copied rather than moved, since its id is needed after the await.
            auto sending = sendPlanned(planFor(products, note), std::move(askRetry), order, note, products,
                                       std::move(onStep), scopes);
            outcome = co_await std::move(sending);
            // In both cases the dishes have arrived and the print engine has finished with the
            // ticket, so the record has none due any more. Other outcomes leave the record as it
            // is.
            if (outcome.kind == KitchenSendOutcome::Kind::sent ||
                outcome.kind == KitchenSendOutcome::Kind::ticketNotPrinted) {
                // The chosen server or account may have changed during the await; the pin keeps
                // the record's storage on those the send started with.
                const LocalStorage::ScopePin pin(scopes);
                ticketHandled(order.id);
            }
        }
        outcome.earlier = outcome.earlier || pending.has_value();
    } catch (...) {
        // settlePending() and the storage calls report by throwing; here that becomes an outcome,
        // so the caller gets a value and the flag below is still cleared.
        outcome = kitchenSendFailure(std::current_exception());
    }
    m_sending = false;
    co_return outcome;
}

ChangeRule<PendingKitchenSend, ProcessOrderResponse> KitchenSend::rule(OrderModel order, QString note,
                                                                       QList<ProductModel> products,
                                                                       std::function<void(KitchenSendStep)> onStep,
                                                                       LocalStorage::KeptScopes scopes) {
    // Captured by the callbacks, so that the service lives as long as the rule.
    const std::shared_ptr<KitchenSend> self = shared_from_this();
    const double total = totalOf(products);
    return {
        .store = pendingSends(),
        .subject = sendSubject(order.id),
        .intend = [self, order, note, products]() -> QCoro::Task<PendingKitchenSend> {
            // Without the sends from before, a send found later could be an older one: nothing goes.
            auto reading = self->lastKitchenSend(order);
            const qint64 lastBefore = co_await std::move(reading);
            co_return PendingKitchenSend{.orderId = order.id,
                                         .description = note,
                                         .products = products,
                                         .lastSendBefore = lastBefore,
                                         .sentAt = self->m_clock->now()};
        },
        .send =
            [self, order, total](PendingKitchenSend change) {
                return self->m_repository->processOrder(order, change.description, change.products, total);
            },
        .readBack = [self, order](PendingKitchenSend change) { return self->findKitchenSend(order, change); },
        .lateReply = [](const std::exception_ptr& failure) { return lateReplyRecord<ProcessOrderResponse>(failure); },
        .arrived =
            [self](const PendingKitchenSend& change, const std::optional<ProcessOrderResponse>& reply) {
                // Without a reply, or a round number in it, nullopt goes in and writeArrival()
                // keeps the number the record has.
                self->writeArrival(change, reply ? reply->timesOrder : std::nullopt);
            },
        .onChecking =
            [onStep] {
                // Tested here because answer() builds its rule without a callback.
                if (onStep)
                    onStep(KitchenSendStep::checkingWithServer);
            },
        .scopes = std::move(scopes)};
}

QCoro::Task<KitchenSendOutcome> KitchenSend::sendPlanned(TicketPlan plan, PrintRetryAsk askRetry, OrderModel order,
                                                         QString note, QList<ProductModel> products,
                                                         std::function<void(KitchenSendStep)> onStep,
                                                         LocalStorage::KeptScopes scopes) {
    const std::shared_ptr<KitchenSend> self = shared_from_this();
    // A coroutine lambda reads its captures from the closure, so sendLines stays in this frame
    // until the engine's task has finished.
    const TicketedSend sendLines = [self, order, note, products, onStep,
                                    scopes]() -> QCoro::Task<ProcessOrderResponse> {
        ChangeRule<PendingKitchenSend, ProcessOrderResponse> change = self->rule(order, note, products, onStep, scopes);
        // The reading of the history before a new send is bounded by beforeSendLimit, with the
        // text for a send that did not go.
        change.intend = limitedIntention(std::move(change.intend), self->m_window.beforeSendLimit,
                                         S::current().kitchen_send_not_sent());
        auto running = runChange(std::move(change), self->m_window, self->m_clock);
        const ChangeResult<PendingKitchenSend, ProcessOrderResponse> result = co_await std::move(running);
        // Moves the step on from checkingWithServer, which the rule may have reported meanwhile; a
        // refused send reports nothing more.
        if (result.end != ChangeEnd::refused)
            onStep(KitchenSendStep::sending);
        // This task returns a value only for a send that arrived; each other end leaves as an
        // exception.
        if (result.end != ChangeEnd::arrived)
            throwChangeEnd(result.end, result.failure);
        co_return result.reply.value_or(ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = {}});
    };
    auto sending = m_engine->sendWithTicket(std::move(plan), std::move(askRetry), order, sendLines);
    const TicketedSendOutcome sent = co_await std::move(sending);
    KitchenSendOutcome outcome = kitchenSendOutcome(sent, S::current().attention_processed_print());
    // The printers are unknown: nothing went.
    if (sent.notSent && !sent.notSent->unreachablePrinter)
        outcome.text = nothingSentText(S::current().kitchen_send_not_sent(), outcome.text);
    co_return outcome;
}

QCoro::Task<KitchenSendOutcome> KitchenSend::settlePending(PendingKitchenSend sent, OrderModel order,
                                                           PrintRetryAsk askRetry,
                                                           std::function<void(KitchenSendStep)> onStep,
                                                           LocalStorage::KeptScopes scopes) {
    const std::shared_ptr<KitchenSend> self = shared_from_this();
    auto settling = runChange(rule(order, sent.description, sent.products, onStep, scopes), m_window, m_clock);
    const ChangeResult<PendingKitchenSend, ProcessOrderResponse> result = co_await std::move(settling);
    if (result.end != ChangeEnd::arrived)
        throwChangeEnd(result.end, result.failure);
    onStep(KitchenSendStep::sending);
    std::optional<Pending<PendingKitchenSend>> settled;
    {
        // The pin ends with this block, before the next await, so that it does not reach into
        // other work.
        const LocalStorage::ScopePin pin(scopes);
        // Read again, because the arrival has rewritten the record: the copy passed in lacks the
        // round number and the settled flag.
        settled = pendingSends().findPending(sendSubject(order.id));
    }
    if (!settled || !settled->arrived)
        co_return KitchenSendOutcome{.earlier = true};
    // The ticket prints without a question, as the arrival has only now been established.
    auto following = self->followUp(settled->change, std::move(order), std::move(askRetry), false, scopes);
    co_return co_await std::move(following);
}

QCoro::Task<KitchenSendOutcome> KitchenSend::followUp(PendingKitchenSend sent, OrderModel order, PrintRetryAsk askRetry,
                                                      bool ask, LocalStorage::KeptScopes scopes) {
    const std::shared_ptr<KitchenSend> self = shared_from_this();
    // An earlier writeArrival() could not delete the selection; this is the next try. The local
    // copy stays unchanged, and ticketHandled() reads the stored record again.
    if (!sent.selectionSettled) {
        const LocalStorage::ScopePin pin(scopes);
        writeArrival(sent, sent.timesOrder);
    }
    // Made from the recorded lines but with the login of now, so a changed area status decides
    // what prints.
    TicketPlan plan = planFor(sent.products, sent.description);
    KitchenSendOutcome outcome{.earlier = true};
    if (plan.ticket && !sent.ticketHandled) {
        const S& s = S::current();
        bool print = true;
        if (ask) {
            auto asking = askRetry(PrintRetryPrompt{.title = s.attention(),
                                                    .message = s.ticket_due_question(),
                                                    .actionTitle = s.try_printing_again(),
                                                    .printedTitle = s.ticket_it_printed()});
            // Any answer but printAgain skips the printing, and the ticket counts as handled
            // below.
            print = co_await std::move(asking) == PrintRetryAnswer::printAgain;
        }
        if (print) {
            const std::optional<qint64> number = sent.timesOrder;
            // Sends nothing: the engine gets a ready reply with the recorded round number, so that
            // only the printing is done.
            const TicketedSend arrived = [number]() -> QCoro::Task<ProcessOrderResponse> {
                co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = number};
            };
            auto printing = self->m_engine->sendWithTicket(std::move(plan), std::move(askRetry), order, arrived);
            const TicketedSendOutcome printed = co_await std::move(printing);
            outcome = kitchenSendOutcome(printed, s.attention_processed_print());
            outcome.earlier = true;
            // A printer that did not answer leaves the ticket due.
            if (printed.notSent)
                co_return outcome;
        }
    }
    const LocalStorage::ScopePin pin(scopes);
    self->ticketHandled(sent.orderId);
    co_return outcome;
}

void KitchenSend::writeArrival(PendingKitchenSend sent, std::optional<qint64> timesOrder) {
    const QString subject = sendSubject(sent.orderId);
    // A known round number is not overwritten by a reply without one.
    if (timesOrder)
        sent.timesOrder = timesOrder;
    PendingKitchenSend settled = sent;
    settled.selectionSettled = true;
    try {
        // Hands the record over together with the deletion of the sent lines, so that one call
        // covers both.
        m_writeSent(sent.orderId, sent.products, {pendingSends().write(subject, settled, true)});
        return;
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The sent selection was not deleted"), std::current_exception());
    }
    // The selection stays for the next press to clean up; the record says that the send arrived, so that it is
    // neither sent nor printed again.
    sent.selectionSettled = false;
    writePendingRecords({pendingSends().write(subject, sent, true)});
}

// The caller has to pin the scopes of the send first, as send() and followUp() do.
void KitchenSend::ticketHandled(qint64 orderId) {
    const QString subject = sendSubject(orderId);
    try {
        const std::optional<Pending<PendingKitchenSend>> pending = pendingSends().findPending(subject);
        // An open send must keep its record, which is what settlePending() checks against.
        if (!pending || !pending->arrived)
            return;
        if (pending->change.selectionSettled) {
            pendingSends().forget(subject);
            return;
        }
        // The selection is still to be cleared, so the record stays with ticketHandled set. The
        // next press then runs followUp(), which skips the ticket, writes the arrival again and,
        // if that deletes the selection, comes back here to forget the record.
        PendingKitchenSend handled = pending->change;
        handled.ticketHandled = true;
        writePendingRecords({pendingSends().write(subject, handled, true)});
    } catch (...) {
        // The record stays: the next press asks whether the ticket printed rather than printing it again.
        logFailure(lcCore, QStringLiteral("The handled ticket was not written"), std::current_exception());
    }
}

QCoro::Task<qint64> KitchenSend::lastKitchenSend(OrderModel order) {
    auto reading = m_repository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    // Rounds 1, 3 and 2 give 3; an empty history gives 0, so that any later round from 1 up counts
    // as new.
    qint64 last = 0;
    for (const OrderHistory& history : reply.dataCheckout().orderHistory)
        last = std::max(last, history.timesOrder);
    co_return last;
}

QCoro::Task<Evidence<ProcessOrderResponse>> KitchenSend::findKitchenSend(OrderModel order, PendingKitchenSend pending) {
    auto reading = m_repository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    const auto wanted = sentLines(pending.products);
    QList<qint64> found;
    for (const OrderHistory& history : reply.dataCheckout().orderHistory) {
        // All three must hold. With lastSendBefore 4, round 3 is passed over even if its lines
        // match, while round 5 counts when note and lines are the same.
        if (history.timesOrder > pending.lastSendBefore && history.notes == pending.description &&
            historyLines(history) == wanted)
            found << history.timesOrder;
    }
    const S& s = S::current();
    if (found.isEmpty())
        co_return Evidence<ProcessOrderResponse>{
            .verdict = Reconciled::notArrived, .finding = s.finding_send_none(QString::number(pending.lastSendBefore))};
    // Two sends that carry the same lines could each be ours: neither is taken.
    if (found.size() > 1) {
        QStringList rounds;
        for (qint64 round : found)
            rounds << QString::number(round);
        co_return Evidence<ProcessOrderResponse>{.verdict = Reconciled::stillUnknown,
                                                 .finding = s.finding_send_many(rounds.join(QStringLiteral(", ")))};
    }
    co_return Evidence<ProcessOrderResponse>{
        .verdict = Reconciled::arrived,
        .found = ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = found.constFirst()},
        .finding = s.finding_send_one(QString::number(found.constFirst()))};
}

// The parts are read, not watched, so a running service is not rebuilt when one of them changes;
// the settle window is left to the constructor's default.
const Provider<std::shared_ptr<KitchenSend>> kitchenSendProvider{
    QStringLiteral("kitchenSendProvider"), [](Ref& ref) {
        return std::make_shared<KitchenSend>(ref.read(orderRepositoryProvider), ref.read(printRetryEngineProvider),
                                             LocalStorage::settleSentSelection, LocalStorage::getDataLogin,
                                             ref.read(clockProvider));
    }};
