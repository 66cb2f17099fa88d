/*
 * Fetches the printers for the selected order's QR slip, keeps the chosen one in the page state
 * and prints the slip on it. getPrinters fills the list and selects its first printer,
 * changePrinterSelect moves the choice within that list, and printQRCode reads the choice back and
 * does nothing while there is none. Progress and results leave as events in the state, which the
 * page turns into dialogs. Both coroutines take a disposal flag before they wait and test it
 * before they touch the state again.
 */
#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "core/printing/app_printer_utils.h"
#include "ui/pages/order_to_online/order_to_online_rules.h"

namespace {

// The printers that can print an order's QR slip.
const QList<qint64> kQrPrinterTypes{0, 1, 3};

} // namespace

QCoro::Task<bool> OrderToOnlinePageNotifier::getPrinters() {
    // A copy, so the request keeps its order even if the selection changes during the wait.
    const std::optional<OrderModel> order = state().selectedOrder;
    if (!order) {
        update([&](OrderToOnlineState& next) { next.printers.clear(); });
        co_return false;
    }
    updateEvent(OrderToOnlineEvent::loading, S::current().retrieving_printer_list());
    const auto flag = disposalFlag();
    try {
        auto fetching = m_orderRepository->getIpPrinterOrder(*order, kQrPrinterTypes);
        const IpPrinterResult result = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return false;
        if (result.error) {
            updateEvent(OrderToOnlineEvent::error, *result.error);
            co_return false;
        }
        update([&](OrderToOnlineState& next) {
            next.message.clear();
            next.event = OrderToOnlineEvent::success;
            next.printers = distinctPrinters(result.printers);
            // distinctPrinters keeps the first printer of each address, so the first of the full
            // list is also in the list shown and changePrinterSelect would accept it.
            next.printerSelect =
                result.printers.isEmpty() ? std::nullopt : std::optional<IpOrderModel>(result.printers.first());
        });
        co_return true;
    } catch (...) {
        if (flag.isDisposed())
            co_return false;
        updateEvent(OrderToOnlineEvent::error, exceptionText(std::current_exception()));
        co_return false;
    }
}

void OrderToOnlinePageNotifier::changePrinterSelect(const IpOrderModel& printer) {
    auto next = state();
    // A printer missing from the current list clears the choice instead of keeping the old one.
    if (next.printers.contains(printer))
        next.printerSelect = printer;
    else
        next.printerSelect.reset();
    setState(std::move(next));
}

QCoro::Task<> OrderToOnlinePageNotifier::printQRCode() {
    const std::optional<OrderModel> order = state().selectedOrder;
    const std::optional<IpOrderModel> printer = state().printerSelect;
    if (!order || !printer)
        co_return;
    const S& s = S::current();
    updateEvent(OrderToOnlineEvent::loading, s.printing_QR_code() + QStringLiteral("..."));
    // The loading event is already out, so this exit needs an error event too: it closes the
    // progress dialog.
    if (order->qrO2O.isEmpty()) {
        updateEvent(OrderToOnlineEvent::error, s.no_qr_code());
        co_return;
    }
    const auto flag = disposalFlag();
    std::optional<OperationFailure> failure;
    try {
        auto printing = m_printer.printQrO2O(order->qrO2O.first(), *order, *printer);
        failure = co_await std::move(printing);
    } catch (...) {
        // An exception becomes a failure as well, so the disposal check and the reporting below
        // serve both cases.
        failure = OperationFailure{.text = exceptionText(std::current_exception())};
    }
    if (flag.isDisposed())
        co_return;
    if (failure && failure->unreachablePrinter) {
        // The printer and the event go into one update, because the page reads unreachablePrinter
        // when the error event reaches it.
        update([&](OrderToOnlineState& next) {
            next.message.clear();
            next.unreachablePrinter = failure->unreachablePrinter;
            next.event = OrderToOnlineEvent::error;
        });
        co_return;
    }
    // A successful print is also sent as an error event: that one closes the progress dialog and
    // shows the message, while success only closes it.
    updateEvent(OrderToOnlineEvent::error, failure ? failure->text
                                                   : s.print_QR_code_o2o_success() + QLatin1Char('\n') +
                                                         s.at_the_printer() + QStringLiteral(": ") + printer->name);
}
