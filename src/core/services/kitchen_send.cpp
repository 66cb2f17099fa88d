#include "core/services/kitchen_send.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "core/storages/local_storage.h"
#include "models/printer_codes.h"

#include <algorithm>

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

// The lines of a kitchen send as (product, quantity) pairs, in one order.
QList<QPair<qint64, qint64>> sentLines(const QList<ProductModel>& products) {
    QList<QPair<qint64, qint64>> lines;
    for (const ProductModel& product : products)
        lines.append({product.id, product.numberSelecting});
    std::sort(lines.begin(), lines.end());
    return lines;
}

QList<QPair<qint64, qint64>> historyLines(const OrderHistory& history) {
    QList<QPair<qint64, qint64>> lines;
    for (const ProductHistory& product : history.products)
        lines.append({product.itemId, product.quantity});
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
        return {.kind = Kind::ticketNotPrinted, .text = std::move(notPrintedText)};
    return {};
}

KitchenSend::KitchenSend(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine,
                         SentSelectionWriter writeSent, LoginReader login)
    : m_repository(std::move(repository)), m_engine(std::move(engine)), m_writeSent(std::move(writeSent)),
      m_login(std::move(login)) {}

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
        const std::optional<LoginResponse> login = m_login();
        const bool kitchenDisplay = login && login->restaurant && login->restaurant->posStatus;
        TicketPlan plan = kitchenDisplay ? displayPlan(login->restaurant->areaStatus, products, note)
                                         : TicketPlan{.ticket = true,
                                                      .printerTypes = distinctPrinterTypes(products),
                                                      .rule = kitchenTicketRule(),
                                                      .content = {.products = products, .orderNote = note}};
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
        const ProcessOrderResponse sent = co_await std::move(sending);
        try {
            m_writeSent(order.id, products);
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The sent selection was not deleted"), std::current_exception());
        }
        co_return sent;
    };
    auto sending = m_engine->sendWithTicket(std::move(plan), std::move(askRetry), order, sendLines);
    const TicketedSendOutcome sent = co_await std::move(sending);
    co_return kitchenSendOutcome(sent, S::current().attention_processed_print());
}

QCoro::Task<std::optional<qint64>> KitchenSend::lastKitchenSend(OrderModel order) {
    try {
        auto reading = m_repository->getProductCheckout(order);
        const ProductCheckoutResponse reply = co_await std::move(reading);
        qint64 last = 0;
        for (const OrderHistory& history : reply.dataCheckout().orderHistory)
            last = std::max(last, history.timesOrder);
        co_return last;
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The kitchen sends before a send were not read"), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> KitchenSend::findKitchenSend(OrderModel order, qint64 lastBefore,
                                                                QList<ProductModel> products) {
    auto reading = m_repository->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    const auto wanted = sentLines(products);
    for (const OrderHistory& history : reply.dataCheckout().orderHistory) {
        if (history.timesOrder > lastBefore && historyLines(history) == wanted)
            co_return history.timesOrder;
    }
    co_return std::nullopt;
}

QCoro::Task<ProcessOrderResponse> KitchenSend::sendOnce(OrderModel order, QString note, QList<ProductModel> products,
                                                        double total, std::function<void(KitchenSendStep)> onStep) {
    auto reading = lastKitchenSend(order);
    const std::optional<qint64> lastBefore = co_await std::move(reading);
    std::exception_ptr failure;
    try {
        auto sending = m_repository->processOrder(order, note, products, total);
        co_return co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure))
        std::rethrow_exception(failure);
    Reconciled reconciled = Reconciled::stillUnknown;
    std::optional<qint64> timesOrder;
    // Without the sends from before, a send found now could be an older one.
    if (lastBefore) {
        onStep(KitchenSendStep::checkingWithServer);
        try {
            auto checking = findKitchenSend(order, *lastBefore, products);
            timesOrder = co_await std::move(checking);
            reconciled = timesOrder ? Reconciled::arrived : Reconciled::notArrived;
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The kitchen sends were not read back"), std::current_exception());
        }
    }
    onStep(KitchenSendStep::sending);
    if (reconciled == Reconciled::arrived)
        co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = timesOrder};
    throwUntold(reconciled);
}

const Provider<std::shared_ptr<KitchenSend>> kitchenSendProvider{
    QStringLiteral("kitchenSendProvider"), [](Ref& ref) {
        return std::make_shared<KitchenSend>(ref.read(orderRepositoryProvider), ref.read(printRetryEngineProvider),
                                             LocalStorage::settleSentSelection, LocalStorage::getDataLogin);
    }};
