/*
 * Sends the chosen dishes of the selected order to the kitchen, together with the ticket to print.
 * processOrder lets one send run at a time and picks a path by the restaurant's posStatus. Both
 * paths build a TicketPlan and end in sendToKitchen, which hands the plan and a send callback to
 * the print retry engine. An empty result means the engine reported neither a failed send nor a
 * failed print.
 */
#include "ui/session/home_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"

namespace {

// Printer types on a kitchen ticket.
constexpr qint64 kKitchenPrinter = 2;
constexpr qint64 kBarPrinter = 4;

// Area statuses of a restaurant with a kitchen display.
constexpr qint64 kAreaNoTicket = 0;
constexpr qint64 kAreaBar = 2;
constexpr qint64 kAreaAll = 3;

// Sums unit price times selected quantity: 3 at 10 and 1 at 5 give 35, and an empty list gives 0.
double totalOf(const QList<ProductModel>& products) {
    double total = 0;
    for (const ProductModel& product : products)
        total += product.getUnitPriceNum() * double(product.numberSelecting);
    return total;
}

// Keeps the order of the list. A product without a printer type matches no type and is left out.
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

} // namespace

QCoro::Task<std::optional<OperationFailure>> HomeNotifier::processOrder(PrintRetryAsk askRetry, QString note,
                                                                        QList<ProductModel> products) {
    const std::optional<OrderModel> order = state().orderSelect;
    if (!order)
        co_return OperationFailure{.text = S::current().noOrderSelect()};
    if (m_processingOrder)
        co_return OperationFailure{.text = S::current().sendingDishesToKitchen()};
    const auto flag = disposalFlag();
    // No co_await lies between the check above and this line, so a second call on the same thread
    // cannot slip in. A refused call returns before this point and leaves the flag of the running
    // send alone.
    m_processingOrder = true;
    std::optional<OperationFailure> result;
    try {
        const std::optional<LoginResponse> login = LocalStorage::getDataLogin();
        const bool kitchenDisplay = login && login->restaurant && login->restaurant->posStatus;
        const qint64 areaStatus = kitchenDisplay ? login->restaurant->areaStatus : 0;
        // Taken over all products before the list is moved into the call below, so it does not
        // shrink when the ticket prints only some of them.
        const double total = totalOf(products);
        auto sending =
            kitchenDisplay
                ? processOrderWithKDS(areaStatus, std::move(askRetry), *order, note, std::move(products), total)
                : processOrderWithoutKDS(std::move(askRetry), *order, note, std::move(products), total);
        result = co_await std::move(sending);
    } catch (...) {
        // The exception becomes a result so that control reaches the line that clears
        // m_processingOrder. If it escaped, later sends would be refused as still running.
        result = OperationFailure{.text = exceptionText(std::current_exception())};
    }
    // After disposal only locals may be used, so the answer is returned without touching the
    // member flag.
    if (flag.isDisposed())
        co_return result;
    m_processingOrder = false;
    co_return result;
}

QCoro::Task<std::optional<OperationFailure>> HomeNotifier::processOrderWithoutKDS(PrintRetryAsk askRetry,
                                                                                  OrderModel order, QString note,
                                                                                  QList<ProductModel> products,
                                                                                  double total) {
    // Without a kitchen display the ticket carries all products. The plan copies the products and
    // the note here, before both are moved into the call below.
    TicketPlan plan{.ticket = true,
                    .printerTypes = distinctPrinterTypes(products),
                    .rule = kitchenTicketRule(),
                    .content = {.products = products, .orderNote = note}};
    auto sending = sendToKitchen(std::move(plan), std::move(askRetry), std::move(order), std::move(note),
                                 std::move(products), total);
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<OperationFailure>>
HomeNotifier::processOrderWithKDS(qint64 areaStatus, PrintRetryAsk askRetry, OrderModel order, QString note,
                                  QList<ProductModel> products, double total) {
    // With a kitchen display, areaStatus decides which lines are printed, while the full product
    // list and total are still sent.
    TicketPlan plan{.rule = kitchenTicketRule()};
    QList<ProductModel> lines;
    if (areaStatus == kAreaAll) {
        lines = products;
        // Collects each printer type once, in order of first appearance: types 4, 2, 4 give 4, 2.
        // A product without a type adds no printer but stays on the ticket.
        for (const ProductModel& product : products) {
            if (product.printerType && !plan.printerTypes.contains(*product.printerType))
                plan.printerTypes << *product.printerType;
        }
    } else if (areaStatus != kAreaNoTicket) {
        // Any status other than 0, 2 and 3 falls to the kitchen printer: status 2 selects type 4,
        // status 1 selects type 2.
        const qint64 type = areaStatus == kAreaBar ? kBarPrinter : kKitchenPrinter;
        lines = linesOfType(products, type);
        if (!lines.isEmpty())
            plan.printerTypes << type;
    }
    // Must be read before lines is moved into the content. Status 0, or an area with no matching
    // product, turns the ticket off, and the send still goes ahead.
    plan.ticket = !lines.isEmpty();
    plan.content = {.products = std::move(lines), .orderNote = note};
    auto sending = sendToKitchen(std::move(plan), std::move(askRetry), std::move(order), std::move(note),
                                 std::move(products), total);
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<OperationFailure>> HomeNotifier::sendToKitchen(TicketPlan plan, PrintRetryAsk askRetry,
                                                                         OrderModel order, QString note,
                                                                         QList<ProductModel> products, double total) {
    const auto flag = disposalFlag();
    const ProgressCovers::Hold cover = coverWith(HomeEvent::processOrder);
    std::optional<OperationFailure> result;
    try {
        // The call keeps the engine: the flow outlives the screen that started it.
        const std::shared_ptr<PrintRetryEngine> engine = m_container.read(printRetryEngineProvider);
        // The values are captured by copy because the callback runs across awaits. Captures of a
        // coroutine lambda live in the lambda object, not in the coroutine frame, so the called
        // object must outlive the task it returns.
        const TicketedSend send = [this, order, note, products, total]() -> QCoro::Task<ProcessOrderResponse> {
            auto sending = sendToKitchenOnce(order, note, products, total);
            const ProcessOrderResponse sent = co_await std::move(sending);
            // Reached only after the send returned without throwing, so a failed send keeps the
            // stored selection. A failed delete is just logged, since letting it out would make a
            // completed send look failed.
            try {
                LocalStorage::deleteOrder(order.id);
            } catch (...) {
                logFailure(lcUi, QStringLiteral("The sent selection was not deleted"), std::current_exception());
            }
            co_return sent;
        };
        auto sending = engine->sendWithTicket(std::move(plan), std::move(askRetry), order, send);
        const TicketedSendOutcome outcome = co_await std::move(sending);
        // A failed send takes precedence over a failed print. Dishes that were sent but not
        // printed give the print warning instead.
        if (outcome.notSent)
            result = outcome.notSent;
        else if (!outcome.printed)
            result = OperationFailure{.text = S::current().attention_processed_print()};
    } catch (...) {
        result = OperationFailure{.text = exceptionText(std::current_exception())};
    }
    if (flag.isDisposed())
        co_return result;
    // Another operation that took over the event closes its own progress.
    if (state().event == HomeEvent::processOrder)
        updateEvent();
    co_return result;
}
