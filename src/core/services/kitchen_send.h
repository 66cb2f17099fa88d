#pragma once

#include "base/state/provider.h"
#include "core/network/repositories/order_repository.h"
#include "core/services/print_retry_engine.h"
#include "models/ip_order_model.h"
#include "models/order_model.h"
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
        // The read-back shows the send did not arrive.
        notReceived,
        // Whether the send arrived is not known.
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
class KitchenSend : public std::enable_shared_from_this<KitchenSend> {
public:
    // The sent lines of the order: its selection goes and their check marks are written, in one transaction.
    using SentSelectionWriter = std::function<void(qint64 orderId, QList<ProductModel> sent)>;
    // The stored login, which says whether the restaurant has a kitchen display and for which area.
    using LoginReader = std::function<std::optional<LoginResponse>()>;

    KitchenSend(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine,
                SentSelectionWriter writeSent, LoginReader login);

    // Sends the lines of the order with the note, asking `askRetry` before each new attempt at the ticket and
    // telling `onStep` when it reads the server back. A second call while one runs is refused and sends
    // nothing.
    QCoro::Task<KitchenSendOutcome> send(OrderModel order, QString note, QList<ProductModel> products,
                                         PrintRetryAsk askRetry, std::function<void(KitchenSendStep)> onStep = {});
    bool isSending() const { return m_sending; }

private:
    QCoro::Task<KitchenSendOutcome> sendPlanned(TicketPlan plan, PrintRetryAsk askRetry, OrderModel order, QString note,
                                                QList<ProductModel> products,
                                                std::function<void(KitchenSendStep)> onStep);
    // Sends the lines once; when the outcome is unknown, the order's sends are read back and one that carries
    // them counts as this send. Fails with the text to show otherwise.
    QCoro::Task<ProcessOrderResponse> sendOnce(OrderModel order, QString note, QList<ProductModel> products,
                                               double total, std::function<void(KitchenSendStep)> onStep);
    // The number of the order's last kitchen send; none when it cannot be read.
    QCoro::Task<std::optional<qint64>> lastKitchenSend(OrderModel order);
    // The number of the kitchen send after lastBefore that carries exactly these lines, if any.
    QCoro::Task<std::optional<qint64>> findKitchenSend(OrderModel order, qint64 lastBefore,
                                                       QList<ProductModel> products);

    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
    SentSelectionWriter m_writeSent;
    LoginReader m_login;
    bool m_sending = false;
};

// The kitchen send over the order repository and the print engine, writing the settings store.
extern const Provider<std::shared_ptr<KitchenSend>> kitchenSendProvider;
