#pragma once

#include "base/config/enums.h"
#include "base/state/provider.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/order_repository.h"
#include "core/printing/operation_failure.h"
#include "models/error_log_model.h"
#include "models/printer_codes.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What sets one kind of ticket apart: the kitchen ticket of a send or the ticket of a cancellation.
struct TicketPrintRule {
    TicketKind kind = TicketKind::kitchen;
    // The action of the one report sent after the waiter was asked to try again.
    AppLogAction reportAction = AppLogAction::retryBillProcessOrder;
    // The title of the "try printing again" dialog; none leaves the dialog's own.
    std::optional<QString> promptTitle;
    // The first line of that dialog, also the caller's text when the ticket is never printed.
    QString failureText;
};

// One "try printing again" question: a dialog with the title, the message and the action, which nothing else
// closes; with `printedTitle`, a ticket that may have printed also offers the waiter's word that it did.
struct PrintRetryPrompt {
    std::optional<QString> title;
    QString message;
    QString actionTitle;
    std::optional<QString> printedTitle;

    bool operator==(const PrintRetryPrompt&) const = default;
};

// What the waiter answered to a "try printing again" question.
enum class PrintRetryAnswer { printAgain, printed };

// Shows the question and completes with the waiter's answer.
using PrintRetryAsk = std::function<QCoro::Task<PrintRetryAnswer>(PrintRetryPrompt prompt)>;

// How a ticket request ended.
struct TicketPrintOutcome {
    bool printed = false;
    int attempts = 0;
    // How many times the waiter was asked to try again.
    int prompts = 0;
    // The failure text of the last attempt; none when it printed.
    std::optional<QString> lastError;
    // Whether the last attempt may have printed after all (its outcome is unknown).
    bool mayHavePrinted = false;
    // The waiter said that it printed.
    bool answeredPrinted = false;

    bool operator==(const TicketPrintOutcome&) const = default;
};

// The ticket that goes with a send: none, or the printers that must answer first, its rule and its content.
struct TicketPlan {
    bool ticket = true;
    QList<qint64> printerTypes;
    TicketPrintRule rule;
    PrintBillContent content;
};

// How a send with its ticket ended.
struct TicketedSendOutcome {
    // Why nothing was sent: a printer of the ticket did not answer, or the text why the printers are unknown.
    std::optional<OperationFailure> notSent;
    // Whether the ticket printed; true when there was none.
    bool printed = true;
    // Whether the last attempt that failed may have printed after all.
    bool mayHavePrinted = false;
};

// The one request of a send (kitchen send or dish cancellation), made once per intention.
using TicketedSend = std::function<QCoro::Task<ProcessOrderResponse>()>;

// The printer check before anything goes to the kitchen, and the ticket request with its bounded retries.
// Shared by the kitchen send and the dish cancellation; each gives its own rule and question.
class PrintRetryEngine {
public:
    static constexpr int kMaxAttempts = 4;

    using Reporter = std::function<void(ErrorLogModel record)>;

    // The printers' check ends within `checkLimit`.
    PrintRetryEngine(std::shared_ptr<OrderRepository> repository, Reporter report,
                     std::chrono::milliseconds checkLimit = kBeforeSendLimit);

    // Fetches the ticket printers of the order and pings, one after another, those of the given types.
    // unreachable is the last printer that did not answer, error why the printers are unknown (also a check that
    // passed its limit); the printers are all the ticket printers of the order. Never fails.
    QCoro::Task<IpPrinterResult> checkPrinters(OrderModel order, QList<qint64> printerTypes);

    // Asks the back end to print the ticket, at most kMaxAttempts times. After each failed attempt but the
    // last, the waiter is asked to try again and the next attempt waits for the answer. When the waiter was
    // asked at least once, one report tells how many times and how the last attempt ended. A ticket that may have
    // printed is not printed again once the waiter says it printed. Fails only when asking fails.
    QCoro::Task<TicketPrintOutcome> printTicket(TicketPrintRule rule, PrintRetryAsk ask, QList<IpOrderModel> printers,
                                                OrderModel order, std::optional<qint64> timesOrder,
                                                PrintBillContent content);

    // The whole flow of a send with a ticket: the printers answer, then the send runs once, then the ticket
    // prints with its retries. Nothing is sent when a printer does not answer; a failed send fails the call
    // and prints nothing. The caller keeps the engine until the call ends.
    QCoro::Task<TicketedSendOutcome> sendWithTicket(TicketPlan plan, PrintRetryAsk ask, OrderModel order,
                                                    TicketedSend send);

    // The question after a failed attempt with that failure text; one whose outcome is unknown asks to check
    // the printer first, as the ticket may have printed.
    static PrintRetryPrompt promptFor(const TicketPrintRule& rule, const QString& failure, bool mayHavePrinted = false);

private:
    std::shared_ptr<OrderRepository> m_repository;
    Reporter m_report;
    std::chrono::milliseconds m_checkLimit;
};

// The distinct printer types of the lines in the order they first occur; a line without one counts as 0,
// which no printer has.
template <typename Line>
QList<qint64> distinctPrinterTypes(const QList<Line>& lines) {
    QList<qint64> types;
    for (const Line& line : lines) {
        const qint64 type = line.printerType.value_or(0);
        if (!types.contains(type))
            types << type;
    }
    return types;
}

// The engine over the order repository, reporting through the error-report service.
extern const Provider<std::shared_ptr<PrintRetryEngine>> printRetryEngineProvider;
