#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/changes/change_engine.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/order_repository.h"
#include "core/services/print_retry_engine.h"
#include "models/ip_order_model.h"
#include "models/order_model.h"
#include "models/pending_kitchen_send.h"
#include "models/product_model.h"
#include "models/responses/login_response.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// How a kitchen send (or a dish cancellation) ended, for the screen to show by its kind.
struct KitchenSendOutcome {
    enum class Kind {
        // The lines are with the kitchen and their ticket printed (or none was due).
        sent,
        // Nothing was sent: a ticket printer did not answer.
        printerUnreachable,
        // The lines are with the kitchen, but their ticket never printed.
        ticketNotPrinted,
        // Nothing was sent: refused, or not started.
        refused,
        // The send did not arrive: the connection proved it never left, or the read-backs proved it absent.
        // Sending again is safe.
        notReceived,
        // Whether the send arrived is not known yet: it stays pending, and the next press reads it back.
        unknown,
    };
    Kind kind = Kind::sent;
    // The printer that did not answer.
    std::optional<IpOrderModel> printer;
    // What to tell the waiter; empty for sent and printerUnreachable.
    QString text;
    // The outcome is that of an earlier send of the order, pending until this press settled it; nothing new went.
    bool earlier = false;

    bool operator==(const KitchenSendOutcome&) const = default;
};

// The outcome of a send that failed with that exception: refused, not received or unknown, with its text.
KitchenSendOutcome kitchenSendFailure(const std::exception_ptr& failure);
// The outcome of a send whose printers and ticket ended so; notPrintedText tells of a ticket that never printed.
KitchenSendOutcome kitchenSendOutcome(const TicketedSendOutcome& sent, QString notPrintedText);

// What a running send reports while it waits.
enum class KitchenSendStep {
    // The outcome was unknown; the order's sends are read back.
    checkingWithServer,
    // The send goes on.
    sending,
};

// The kitchen send: which lines go, which printer types must answer first (with or without a kitchen display),
// the send carried out once per intention by the change engine, the ticket with its retries, and the clean-up of
// the sent selection. Never fails: every end is an outcome.
//
// Before its request goes, a send is recorded in the settings store as pending, with the number of the order's
// last send read just before. It is settled by evidence: its reply (also a late one), or a read-back that finds
// exactly one matching send after that number, or read-backs that prove it absent once the window's bound has
// passed since it was sent; or by the waiter's answer when evidence cannot tell. Once it arrived, the sent units
// leave the selection and the record says so in one transaction, and the record stays until the ticket was
// handled: a press after a crash in between cleans up or asks about the ticket instead of printing it blindly.
// While it is pending, a press settles it and sends nothing new; dishes added meanwhile go with the next press.
class KitchenSend : public std::enable_shared_from_this<KitchenSend> {
public:
    // The sent lines of the order: their units leave its selection, their check marks are written and the pending
    // send's record is written as given, in one transaction.
    using SentSelectionWriter =
        std::function<void(qint64 orderId, QList<ProductModel> sent, QList<PendingWrite> alsoWrite)>;
    // The stored login, which says whether the restaurant has a kitchen display and for which area.
    using LoginReader = std::function<std::optional<LoginResponse>()>;

    KitchenSend(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine,
                SentSelectionWriter writeSent, LoginReader login, std::shared_ptr<Clock> clock,
                SettleWindow window = {});

    // Sends the lines of the order with the note, asking `askRetry` before each new attempt at the ticket and
    // telling `onStep` when it reads the server back. A second call while one runs is refused and sends nothing.
    // When a send of the order is pending, that send is settled instead (its clean-up and ticket when it arrived)
    // and nothing new is sent.
    QCoro::Task<KitchenSendOutcome> send(OrderModel order, QString note, QList<ProductModel> products,
                                         PrintRetryAsk askRetry, std::function<void(KitchenSendStep)> onStep = {});
    bool isSending() const { return m_sending; }
    // The waiter's answer for the order's pending send, taken once the engine's own evidence cannot tell (see
    // answerChange): reached takes its units out of the selection and leaves its ticket due (asked at the next
    // press); not reached forgets it, so that the next press sends again. Fails when the store refuses.
    QCoro::Task<AnswerOutcome> answer(OrderModel order, bool reached, ConfirmAnswer confirm);
    // Whether a send of the order is pending (also when its record cannot be read): the screen offers to check
    // again or to answer rather than to send.
    static bool hasPending(qint64 orderId);
    // Whether a send of the order is pending with its outcome not known (also when its record cannot be read): its
    // dishes may yet reach the order's bill.
    static bool awaitsOutcome(qint64 orderId);
    // The order's pending send, for the screen to name; none when there is none. Fails when it cannot be read.
    static std::optional<PendingKitchenSend> pendingOf(qint64 orderId);
    // What the last read-back of the order's pending send found.
    static ChangeFinding findingOf(qint64 orderId);

private:
    // The change engine's rule for this send of the order, made in the scopes.
    ChangeRule<PendingKitchenSend, ProcessOrderResponse> rule(OrderModel order, QString note,
                                                              QList<ProductModel> products,
                                                              std::function<void(KitchenSendStep)> onStep,
                                                              LocalStorage::KeptScopes scopes);
    // The ticket of these lines, with or without the kitchen display.
    TicketPlan planFor(const QList<ProductModel>& products, const QString& note) const;
    // Sends with its ticket.
    QCoro::Task<KitchenSendOutcome> sendPlanned(TicketPlan plan, PrintRetryAsk askRetry, OrderModel order, QString note,
                                                QList<ProductModel> products,
                                                std::function<void(KitchenSendStep)> onStep,
                                                LocalStorage::KeptScopes scopes);
    // Reads the pending send back before any printer is looked up; once it arrived, its ticket follows as a send's
    // would. Fails with the change's end otherwise.
    QCoro::Task<KitchenSendOutcome> settlePending(PendingKitchenSend sent, OrderModel order, PrintRetryAsk askRetry,
                                                  std::function<void(KitchenSendStep)> onStep,
                                                  LocalStorage::KeptScopes scopes);
    // What is left of a send that arrived: its clean-up, then its ticket (asked about first when `ask`: it may have
    // printed).
    QCoro::Task<KitchenSendOutcome> followUp(PendingKitchenSend sent, OrderModel order, PrintRetryAsk askRetry,
                                             bool ask, LocalStorage::KeptScopes scopes);
    // The number of the order's last kitchen send.
    QCoro::Task<qint64> lastKitchenSend(OrderModel order);
    // Arrived, with its number, when exactly one send after the pending one's number carries its lines, notes and
    // description; two or more could each be ours.
    QCoro::Task<Evidence<ProcessOrderResponse>> findKitchenSend(OrderModel order, PendingKitchenSend pending);
    // Writes the arrival of the send: its units leave the selection, and the record stays with its follow-up due.
    void writeArrival(PendingKitchenSend sent, std::optional<qint64> timesOrder);
    // The ticket of the arrived send was handled: the record goes once its clean-up is done too.
    void ticketHandled(qint64 orderId);

    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
    SentSelectionWriter m_writeSent;
    LoginReader m_login;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
    bool m_sending = false;
};
// The kitchen send over the order repository and the print engine, writing the settings store.
extern const Provider<std::shared_ptr<KitchenSend>> kitchenSendProvider;
