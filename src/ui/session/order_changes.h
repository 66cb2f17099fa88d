#pragma once

#include "base/async/clock.h"
#include "base/async/single_run.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/changes/change_engine.h"
#include "core/changes/change_result.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/customer_repository.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/reservation_repository.h"
#include "models/pending_order_change.h"
#include "models/reservation_model.h"
#include "models/responses/orders_response.h"
#include "models/table_model.h"
#include "models/waiter_model.h"
#include "ui/session/order_change_results.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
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
    QCoro::Task<UpdateOrderResult> transferOrder(QList<qint64> tableIds, OrderModel order, WaiterModel waiter,
                                                 QList<TableModel> tables);
    // Moves the selected order from one reservation to another (either may be none): the new one is being
    // processed, the previous one accepted again, both at the tables.
    QCoro::Task<UpdateOrderResult> updateReservationOrder(QList<qint64> tableIds,
                                                          std::optional<ReservationModel> previous,
                                                          std::optional<ReservationModel> reservation,
                                                          QList<TableModel> tables);
    // What follows a change of reservation that arrived (by its reply or the waiter's answer): the order's
    // reservation is the new one, which is being processed, and the previous one is accepted again.
    void finishReservationChange(qint64 orderId, const std::optional<ReservationModel>& previous,
                                 const std::optional<ReservationModel>& reservation, const QList<TableModel>& tables);
    // Gives the reservation (loaded when none is given) the code of the status and the tables, unless it
    // has them already. Never fails.
    QCoro::Task<> updateReservationStatus(QString id, ReservationStatus status, QList<TableModel> tables,
                                          std::optional<ReservationModel> reservation = std::nullopt);
    // Sends the reservation; up to three attempts, failures dropped.
    QCoro::Task<> updateReservation(ReservationModel reservation);
    // The reservation; none when it has none or after three failed attempts.
    QCoro::Task<std::optional<ReservationModel>> loadReservationInfo(QString id);

    // The person's answer for the new order on exactly these tables, or the change of the order on record, taken
    // once the engine's own evidence cannot tell (see answerChange): either forgets it, as done or so that the next
    // press sends again. Fail when the store refuses.
    QCoro::Task<AnswerOutcome> answerPendingCreate(QList<qint64> tableIds, bool created, ConfirmAnswer confirm);
    QCoro::Task<AnswerOutcome> answerPendingChange(OrderModel order, bool arrived, ConfirmAnswer confirm);
    // The new order or the change of the order on record; none when none is pending. Fail when its record cannot be
    // read.
    std::optional<PendingOrderChange> pendingCreateOf(QList<qint64> tableIds) const;
    std::optional<PendingOrderChange> pendingChangeOf(const OrderModel& order) const;

private:
    // How a change of an existing order ended, with the text to show unless it arrived.
    struct SentChange {
        ChangeEnd end = ChangeEnd::unknown;
        QString text;
        // The order the back end named in its reply, once it arrived.
        std::optional<qint64> orderId;
        // What ended so is an earlier change of the order on record, not this one.
        bool earlier = false;
        // The order's reservation now, when an earlier change of reservation was found carried out before this one
        // went (null: none).
        std::optional<JsonValue> reservationNow;
        // Turned down on the device before anything was sent (CallOutcome::declined).
        bool declined = false;
    };
    // A change of reservation found carried out: the selected order serves its reservation now.
    void followReservation(const PendingOrderChange& carriedOut);
    // Tells the user it checks with the server, while this owner lives.
    std::function<void()> checkingWithServer();
    // A new order exists: the progress ends, and an order made for a reservation takes its customer.
    QCoro::Task<CreateNewOrderResult> finishCreatedOrder(std::optional<qint64> orderId,
                                                         std::optional<ReservationModel> reservation);
    // Sends the change of an existing order (moved, cancelled or handed to `waiter`)
    // once per intention. While a change of the order is pending, it is settled first, and this change goes in the
    // same press only once that one proved to differ from it.
    QCoro::Task<SentChange> sendOrderChange(PendingOrderChange change, OrderModel order,
                                            std::optional<ReservationModel> reservation,
                                            std::optional<WaiterModel> waiter);
    // The same, and once it arrived the order's reservation follows the tables (cancelled without tables).
    QCoro::Task<UpdateOrderResult> changeOrderOnce(PendingOrderChange change, OrderModel order,
                                                   std::optional<ReservationModel> reservation,
                                                   std::optional<WaiterModel> waiter, QList<TableModel> tables);
    // The change of the order that arrived: its reservation follows the tables and the progress ends.
    void finishOrderChange(const std::optional<ReservationModel>& reservation, const QList<TableModel>& tables);

    std::shared_ptr<OrderRepository> m_orderRepository;
    std::shared_ptr<ReservationRepository> m_reservationRepository;
    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<SessionEvents> m_events;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
    SingleRun m_creating;
    SingleRun m_transferring;
};

extern const Provider<std::shared_ptr<OrderChanges>> orderChangesProvider;
