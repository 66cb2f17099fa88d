#pragma once

#include "base/async/clock.h"
#include "base/async/single_run.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/customer_repository.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/reservation_repository.h"
#include "core/storages/pending_changes.h"
#include "models/pending_order_change.h"
#include "models/reservation_model.h"
#include "models/responses/orders_response.h"
#include "models/table_model.h"
#include "models/waiter_model.h"
#include "ui/session/order_change_results.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class OrderSelection;
class SessionEvents;

// The changes of the waiter's orders: a new order, a move or cancellation, a transfer to another waiter and the
// reservation an order serves, each with the read-back of an unknown outcome. They report through the session
// events and tell the order selection; none lets a failure escape: each returns the text to show.
class OrderChanges : public NotifierBase {
public:
    OrderChanges(std::shared_ptr<OrderRepository> orderRepository,
                 std::shared_ptr<ReservationRepository> reservationRepository,
                 std::shared_ptr<CustomerRepository> customerRepository, std::shared_ptr<OrderSelection> selection,
                 std::shared_ptr<SessionEvents> events, std::shared_ptr<Clock> clock);

    // Creates an order for the tables; with a reservation, marks it as the caller prepared it and looks up
    // its customer by phone number for the order. A second call while one runs is refused and sends nothing.
    // The order is recorded as pending in the settings store before it is sent; while it is pending (also after
    // a restart) a press for the same tables reads it back against its first baseline and sends nothing.
    QCoro::Task<CreateNewOrderResult> createNewOrder(QList<qint64> tableIds,
                                                     std::optional<ReservationModel> reservation);
    // Whether a new order for exactly these tables is pending (also when its record cannot be read): the screen
    // offers to check again rather than to create.
    bool hasPendingCreate(QList<qint64> tableIds) const;
    // Looks the customer up by phone number for the order; nothing is sent without a number or an order.
    QCoro::Task<AddCustomerToOrderResult> addCustomerToOrder(std::optional<qint64> orderId,
                                                             std::optional<QString> phone);
    // Moves the selected order to the tables or, with cancel, cancels it; its reservation follows (cancelled
    // without tables, else being processed at tableSelect). Sent once per intention like a transfer: an unknown
    // outcome is read back over the settle window and stays pending until evidence settles it.
    QCoro::Task<UpdateOrderResult> updateOrder(QList<qint64> tableIds, bool cancel = false,
                                               QList<TableModel> tableSelect = {});
    // Moves the order to the tables and hands it to the waiter (who may be its own); its reservation follows
    // the tables. None on success, else the text to show. A second call while one runs is refused. Recorded as
    // pending before it is sent: while a change of the order is pending, it is read back first.
    QCoro::Task<std::optional<QString>> transferOrder(QList<qint64> tableIds, OrderModel order, WaiterModel waiter,
                                                      QList<TableModel> tables);
    // Moves the selected order from one reservation to another (either may be none): the new one is being
    // processed, the previous one accepted again, both at the tables.
    QCoro::Task<UpdateOrderResult> updateReservationOrder(QList<qint64> tableIds,
                                                          std::optional<ReservationModel> previous,
                                                          std::optional<ReservationModel> reservation,
                                                          QList<TableModel> tables);
    // Gives the reservation (loaded when none is given) the code of the status and the tables, unless it
    // has them already. Never fails.
    QCoro::Task<> updateReservationStatus(QString id, ReservationStatus status, QList<TableModel> tables,
                                          std::optional<ReservationModel> reservation = std::nullopt);
    // Sends the reservation; up to three attempts, failures dropped.
    QCoro::Task<> updateReservation(ReservationModel reservation);
    // The reservation; none when it has none or after three failed attempts.
    QCoro::Task<std::optional<ReservationModel>> loadReservationInfo(QString id);

private:
    // Reloads the orders and tables into the selection, telling the user it checks with the server.
    QCoro::Task<OrdersResponseData> rereadOrders();
    // The orders now open on exactly these tables that this waiter opened since `since`: the new order when
    // there is exactly one.
    QCoro::Task<QList<qint64>> reconcileCreatedOrder(QList<qint64> tableIds, qint64 waiterId, DateTime since);
    // One read of the window for a new order (the order, when it is found, goes to `created`) or a change of an
    // existing order (moved, cancelled or handed over).
    QCoro::Task<Reconciled> readBackCreatedOrder(PendingOrderChange pending,
                                                 std::shared_ptr<std::optional<qint64>> created);
    QCoro::Task<Reconciled> readBackOrderChange(PendingOrderChange pending);
    // A new order exists: the progress ends, and an order made for a reservation takes its customer.
    QCoro::Task<CreateNewOrderResult> finishCreatedOrder(std::optional<qint64> orderId,
                                                         std::optional<ReservationModel> reservation);
    // The end of a new order whose outcome was unknown (the failure; none on a later press), read back over the
    // settle window against its first baseline: success when a read shows it, else the text (still checking, or
    // not found once the window has passed) with the back end's message of the failure beside it. Settled either
    // way, it is no longer pending.
    QCoro::Task<CreateNewOrderResult> settleUnknownCreate(PendingOrderChange pending,
                                                          std::optional<ReservationModel> reservation,
                                                          std::exception_ptr failure);
    // The same for a change of an existing order (the failure of its send, none for a later press): how the
    // read-back ended.
    QCoro::Task<Reconciled> settleUnknownChange(PendingOrderChange pending, std::exception_ptr failure);
    // Sends the change of an existing order (moved, cancelled or handed to `waiter`) once per intention: recorded
    // as pending first, settled by its reply or read back. While a change of the order is pending, it is read back
    // instead, and this change goes only once that one proved to differ from it and is settled.
    // Once it arrived, the order's reservation follows the tables (cancelled without tables).
    QCoro::Task<UpdateOrderResult> changeOrderOnce(PendingOrderChange change, OrderModel order,
                                                   std::optional<ReservationModel> reservation,
                                                   std::optional<WaiterModel> waiter, QList<TableModel> tables);
    // The change of the order that arrived: its reservation follows the tables and the progress ends.
    void finishOrderChange(const std::optional<ReservationModel>& reservation, const QList<TableModel>& tables);
    // The subject of a new order: its tables, sorted.
    static QString newOrderSubject(QList<qint64> tables);

    std::shared_ptr<OrderRepository> m_orderRepository;
    std::shared_ptr<ReservationRepository> m_reservationRepository;
    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<SessionEvents> m_events;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
    // New orders under their sorted tables, changes of an order under its id, each kept from before it is sent
    // until evidence settles it.
    PendingChanges<PendingOrderChange> m_pendingCreates{QStringLiteral("new_order")};
    PendingChanges<PendingOrderChange> m_pendingOrderChanges{QStringLiteral("order_change")};
    SingleRun m_creating;
    SingleRun m_transferring;
};

extern const Provider<std::shared_ptr<OrderChanges>> orderChangesProvider;
