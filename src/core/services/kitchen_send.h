#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/order_repository.h"
#include "core/services/print_retry_engine.h"
#include "models/ip_order_model.h"
#include "models/order_model.h"
#include "models/pending_kitchen_send.h"
#include "models/product_model.h"
#include "models/responses/login_response.h"

#include <QList>
#include <QSet>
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
// the send made once per intention with its read-back, the ticket with its retries, and the clean-up of the
// sent selection. Never fails: every end is an outcome.
//
// Before its request goes, a send is recorded in the settings store as pending, with the number of the order's
// last send read just before. It is settled only by evidence: its reply, or a read-back that finds it (the
// selection, the check marks and the pending send then go in one transaction), or read-backs that prove it
// absent once the window's bound has passed since it was sent (it is then forgotten and the selection kept).
// While it is pending, every send of the order reads it back against that first number and sends nothing.
class KitchenSend : public std::enable_shared_from_this<KitchenSend> {
public:
    // The sent lines of the order: its selection and its pending send go and their check marks are written, in
    // one transaction.
    using SentSelectionWriter = std::function<void(qint64 orderId, QList<ProductModel> sent)>;
    // The stored login, which says whether the restaurant has a kitchen display and for which area.
    using LoginReader = std::function<std::optional<LoginResponse>()>;

    KitchenSend(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine,
                SentSelectionWriter writeSent, LoginReader login, std::shared_ptr<Clock> clock,
                SettleWindow window = {});

    // Sends the lines of the order with the note, asking `askRetry` before each new attempt at the ticket and
    // telling `onStep` when it reads the server back. A second call while one runs is refused and sends
    // nothing. When a send of the order is pending, that send is read back instead and nothing new is sent.
    QCoro::Task<KitchenSendOutcome> send(OrderModel order, QString note, QList<ProductModel> products,
                                         PrintRetryAsk askRetry, std::function<void(KitchenSendStep)> onStep = {});
    bool isSending() const { return m_sending; }
    // Whether a send of the order is pending (also when its record cannot be read): the screen offers to check
    // again rather than to send.
    static bool hasPending(qint64 orderId);

private:
    QCoro::Task<KitchenSendOutcome> sendPlanned(TicketPlan plan, PrintRetryAsk askRetry, OrderModel order, QString note,
                                                QList<ProductModel> products,
                                                std::function<void(KitchenSendStep)> onStep);
    // Sends the lines once, recorded as pending first; when the outcome is unknown, the order's sends are read
    // back. Fails with the text to show unless the send is known to have arrived.
    QCoro::Task<ProcessOrderResponse> sendOnce(OrderModel order, QString note, QList<ProductModel> products,
                                               double total, std::function<void(KitchenSendStep)> onStep);
    // Reads the pending send back within the window; settles it as arrived or absent, or fails with the text
    // of a send still unknown (beside the back end's message of the failure, if any).
    QCoro::Task<ProcessOrderResponse> settlePending(OrderModel order, PendingKitchenSend pending,
                                                    std::function<void(KitchenSendStep)> onStep,
                                                    std::exception_ptr failure);
    // The number of the order's last kitchen send.
    QCoro::Task<qint64> lastKitchenSend(OrderModel order);
    // Arrived, with its number in `timesOrder`, when exactly one send after the pending one's number carries its
    // lines, notes and description.
    QCoro::Task<Reconciled> findKitchenSend(OrderModel order, PendingKitchenSend pending,
                                            std::shared_ptr<std::optional<qint64>> timesOrder);
    void writeSent(qint64 orderId, const QList<ProductModel>& sent);

    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
    SentSelectionWriter m_writeSent;
    LoginReader m_login;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
    // The orders whose send was answered here while their clean-up failed: their ticket was already handled.
    QSet<qint64> m_answered;
    bool m_sending = false;
};

// The kitchen send over the order repository and the print engine, writing the settings store.
extern const Provider<std::shared_ptr<KitchenSend>> kitchenSendProvider;
