#pragma once

#include "base/async/clock.h"
#include "core/changes/change_engine.h"
#include "core/network/repositories/customer_repository.h"
#include "core/network/repositories/order_repository.h"
#include "models/o2o_order_model.h"
#include "models/pending_online_decision.h"
#include "models/pending_order_change.h"
#include "models/reservation_model.h"
#include "models/responses/create_order_response.h"
#include "models/responses/orders_response.h"
#include "models/waiter_model.h"

#include <memory>
#include <optional>

// The changes of the waiter's orders and of guests' requests as the change engine runs them: what each sends,
// which read gives evidence and how the evidence maps to arrived, absent or undecided.

// The subject of a new order: its tables, sorted.
QString newOrderSubject(QList<qint64> tables);
// A new order for the tables in this waiter's open orders: found when exactly one order open on exactly these
// tables was opened by the waiter since it was sent (less the back end's clock leeway); absent when none; two or
// more could each be ours.
Evidence<CreateOrderResponse> newOrderIn(const OrdersResponseData& data, const PendingOrderChange& pending);
// What this waiter's orders say of a change of one of them (`me` is the waiter's user id). Moved: the order sits
// on the tables. Handed to another waiter: it left this waiter's orders.
// Cancelled: it holds no table, or it left them and the tables it held are free. A change of reservation: it sits
// on the tables with that reservation. An order gone from this waiter's orders otherwise cannot tell.
Evidence<CreateOrderResponse> orderChangeIn(const OrdersResponseData& data, const PendingOrderChange& change,
                                            qint64 me);
// What the guests' requests say of a decision: taken as asked, still open (absent), or decided otherwise or gone.
Evidence<bool> onlineDecisionIn(const QList<O2OOrderModel>& orders, const PendingOnlineDecision& pending);

// A new order for the tables, opened by the waiter, for the reservation if any.
ChangeRule<PendingOrderChange, CreateOrderResponse> newOrderRule(std::shared_ptr<OrderRepository> repository,
                                                                 std::shared_ptr<Clock> clock, QList<qint64> tableIds,
                                                                 qint64 waiterId,
                                                                 std::optional<ReservationModel> reservation);
// A move, change of reservation, cancellation or hand-over of the order, as `change` describes it (its sentAt is set
// when it goes); `me` is the signed-in waiter's user id.
ChangeRule<PendingOrderChange, CreateOrderResponse> orderChangeRule(std::shared_ptr<OrderRepository> repository,
                                                                    std::shared_ptr<Clock> clock,
                                                                    PendingOrderChange change, OrderModel order,
                                                                    std::optional<ReservationModel> reservation,
                                                                    std::optional<WaiterModel> waiter, qint64 me);
// A decision on a guest's request of the order.
ChangeRule<PendingOnlineDecision, bool> onlineDecisionRule(std::shared_ptr<OrderRepository> repository,
                                                           std::shared_ptr<Clock> clock, qint64 orderId,
                                                           JsonValue requestId, QList<RequestOrderItemModel> items,
                                                           RequestStatus decision, QString note);
// Attaches the customer of the phone number to the order from outside the checkout (the back end's look-up with the
// order does it); the reply of the look-up. Refused with nothing sent while the order's bill is frozen.
QCoro::Task<CustomerResponse> attachCustomer(std::shared_ptr<CustomerRepository> repository, qint64 orderId,
                                             QString phone);

// The decision on the request that is pending, for the person to answer; none when there is none. Fails when its
// record cannot be read.
std::optional<PendingOnlineDecision> pendingOnlineDecision(qint64 orderId, const JsonValue& requestId);
// Whether a decision accepting a guest's request of the order is pending (also one whose record cannot be read, which
// may be one): its dishes may yet reach the order's bill.
bool acceptancePending(qint64 orderId);
// What a recorded change of an order does, for the question that names it.
enum class OrderChangeKind { move, cancel, transfer, reservation };
OrderChangeKind orderChangeKind(const PendingOrderChange& change, qint64 me);
// What the last read-back of the new order on these tables, or of the change of the order, found.
ChangeFinding newOrderFinding(QList<qint64> tables);
ChangeFinding orderChangeFinding(qint64 orderId);
ChangeFinding onlineDecisionFinding(qint64 orderId, const JsonValue& requestId);
// Whether two changes of an order ask for the same thing.
bool sameOrderChange(const PendingOrderChange& left, const PendingOrderChange& right);
