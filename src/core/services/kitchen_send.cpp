#include "core/services/kitchen_send.h"

#include "base/async/clock_provider.h"
#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "base/records/record.h"
#include "core/network/app_exception.h"
#include "core/network/late_reply.h"
#include "core/network/reconciled.h"
#include "core/network/settle_reads.h"
#include "core/storages/local_storage.h"
#include "models/printer_codes.h"

#include <algorithm>
#include <tuple>

namespace {

// Area statuses of a restaurant with a kitchen display.
constexpr qint64 kAreaNoTicket = 0;
constexpr qint64 kAreaBar = 2;
constexpr qint64 kAreaAll = 3;

double totalOf(const QList<ProductModel>& products) {
    double total = 0;
    for (const ProductModel& product : products)
        total += product.getUnitPriceNum() * double(product.numberSelecting);
    return total;
}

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
            if (product.printerType && !plan.printerTypes.contains(*product.printerType))
                plan.printerTypes << *product.printerType;
        }
    } else if (areaStatus != kAreaNoTicket) {
        const qint64 type = printerTypeCode(areaStatus == kAreaBar ? PrinterType::bar : PrinterType::kitchen);
        lines = linesOfType(products, type);
        if (!lines.isEmpty())
            plan.printerTypes << type;
    }
    plan.ticket = !lines.isEmpty();
    plan.content = {.products = std::move(lines), .orderNote = note};
    return plan;
}

// One line of a kitchen send as the back end keeps it: the dish, its quantity and its note.
using SentLine = std::tuple<qint64, qint64, QString>;

// The lines of a kitchen send, in one order.
QList<SentLine> sentLines(const QList<ProductModel>& products) {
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

} // namespace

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
    if (sent.notSent && sent.notSent->unreachablePrinter)
        return {.kind = Kind::printerUnreachable, .printer = sent.notSent->unreachablePrinter};
    if (sent.notSent)
        return {.kind = Kind::refused, .text = sent.notSent->text};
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
    try {
        return LocalStorage::pendingKitchenSend(orderId).has_value();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The pending kitchen send was not read"), std::current_exception());
        return true;
    }
}

QCoro::Task<KitchenSendOutcome> KitchenSend::send(OrderModel order, QString note, QList<ProductModel> products,
                                                  PrintRetryAsk askRetry, std::function<void(KitchenSendStep)> onStep) {
    if (m_sending)
        co_return KitchenSendOutcome{.kind = KitchenSendOutcome::Kind::refused,
                                     .text = S::current().sendingDishesToKitchen()};
    // The flow outlives the screen that started it, and the session that holds the service.
    const std::shared_ptr<KitchenSend> self = shared_from_this();
    if (!onStep)
        onStep = [](KitchenSendStep) {
        };
    m_sending = true;
    KitchenSendOutcome outcome;
    try {
        // A pending send is what is settled and printed, whatever the selection holds now.
        const std::optional<PendingKitchenSend> pending = LocalStorage::pendingKitchenSend(order.id);
        if (pending) {
            products = pending->products;
            note = pending->description;
        }
        const std::optional<LoginResponse> login = m_login();
        const bool kitchenDisplay = login && login->restaurant && login->restaurant->posStatus;
        TicketPlan plan = kitchenDisplay ? displayPlan(login->restaurant->areaStatus, products, note)
                                         : TicketPlan{.ticket = true,
                                                      .printerTypes = distinctPrinterTypes(products),
                                                      .rule = kitchenTicketRule(),
                                                      .content = {.products = products, .orderNote = note}};
        // Its ticket went after its reply; only the clean-up is left to do.
        if (pending && m_answered.contains(order.id))
            plan = TicketPlan{.ticket = false, .rule = kitchenTicketRule()};
        auto sending = sendPlanned(std::move(plan), std::move(askRetry), std::move(order), std::move(note),
                                   std::move(products), std::move(onStep));
        outcome = co_await std::move(sending);
    } catch (...) {
        outcome = kitchenSendFailure(std::current_exception());
    }
    m_sending = false;
    co_return outcome;
}

QCoro::Task<KitchenSendOutcome> KitchenSend::sendPlanned(TicketPlan plan, PrintRetryAsk askRetry, OrderModel order,
                                                         QString note, QList<ProductModel> products,
                                                         std::function<void(KitchenSendStep)> onStep) {
    const double total = totalOf(products);
    const TicketedSend sendLines = [this, order, note, products, total, onStep]() -> QCoro::Task<ProcessOrderResponse> {
        auto sending = sendOnce(order, note, products, total, onStep);
        co_return co_await std::move(sending);
    };
    auto sending = m_engine->sendWithTicket(std::move(plan), std::move(askRetry), order, sendLines);
    const TicketedSendOutcome sent = co_await std::move(sending);
    co_return kitchenSendOutcome(sent, S::current().attention_processed_print());
}

void KitchenSend::writeSent(qint64 orderId, const QList<ProductModel>& sent) {
    try {
        m_writeSent(orderId, sent);
        m_answered.remove(orderId);
    } catch (...) {
        // The send stays pending: the next press finds it by its read-back and sends nothing.
        logFailure(lcCore, QStringLiteral("The sent selection was not deleted"), std::current_exception());
    }
}

QCoro::Task<qint64> KitchenSend::lastKitchenSend(OrderModel order) {
    auto reading = m_repository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    qint64 last = 0;
    for (const OrderHistory& history : reply.dataCheckout().orderHistory)
        last = std::max(last, history.timesOrder);
    co_return last;
}

QCoro::Task<Reconciled> KitchenSend::findKitchenSend(OrderModel order, PendingKitchenSend pending,
                                                     std::shared_ptr<std::optional<qint64>> timesOrder) {
    auto reading = m_repository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    const auto wanted = sentLines(pending.products);
    QList<qint64> found;
    for (const OrderHistory& history : reply.dataCheckout().orderHistory) {
        if (history.timesOrder > pending.lastSendBefore && history.notes == pending.description &&
            historyLines(history) == wanted)
            found << history.timesOrder;
    }
    if (found.isEmpty())
        co_return Reconciled::notArrived;
    // Two sends that carry the same lines could each be ours: neither is taken.
    if (found.size() > 1)
        co_return Reconciled::stillUnknown;
    *timesOrder = found.constFirst();
    co_return Reconciled::arrived;
}

QCoro::Task<ProcessOrderResponse> KitchenSend::sendOnce(OrderModel order, QString note, QList<ProductModel> products,
                                                        double total, std::function<void(KitchenSendStep)> onStep) {
    if (const std::optional<PendingKitchenSend> pending = LocalStorage::pendingKitchenSend(order.id)) {
        auto settling = settlePending(order, *pending, onStep, nullptr);
        co_return co_await std::move(settling);
    }
    // Without the sends from before, a send found later could be an older one: nothing goes.
    auto reading = lastKitchenSend(order);
    const qint64 lastBefore = co_await std::move(reading);
    const PendingKitchenSend pending{.orderId = order.id,
                                     .description = note,
                                     .products = products,
                                     .lastSendBefore = lastBefore,
                                     .sentAt = m_clock->now()};
    LocalStorage::recordPendingKitchenSend(pending);
    std::exception_ptr failure;
    try {
        auto sending = m_repository->processOrder(order, note, products, total);
        const ProcessOrderResponse sent = co_await std::move(sending);
        m_answered.insert(order.id);
        writeSent(order.id, products);
        co_return sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure)) {
        LocalStorage::forgetPendingKitchenSend(order.id);
        std::rethrow_exception(failure);
    }
    auto settling = settlePending(order, pending, onStep, failure);
    co_return co_await std::move(settling);
}

QCoro::Task<ProcessOrderResponse> KitchenSend::settlePending(OrderModel order, PendingKitchenSend pending,
                                                             std::function<void(KitchenSendStep)> onStep,
                                                             std::exception_ptr failure) {
    onStep(KitchenSendStep::checkingWithServer);
    const auto timesOrder = std::make_shared<std::optional<qint64>>();
    auto settling =
        readBackWithin([this, order, pending, timesOrder] { return findKitchenSend(order, pending, timesOrder); },
                       m_window, m_clock, pending.sentAt, failure);
    const Reconciled reconciled = co_await std::move(settling);
    onStep(KitchenSendStep::sending);
    if (reconciled == Reconciled::arrived) {
        writeSent(order.id, pending.products);
        // Found by a read, or told by its late reply.
        std::optional<qint64> number = *timesOrder;
        if (const auto reply = number ? std::nullopt : lateReplyRecord<ProcessOrderResponse>(failure))
            number = reply->timesOrder;
        co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = number};
    }
    if (reconciled == Reconciled::notArrived)
        LocalStorage::forgetPendingKitchenSend(order.id);
    throwUntold(reconciled, withBackEndMessage(settledText(reconciled), failure));
}

const Provider<std::shared_ptr<KitchenSend>> kitchenSendProvider{
    QStringLiteral("kitchenSendProvider"), [](Ref& ref) {
        return std::make_shared<KitchenSend>(ref.read(orderRepositoryProvider), ref.read(printRetryEngineProvider),
                                             LocalStorage::settleSentSelection, LocalStorage::getDataLogin,
                                             ref.read(clockProvider));
    }};
