#pragma once

#include "models/o2o_order_model.h"

#include <QList>

// Whether the guests' request waits for the restaurant: neither accepted nor cancelled, and naming a dish.
bool isWaitingRequest(const RequestOrderModel& request);

// The waiting requests of an online order.
qint64 waitingRequestCount(const O2OOrderModel& order);
// The waiting requests of all the online orders.
qint64 waitingRequestCount(const QList<O2OOrderModel>& orders);

// The orders with the request of that id of the order decided as given, as the back end now holds it.
QList<O2OOrderModel> withRequestDecided(QList<O2OOrderModel> orders, qint64 orderId, const JsonValue& requestId,
                                        RequestStatus decision);
