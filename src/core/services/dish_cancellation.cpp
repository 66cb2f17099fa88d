#include "core/services/dish_cancellation.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"
#include "models/printer_codes.h"

#include <QHash>

#include <cstdlib>

namespace {

TicketPrintRule cancellationTicketRule() {
    return TicketPrintRule{.kind = TicketKind::cancellation,
                           .reportAction = AppLogAction::retryBillCancelDish,
                           .promptTitle = std::nullopt,
                           .failureText = S::current().attention_canceled_print()};
}

// Per dish, the units cancelled or waiting to be cancelled.
QHash<qint64, qint64> cancelledUnits(const ProductCheckoutResponseData& data) {
    QHash<qint64, qint64> units;
    for (const ProductCheckoutModel& line : data.orderItem)
        units[line.id] += line.quantityCancel;
    for (const ProductCancelModel& waiting : data.itemCancels)
        units[waiting.menuItemId] += waiting.quantity;
    return units;
}

// Sends the cancellation once; when the outcome is unknown, the order's lines are read back and exactly the
// asked units cancelled since count as this one. Fails with the text to show otherwise.
QCoro::Task<ProcessOrderResponse> cancelOnce(std::shared_ptr<OrderRepository> repository, QString reason,
                                             OrderModel order, QList<ProductCheckoutModel> lines,
                                             std::function<void(KitchenSendStep)> onStep) {
    std::optional<QHash<qint64, qint64>> before;
    try {
        auto reading = repository->getProductCheckout(order);
        before = cancelledUnits((co_await std::move(reading)).dataCheckout());
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The lines before a cancellation were not read"), std::current_exception());
    }
    std::exception_ptr failure;
    try {
        auto sending = repository->cancelDishInOrder(reason, order, lines, 0.0);
        co_return co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isUnknownOutcome(failure))
        std::rethrow_exception(failure);
    Reconciled reconciled = Reconciled::stillUnknown;
    // Without the lines from before, cancellations found now could be older ones.
    if (before) {
        onStep(KitchenSendStep::checkingWithServer);
        try {
            auto reading = repository->getProductCheckout(order);
            const QHash<qint64, qint64> after = cancelledUnits((co_await std::move(reading)).dataCheckout());
            QHash<qint64, qint64> asked;
            for (const ProductCheckoutModel& line : lines)
                asked[line.id] += std::abs(line.quantityCancel);
            // More units than asked mean another cancellation came too: neither is taken as this one.
            bool exactlyAsked = true;
            bool noneSince = true;
            for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
                const qint64 since = after.value(it.key()) - before->value(it.key());
                exactlyAsked = exactlyAsked && since == it.value();
                noneSince = noneSince && since == 0;
            }
            reconciled = exactlyAsked ? Reconciled::arrived
                         : noneSince  ? Reconciled::notArrived
                                      : Reconciled::stillUnknown;
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The lines after a cancellation were not read"),
                       std::current_exception());
        }
        onStep(KitchenSendStep::sending);
    }
    if (reconciled == Reconciled::arrived)
        co_return ProcessOrderResponse{.status = 200, .message = {}, .timesOrder = std::nullopt};
    throwUntold(reconciled);
}

} // namespace

DishCancellation::DishCancellation(std::shared_ptr<OrderRepository> repository,
                                   std::shared_ptr<PrintRetryEngine> engine)
    : m_repository(std::move(repository)), m_engine(std::move(engine)) {}

QCoro::Task<KitchenSendOutcome> DishCancellation::cancel(OrderModel order, QString reason,
                                                         QList<ProductCheckoutModel> lines, bool kitchenDisplay,
                                                         PrintRetryAsk askRetry,
                                                         std::function<void(KitchenSendStep)> onStep) {
    // The call keeps what it uses: the page may close while the waiter is asked to try again.
    const std::shared_ptr<OrderRepository> repository = m_repository;
    const std::shared_ptr<PrintRetryEngine> engine = m_engine;
    if (!onStep)
        onStep = [](KitchenSendStep) {
        };
    QList<ProductCheckoutModel> toPrint = lines;
    if (kitchenDisplay)
        toPrint.removeIf(waitsForKitchenDisplay);
    TicketPlan plan{.ticket = !kitchenDisplay || !toPrint.isEmpty(),
                    .printerTypes = distinctPrinterTypes(toPrint),
                    .rule = cancellationTicketRule(),
                    .content = {.productCheckout = toPrint, .contentCancelOrder = reason}};
    const TicketedSend send = [repository, reason, order, lines, onStep] {
        return cancelOnce(repository, reason, order, lines, onStep);
    };
    try {
        auto sending = engine->sendWithTicket(std::move(plan), std::move(askRetry), order, send);
        const TicketedSendOutcome sent = co_await std::move(sending);
        co_return kitchenSendOutcome(sent, S::current().attention_canceled_print());
    } catch (...) {
        co_return kitchenSendFailure(std::current_exception());
    }
}

const Provider<std::shared_ptr<DishCancellation>> dishCancellationProvider{
    QStringLiteral("dishCancellationProvider"), [](Ref& ref) {
        return std::make_shared<DishCancellation>(ref.read(orderRepositoryProvider),
                                                  ref.read(printRetryEngineProvider));
    }};
