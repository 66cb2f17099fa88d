/*
 * Loads the orders, ordered lines, bill and table choices behind the home screen's dialogs, and
 * derives the price and the customer from the lines. Loaders that watch a provider run again when
 * it changes; those that only read the selection use it as it stands when they start. The selected
 * order thus drives the ordered lines, and the price and customer follow those lines without a
 * request of their own.
 */
#include "ui/session/home_providers.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository.h"
#include "core/rules/table_names.h"
#include "ui/session/order_selection.h"
#include "ui/session/selected_order_providers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

QCoro::Task<QList<OrderModel>> loadOrders(Ref& ref) {
    // The request goes through the order selection rather than the repository, so the selection
    // sees each reply as well; only the tables' orders in use are passed on.
    const auto selection = ref.read(orderSelectionProvider);
    auto loading = selection->reloadOrders();
    const OrdersResponseData data = co_await std::move(loading);
    co_return data.userUsing;
}

QCoro::Task<ProductCheckoutResponse> loadProductCheckout(Ref& ref) {
    // Watching is what ties the lines to the selection: a newly selected order starts this loader
    // again. The selection is handed on as it is, even when there is none.
    const auto order = ref.watch(selectedOrderProvider);
    const auto repository = ref.read(orderRepositoryProvider);
    auto loading = repository->getProductCheckout(order);
    co_return co_await std::move(loading);
}

// The value of the first order entry's lines after the promotion dishes of the promotion coupons are
// taken off; no entry is an order without lines. A line never counts below nothing, and a price that is not
// a finite number counts 0.
double linesValue(const ProductCheckoutResponse& reply) {
    if (reply.data.isEmpty())
        return 0;
    // A copy, because the promotion quantities are raised for this sum only and the provider's
    // reply must stay as it came.
    QList<ProductCheckoutModel> lines = reply.data.first().orderItem;
    for (const CustomerPolicyModel& coupon : reply.coupons) {
        if (!coupon.isPromotion())
            continue;
        for (const PromotionItem& item : coupon.promotionItems) {
            for (ProductCheckoutModel& line : lines) {
                // Quantities add up over coupons: two promotion coupons giving 1 and 2 of the same
                // dish raise its line's promotion quantity by 3.
                if (line.id == item.menuItemId)
                    line.quantityPromotion += item.quantity;
            }
        }
    }
    double total = 0;
    for (const ProductCheckoutModel& line : lines) {
        bool ok = false;
        const double price = line.unitPrice.toDouble(&ok);
        // With final quantities 2 and -1 at prices 50000 and 30000 the total is 100000, as the
        // second line is raised to 0 instead of reducing the sum.
        const qint64 quantity = std::max<qint64>(0, line.getQuantityFinal());
        total += double(quantity) * (ok && std::isfinite(price) ? price : 0.0);
    }
    return total;
}

QCoro::Task<double> priceProductCheckout(Ref& ref) {
    // Watches the state of the lines instead of awaiting them, so the price is worked out again at
    // each step from loading to loaded or failed.
    const AsyncValue<ProductCheckoutResponse> lines = ref.watch(productCheckoutProvider);
    // This also holds while lines load again with former ones still at hand; loadCustomer differs
    // there and keeps the former customer.
    if (lines.isLoading())
        co_return 0.0;
    if (lines.hasError())
        throw std::runtime_error("");
    co_return linesValue(lines.value());
}

QCoro::Task<DataBillResponseData> loadDataBill(Ref& ref) {
    // Read, not watched: selecting another order does not by itself load the bill again.
    const auto order = ref.read(orderSelectionProvider)->getOrderSelect();
    if (!order)
        throw std::runtime_error(S::current().noOrderSelect().toStdString());
    const auto repository = ref.read(orderRepositoryProvider);
    auto loading = repository->getDataBill(order->id);
    const DataBillResponse reply = co_await std::move(loading);
    co_return reply.data;
}

QCoro::Task<QList<TableModel>> loadFreeTables(Ref& ref) {
    const auto repository = ref.read(orderRepositoryProvider);
    auto loading = repository->getOrders();
    const OrdersResponse reply = co_await std::move(loading);
    co_return reply.data.notUse;
}

// The tables of the selected order and those it may move to; the waiters when asked.
QCoro::Task<OrderTableChoices> loadOrderTableChoices(Ref& ref, bool withWaiters) {
    const auto order = ref.read(orderSelectionProvider)->getOrderSelect();
    if (!order)
        co_return OrderTableChoices{};
    const auto repository = ref.read(orderRepositoryProvider);
    auto loading = repository->getOrders();
    const OrdersResponse reply = co_await std::move(loading);
    OrderTableChoices choices;
    // An order named "A1, A2" is looked up as two tables, and orderTables keeps the order of the
    // names. Both sides are compared by key, not by raw text.
    for (const QString& part : order->name.split(QLatin1Char(','))) {
        const QString key = tableNameKey(part);
        const auto table = std::find_if(reply.data.using_.begin(), reply.data.using_.end(),
                                        [&key](const TableModel& candidate) { return tableHasKey(candidate, key); });
        if (table == reply.data.using_.end())
            throw std::runtime_error(S::current().tableNotFound(part.trimmed()).toStdString());
        choices.orderTables << *table;
    }
    choices.tables = choices.orderTables + reply.data.notUse;
    // The reply may carry no waiters at all; that becomes an empty list rather than a failure.
    if (withWaiters)
        choices.waiters = reply.data.waiters.value_or(QList<WaiterModel>());
    co_return choices;
}

// Read from the ordered lines, which carry the customer: no request of its own. Loading while the lines load.
AsyncValue<std::optional<CustomerModel>> loadCustomer(Ref& ref) {
    using Customer = AsyncValue<std::optional<CustomerModel>>;
    // Asked before the lines are watched, so without a selected order this provider does not cause
    // them to load.
    if (!ref.watch(selectedOrderProvider))
        return Customer::data(std::nullopt);
    const AsyncValue<ProductCheckoutResponse> lines = ref.watch(productCheckoutProvider);
    // While the lines load again, the customer they gave so far stays, as a provider's value does.
    if (lines.isLoading())
        return lines.hasValue() ? Customer::data(lines.value().customer).refreshing() : Customer::loading();
    if (lines.hasError())
        return Customer::error(lines.failure());
    return Customer::data(lines.value().customer);
}

} // namespace

const FutureProvider<QList<OrderModel>> ordersProvider{QStringLiteral("ordersProvider"), loadOrders};

const FutureProvider<ProductCheckoutResponse> productCheckoutProvider{QStringLiteral("productCheckoutProvider"),
                                                                      loadProductCheckout};

const FutureProvider<double> priceProductCheckoutProvider{QStringLiteral("priceProductCheckoutProvider"),
                                                          priceProductCheckout};

const FutureProvider<DataBillResponseData> dataBillOrderPreviewProvider{QStringLiteral("dataBillOrderPreviewProvider"),
                                                                        loadDataBill, ProviderLifetime::autoDispose};

const FutureProvider<QList<TableModel>> tableAvailableProvider{QStringLiteral("tableAvailableProvider"),
                                                               loadFreeTables};

// This provider and the next share one loader and differ only in the flag, but each sends its own
// request and keeps its own result.
const FutureProvider<OrderTableChoices> tableAvailableAndWaiterTransferOrderProvider{
    QStringLiteral("tableAvailableAndWaiterTransferOrderProvider"), [](Ref& ref) {
        return loadOrderTableChoices(ref, true);
    }};

const FutureProvider<OrderTableChoices> tableAvailableUpdateOrderProvider{
    QStringLiteral("tableAvailableUpdateOrderProvider"), [](Ref& ref) {
        return loadOrderTableChoices(ref, false);
    }};

// A plain provider, because loadCustomer awaits nothing and already returns the loading, failed or
// loaded state itself.
const Provider<AsyncValue<std::optional<CustomerModel>>> customerOrderProvider{
    QStringLiteral("customerOrderProvider"), loadCustomer, ProviderLifetime::autoDispose};
