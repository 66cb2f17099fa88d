/*
 * Counts the guest requests that still wait and marks a decision on one of them in a list of
 * orders. Both counts rest on isWaitingRequest, so a change to that test changes them together.
 */
#include "core/rules/waiting_requests.h"

#include <algorithm>

bool isWaitingRequest(const RequestOrderModel& request) {
    return request.requestStatus() == RequestStatus::waiting && !request.listItem.isEmpty();
}

qint64 waitingRequestCount(const O2OOrderModel& order) {
    return std::count_if(order.items.begin(), order.items.end(), isWaitingRequest);
}

qint64 waitingRequestCount(const QList<O2OOrderModel>& orders) {
    qint64 count = 0;
    for (const O2OOrderModel& order : orders)
        count += waitingRequestCount(order);
    return count;
}

QList<O2OOrderModel> withRequestDecided(QList<O2OOrderModel> orders, qint64 orderId, const JsonValue& requestId,
                                        RequestStatus decision) {
    // Works on the by-value copy, so the caller must take the returned list. The loops do not stop
    // at the first match: every order and request with the given ids is marked, and ids that match
    // nothing leave the list as it was.
    for (O2OOrderModel& order : orders) {
        if (order.orderId != orderId)
            continue;
        for (RequestOrderModel& request : order.items) {
            if (request.id == requestId)
                request.status = requestStatusCode(decision);
        }
    }
    return orders;
}
