#pragma once

#include "base/state/future_provider.h"
#include "base/state/provider.h"
#include "models/chat_message_model.h"
#include "models/customer_model.h"
#include "models/customer_policy_model.h"
#include "models/image_order_local.h"
#include "models/ip_order_model.h"
#include "models/json_number.h"
#include "models/o2o_order_model.h"
#include "models/order_invoice_model.h"
#include "models/order_model.h"
#include "models/printer_codes.h"
#include "models/product_checkout_model.h"
#include "models/product_model.h"
#include "models/reservation_model.h"
#include "models/responses/create_order_response.h"
#include "models/responses/data_bill_response.h"
#include "models/responses/orders_response.h"
#include "models/responses/process_order_response.h"
#include "models/responses/product_checkout_response.h"
#include "models/waiter_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The printers of an order. On success neither unreachable nor error is set.
struct IpPrinterResult {
    // A printer that did not answer its ping.
    std::optional<IpOrderModel> unreachable;
    // Why the printers are unknown.
    std::optional<QString> error;
    QList<IpOrderModel> printers;
    bool operator==(const IpPrinterResult&) const = default;
};

// The outcome of a ticket print request; error is absent on success.
struct PrintBillResult {
    std::optional<QString> error;
    bool result = false;
    // The request was written but no complete answer came: the ticket may have printed.
    bool mayHavePrinted = false;
    bool operator==(const PrintBillResult&) const = default;
};

// The lines and notes of a ticket: products for a kitchen ticket, productCheckout otherwise.
struct PrintBillContent {
    std::optional<QList<ProductModel>> products;
    std::optional<QList<ProductCheckoutModel>> productCheckout;
    std::optional<QString> orderNote;
    std::optional<QString> contentCancelOrder;
};

// What the payment of an order sends.
struct PaymentParam {
    // The vouchers that the policy call asked to create, unchanged.
    JsonValue createVouchers;
    std::optional<CustomerPortrait> portrait;
    QList<CustomerRating> ratings;
    bool flagInvoice = false;
    QList<ImageNoteLocal> billImages;
    QList<IpOrderModel> printers;
    QList<LineItemDataBill> billLines;
    QString note;
    qint64 adults = 0;
    qint64 children = 0;
    OrderModel order;
    std::optional<qint64> paymentMethodKey;
    // The order's lines, for their printer types.
    QList<ProductCheckoutModel> orderedLines;
    std::optional<QString> providerCode;
    bool gatewayStatus = false;
    std::optional<JsonNumber> amountCompleted;
    QList<PolicyResultModel> vouchers;
};

// Orders, tables, kitchen sends, printers, checkout, bill, payment, invoices, online orders and chat.
// Fails only with AppException, except getPrinterBill and processOrderPrintBill, which never throw.
class OrderRepository {
public:
    virtual ~OrderRepository() = default;

    virtual QCoro::Task<OrdersResponse> getOrders() = 0;
    virtual QCoro::Task<CreateOrderResponse> createAndUpdateOrder(QList<qint64> tableIds, OrderModel order,
                                                                  std::optional<ReservationModel> reservation,
                                                                  bool withSale,
                                                                  std::optional<WaiterModel> waiterTransfer) = 0;
    virtual QCoro::Task<void> lockOrder(qint64 orderId) = 0;
    virtual QCoro::Task<void> getStatusLockOrder(qint64 orderId) = 0;
    // True when a payment slip of the order is open somewhere (HTTP 423).
    virtual QCoro::Task<bool> checkStatusLockOrder(qint64 orderId) = 0;

    virtual QCoro::Task<ProcessOrderResponse> processOrder(OrderModel order, QString note, QList<ProductModel> products,
                                                           double total) = 0;
    // The back end takes a cancellation's total as 0, whatever total is given.
    virtual QCoro::Task<ProcessOrderResponse> cancelDishInOrder(QString contentCancelOrder, OrderModel order,
                                                                QList<ProductCheckoutModel> lines, double total) = 0;
    virtual QCoro::Task<IpPrinterResult> getIpPrinterOrder(OrderModel order, QList<qint64> printerTypes) = 0;
    // The kitchen and bar printers of the order; those of the wanted types are pinged one after another, and
    // unreachable names the last that did not answer.
    virtual QCoro::Task<IpPrinterResult> getPrinterBill(OrderModel order, QList<qint64> wantedTypes) = 0;
    virtual QCoro::Task<PrintBillResult> processOrderPrintBill(QList<IpOrderModel> printers, OrderModel order,
                                                               TicketKind kind, std::optional<qint64> orderTime,
                                                               PrintBillContent content) = 0;
    virtual QCoro::Task<void> confirmRecallCancel(qint64 cancelId) = 0;

    virtual QCoro::Task<ProductCheckoutResponse> getProductCheckout(std::optional<OrderModel> order) = 0;
    virtual QCoro::Task<DataBillResponse> getDataBill(qint64 orderId) = 0;
    virtual QCoro::Task<bool> payment(PaymentParam param) = 0;
    virtual QCoro::Task<void> sendPaymentRating(QList<CustomerRating> ratings, qint64 orderId) = 0;
    virtual QCoro::Task<OrderInvoice> getOrderInvoice(qint64 orderId) = 0;
    virtual QCoro::Task<void> updateOrderInvoice(qint64 orderId, OrderInvoice invoice) = 0;

    virtual QCoro::Task<QList<O2OOrderModel>> getOrderToOnline() = 0;
    // status 1 accepts the request's dishes, 2 cancels them.
    virtual QCoro::Task<void> updateStatusRequestOrderO2O(QString notes, qint64 orderId, JsonValue requestId,
                                                          QList<RequestOrderItemModel> items, int status) = 0;
    virtual QCoro::Task<QList<O2oCustomerInfoModel>> getO2OCustomerInfo(qint64 orderId) = 0;
    virtual QCoro::Task<QList<ChatMessageModel>> getChatMessages(qint64 orderId, qint64 restaurantId) = 0;
};

extern const Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider;

// The waiters of the restaurant, from the orders reply; an empty list when it has none.
extern const FutureProvider<QList<WaiterModel>> waitersProvider;
