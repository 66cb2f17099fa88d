#pragma once

#include "base/state/future_provider.h"
#include "base/state/provider.h"
#include "models/customer_model.h"
#include "models/order_model.h"
#include "models/responses/data_bill_response.h"
#include "models/responses/product_checkout_response.h"
#include "models/table_model.h"
#include "models/waiter_model.h"

#include <QList>

#include <optional>

// Server data of the selected order and of the tables, for the screens that work on the selected order.

// The logged-in waiter's open orders. Each load also hands the tables to the order selection and refreshes the
// selected order (or clears it when it has gone).
extern const FutureProvider<QList<OrderModel>> ordersProvider;
// The ordered lines of the selected order; loads again whenever the selected order changes.
extern const FutureProvider<ProductCheckoutResponse> productCheckoutProvider;
// The value of the ordered lines, promotion dishes left out: 0 while the lines load; fails when they failed.
extern const FutureProvider<double> priceProductCheckoutProvider;
// The bill of the selected order; fails without one. Released when no screen follows it.
extern const FutureProvider<DataBillResponseData> dataBillOrderPreviewProvider;
// The free tables.
extern const FutureProvider<QList<TableModel>> tableAvailableProvider;

// What the dialogs that change or transfer the selected order choose from.
struct OrderTableChoices {
    // For each table named in the order's name, the table in use of that name.
    QList<TableModel> orderTables;
    // The order's tables, then the free ones.
    QList<TableModel> tables;
    // The restaurant's waiters; only for the transfer.
    QList<WaiterModel> waiters;

    bool operator==(const OrderTableChoices&) const = default;
};

// Without a selected order all lists are empty and nothing is requested; a part of the order's name that
// names no table in use fails the load.
extern const FutureProvider<OrderTableChoices> tableAvailableAndWaiterTransferOrderProvider;
// The same without the waiters.
extern const FutureProvider<OrderTableChoices> tableAvailableUpdateOrderProvider;
// The customer of the selected order, or none, as the ordered lines give it: loading while they load, failed
// when they failed. Released when no screen follows it.
extern const Provider<AsyncValue<std::optional<CustomerModel>>> customerOrderProvider;
