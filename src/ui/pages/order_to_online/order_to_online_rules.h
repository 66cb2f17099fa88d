#pragma once

#include "ui/pages/order_to_online/order_to_online_state.h"

#include <QList>

#include <optional>

// The page's order record of an online order: its id, table name, QR links and code.
OrderModel pageOrderOf(const O2OOrderModel& online);

// The user's online orders of the reply, each once, with the waiting requests of every online order of
// the same id, most first (ties in reply order). Without a user id, none.
OrderCountMap pendingCounts(const QList<O2OOrderModel>& reply, std::optional<qint64> userId);

// The same orders in the same order, their counts of waiting requests taken again from `datas`.
OrderCountMap recounted(const OrderCountMap& orders, const QList<O2OOrderModel>& datas);

// The requests the request list shows for the order: those of the online orders with its id and table
// name, in the status of the filter (all: any), with dishes, sorted by request time (newest first when
// newestFirst); a request without a time keeps its place.
QList<RequestOrderModel> visibleRequests(const QList<O2OOrderModel>& datas, const std::optional<OrderModel>& order,
                                         RequestProcessingStatus filter, bool newestFirst);

// The decision a pending decision stands for.
RequestStatus decisionOf(const PendingOnlineDecision& pending);

// The printers in order, the first of each address and port.
QList<IpOrderModel> distinctPrinters(const QList<IpOrderModel>& printers);

// The stored notices of the order, when it is among the listed ids, whose title is not blank, newest first;
// a notice without a time counts as `now`.
QList<NotificationModel> noticesOfOrder(const QList<NotificationModel>& stored, qint64 orderId,
                                        const QList<qint64>& listedIds, const DateTime& now);
