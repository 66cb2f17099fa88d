/*
 * Applies a decision to the held orders, then recounts from the changed list, so both change in
 * one update.
 */
#include "ui/session/online_requests.h"

#include "core/rules/waiting_requests.h"

void OnlineRequests::requestDecided(qint64 orderId, const JsonValue& requestId, RequestStatus decision) {
    update([&](OnlineRequestsState& next) {
        next.o2oDatas = withRequestDecided(next.o2oDatas, orderId, requestId, decision);
        next.o2oRequest = waitingRequestCount(next.o2oDatas);
    });
}
