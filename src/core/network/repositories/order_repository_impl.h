/*
 * Declares the class through which order work reaches the back end: opening and locking orders,
 * sending and cancelling dishes, printing bills, taking payment, and handling online orders and
 * chat. Callers hold it as an OrderRepository and await the task each method returns. The
 * collaborators come in through the constructor, so the class creates none of them itself. Two are
 * shared with other owners, while the printer check is held by value.
 */
#pragma once

#include "core/network/repositories/order_repository.h"
#include "core/network/rest_client.h"
#include "core/network/stored_data_source.h"
#include "core/services/host_ping.h"

#include <memory>

// The order repository over the back end's REST interface; holds no state. The stored data gives the login,
// the device id (also the one the chat address names) and keeps the order snapshots; the printer check tells
// which bill printers answer.
class OrderRepositoryImpl : public OrderRepository {
public:
    // The arguments are taken by value and moved into the fields, so a caller that passes
    // temporaries causes no extra reference counting. The initialisers stand in the order of the
    // field declarations, which is the order C++ runs them in.
    OrderRepositoryImpl(std::shared_ptr<RestClient> client, std::shared_ptr<StoredDataSource> stored,
                        HostPing printerAnswers)
        : m_client(std::move(client)), m_stored(std::move(stored)), m_printerAnswers(std::move(printerAnswers)) {}

    QCoro::Task<OrdersResponse> getOrders() override;
    // Models and lists are passed by value because a coroutine keeps its parameters in its own
    // frame. A reference parameter would refer to the caller's object, which may be gone by the
    // time the coroutine resumes after a suspension.
    QCoro::Task<CreateOrderResponse> createAndUpdateOrder(QList<qint64> tableIds, OrderModel order,
                                                          std::optional<ReservationModel> reservation, bool withSale,
                                                          std::optional<WaiterModel> waiterTransfer) override;
    QCoro::Task<void> lockOrder(qint64 orderId) override;
    // Yields no value, so awaiting it shows only that it finished or threw; checkStatusLockOrder
    // is the variant that hands back an answer.
    QCoro::Task<void> getStatusLockOrder(qint64 orderId) override;
    QCoro::Task<bool> checkStatusLockOrder(qint64 orderId) override;

    QCoro::Task<ProcessOrderResponse> processOrder(OrderModel order, QString note, QList<ProductModel> products,
                                                   double total) override;
    QCoro::Task<ProcessOrderResponse> cancelDishInOrder(QString contentCancelOrder, OrderModel order,
                                                        QList<ProductCheckoutModel> lines, double total) override;
    QCoro::Task<IpPrinterResult> getIpPrinterOrder(OrderModel order, QList<qint64> printerTypes) override;
    QCoro::Task<IpPrinterResult> getPrinterBill(OrderModel order, QList<qint64> wantedTypes) override;
    QCoro::Task<PrintBillResult> processOrderPrintBill(QList<IpOrderModel> printers, OrderModel order, TicketKind kind,
                                                       std::optional<qint64> orderTime,
                                                       PrintBillContent content) override;
    QCoro::Task<void> confirmRecallCancel(qint64 cancelId) override;

    QCoro::Task<ProductCheckoutResponse> getProductCheckout(std::optional<OrderModel> order) override;
    QCoro::Task<DataBillResponse> getDataBill(qint64 orderId) override;
    QCoro::Task<bool> payment(PaymentParam param) override;
    QCoro::Task<void> sendPaymentRating(QList<CustomerRating> ratings, qint64 orderId) override;
    QCoro::Task<OrderInvoice> getOrderInvoice(qint64 orderId) override;
    QCoro::Task<void> updateOrderInvoice(qint64 orderId, OrderInvoice invoice) override;

    QCoro::Task<QList<O2OOrderModel>> getOrderToOnline() override;
    QCoro::Task<void> updateStatusRequestOrderO2O(QString notes, qint64 orderId, JsonValue requestId,
                                                  QList<RequestOrderItemModel> items, int status) override;
    QCoro::Task<QList<O2oCustomerInfoModel>> getO2OCustomerInfo(qint64 orderId) override;
    QCoro::Task<QList<ChatMessageModel>> getChatMessages(qint64 orderId, qint64 restaurantId) override;

private:
    std::shared_ptr<RestClient> m_client;
    std::shared_ptr<StoredDataSource> m_stored;
    HostPing m_printerAnswers;
};
