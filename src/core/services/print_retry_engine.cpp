/*
 * Wraps a send with the printing of its ticket and asks the waiter between failed attempts.
 * sendWithTicket() is the outer flow: it checks the printers, runs the send once, then hands the
 * ticket to printTicket(), which alternates between the repository's print request and the
 * question built by promptFor(). A stop before the send comes back in notSent, while an exception
 * of the send itself goes on to the caller.
 */
#include "core/services/print_retry_engine.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "core/network/within_limit.h"
#include "core/services/telegram_noti_service.h"

PrintRetryEngine::PrintRetryEngine(std::shared_ptr<OrderRepository> repository, Reporter report,
                                   std::chrono::milliseconds checkLimit)
    : m_repository(std::move(repository)), m_report(std::move(report)), m_checkLimit(checkLimit) {}

QCoro::Task<IpPrinterResult> PrintRetryEngine::checkPrinters(OrderModel order, QList<qint64> printerTypes) {
    const std::shared_ptr<OrderRepository> repository = m_repository;
    const std::function<QCoro::Task<IpPrinterResult>()> check = [repository, order, printerTypes] {
        return repository->getPrinterBill(order, printerTypes);
    };
    try {
        auto checking = withinLimit(check, m_checkLimit);
        co_return co_await std::move(checking);
    } catch (...) {
        // Whatever is thrown above, also when the limit passes, becomes a text in error, and
        // sendWithTicket() then stops before the send.
        co_return IpPrinterResult{.error = S::current().printer_check_failed(exceptionText(std::current_exception()))};
    }
}

PrintRetryPrompt PrintRetryEngine::promptFor(const TicketPrintRule& rule, const QString& failure, bool mayHavePrinted) {
    const S& s = S::current();
    // An unknown outcome replaces the rule's first line and is the only case that fills
    // printedTitle; after a plain failure the question offers no such answer.
    const QString lead = mayHavePrinted ? s.ticket_may_have_printed() : rule.failureText;
    return {.title = rule.promptTitle,
            .message = lead + QLatin1Char('\n') + s.ex_problem() + QStringLiteral(": ") + failure,
            .actionTitle = s.try_printing_again(),
            .printedTitle = mayHavePrinted ? std::optional(s.ticket_it_printed()) : std::nullopt};
}

QCoro::Task<TicketPrintOutcome> PrintRetryEngine::printTicket(TicketPrintRule rule, PrintRetryAsk ask,
                                                              QList<IpOrderModel> printers, OrderModel order,
                                                              std::optional<qint64> timesOrder,
                                                              PrintBillContent content) {
    // The engine may be released by its owner while a question is open; the call keeps what it uses.
    const std::shared_ptr<OrderRepository> repository = m_repository;
    const Reporter report = m_report;
    TicketPrintOutcome outcome;
    while (true) {
        ++outcome.attempts;
        auto printing = repository->processOrderPrintBill(printers, order, rule.kind, timesOrder, content);
        const PrintBillResult result = co_await std::move(printing);
        outcome.printed = result.result;
        // A failure without a text is kept as an empty string, not as none, because the question
        // below dereferences lastError after a failed attempt.
        outcome.lastError = result.result ? std::nullopt : std::optional(result.error.value_or(QString()));
        outcome.mayHavePrinted = result.mayHavePrinted;
        // Tested before asking, so four failed attempts lead to three questions and the fourth
        // failure ends the loop.
        if (outcome.printed || outcome.attempts == kMaxAttempts)
            break;
        ++outcome.prompts;
        auto asking = ask(promptFor(rule, *outcome.lastError, outcome.mayHavePrinted));
        if (co_await std::move(asking) == PrintRetryAnswer::printed) {
            // The waiter's word counts as printed for the caller and the report, while lastError
            // and mayHavePrinted still tell of the last attempt.
            outcome.printed = true;
            outcome.answeredPrinted = true;
            break;
        }
    }
    // A ticket that prints at the first attempt reports nothing. Two failures followed by a
    // success report 2 and true.
    if (outcome.prompts > 0) {
        report(
            ErrorLogModel{.action = rule.reportAction,
                          .errorMessage = QStringLiteral("Lần thứ %1 - %2")
                                              .arg(outcome.prompts)
                                              .arg(outcome.printed ? QStringLiteral("true") : QStringLiteral("false")),
                          .order = order});
    }
    co_return outcome;
}

QCoro::Task<TicketedSendOutcome> PrintRetryEngine::sendWithTicket(TicketPlan plan, PrintRetryAsk ask, OrderModel order,
                                                                  TicketedSend send) {
    TicketedSendOutcome outcome;
    QList<IpOrderModel> printers;
    if (plan.ticket) {
        auto checking = checkPrinters(order, plan.printerTypes);
        const IpPrinterResult check = co_await std::move(checking);
        // An unreachable printer is looked at before the error text, so a check that holds both
        // names the printer.
        if (check.unreachable) {
            outcome.notSent = OperationFailure{.unreachablePrinter = check.unreachable};
            co_return outcome;
        }
        if (check.error) {
            outcome.notSent = OperationFailure{.text = *check.error};
            co_return outcome;
        }
        printers = check.printers;
    }
    // The reply supplies timesOrder for the ticket, so the ticket can only follow the send; an
    // exception here leaves before anything prints.
    auto sending = send();
    const ProcessOrderResponse sent = co_await std::move(sending);
    if (plan.ticket) {
        auto printing = printTicket(std::move(plan.rule), std::move(ask), std::move(printers), std::move(order),
                                    sent.timesOrder, std::move(plan.content));
        const TicketPrintOutcome printed = co_await std::move(printing);
        outcome.printed = printed.printed;
        outcome.mayHavePrinted = printed.mayHavePrinted;
    }
    co_return outcome;
}

const Provider<std::shared_ptr<PrintRetryEngine>> printRetryEngineProvider{
    QStringLiteral("printRetryEngineProvider"), [](Ref& ref) {
        return std::make_shared<PrintRetryEngine>(
            ref.read(orderRepositoryProvider), TelegramNotiService::reportsTo(ref.read(telegramNotiServiceProvider)));
    }};
