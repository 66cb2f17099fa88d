/*
 * Derives what the page shows from the back end's online orders, the stored notices and the
 * printers. The functions keep no state and return new values, so the notifier can call them while
 * it prepares the next state. pageOrderOf makes the record that pendingCounts lists with its
 * count, and recounted later renews the counts under the same records. The others filter, sort or
 * translate for the request list, the notices, the printer choice and a pending decision.
 */
#include "ui/pages/order_to_online/order_to_online_rules.h"

#include "core/rules/waiting_requests.h"

#include <QSet>

#include <algorithm>

// Fills only these fields; the others keep their defaults. Two online orders that agree in them
// give equal records, which is how pendingCounts drops repeats.
OrderModel pageOrderOf(const O2OOrderModel& online) {
    OrderModel order;
    order.id = online.orderId;
    order.name = online.tableName;
    order.isRestore = 0;
    order.qrO2O = online.qrOrderO2o;
    order.orderCode = online.orderCode;
    return order;
}

OrderCountMap pendingCounts(const QList<O2OOrderModel>& reply, std::optional<qint64> userId) {
    QList<OrderModel> orders;
    if (userId) {
        for (const O2OOrderModel& online : reply) {
            if (online.userId != *userId)
                continue;
            const OrderModel order = pageOrderOf(online);
            if (!orders.contains(order))
                orders << order;
        }
    }
    QList<OrderCountMap::Entry> entries;
    for (const OrderModel& order : orders) {
        // Counted over the whole reply by id, not just over the user's part: if id 7 occurs twice
        // with 2 and 1 waiting requests, order 7 gets 3, even when the second belongs to another
        // user.
        qint64 count = 0;
        for (const O2OOrderModel& online : reply) {
            if (online.orderId == order.id)
                count += waitingRequestCount(online);
        }
        entries.append({order, count});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const OrderCountMap::Entry& a, const OrderCountMap::Entry& b) { return a.second > b.second; });
    return OrderCountMap(std::move(entries));
}

// Does not sort again, so an order keeps its place when its count changes: counts of 3 and 1 that
// become 0 and 2 stay in that sequence. An order no longer in `datas` stays listed with 0.
OrderCountMap recounted(const OrderCountMap& orders, const QList<O2OOrderModel>& datas) {
    QList<OrderCountMap::Entry> entries;
    for (const OrderCountMap::Entry& entry : orders.entries()) {
        qint64 count = 0;
        for (const O2OOrderModel& online : datas) {
            if (online.orderId == entry.first.id)
                count += waitingRequestCount(online);
        }
        entries.append({entry.first, count});
    }
    return OrderCountMap(std::move(entries));
}

QList<RequestOrderModel> visibleRequests(const QList<O2OOrderModel>& datas, const std::optional<OrderModel>& order,
                                         RequestProcessingStatus filter, bool newestFirst) {
    if (!order)
        return {};
    QList<RequestOrderModel> requests;
    for (const O2OOrderModel& online : datas) {
        if (online.orderId != order->id || online.tableName != order->name)
            continue;
        for (const RequestOrderModel& request : online.items) {
            if (filter != RequestProcessingStatus::all && request.processingStatus() != filter)
                continue;
            if (!request.listItem.isEmpty())
                requests << request;
        }
    }
    // Insertion sort: a request without a time compares equal to every other, which no strict weak
    // ordering allows; each request moves up only past those it is strictly before.
    for (qsizetype i = 1; i < requests.size(); ++i) {
        // With times 10, none and 12, newest first, nothing moves: 12 stops at the request without
        // a time. Such a request splits the list into parts that are sorted separately. Equal
        // times are not swapped and keep their order.
        for (qsizetype j = i; j > 0; --j) {
            const auto& earlier = requests[j - 1].timeOrder;
            const auto& later = requests[j].timeOrder;
            if (!earlier || !later)
                break;
            const bool before = newestFirst ? *earlier < *later : *later < *earlier;
            if (!before)
                break;
            requests.swapItemsAt(j - 1, j);
        }
    }
    return requests;
}

QList<IpOrderModel> distinctPrinters(const QList<IpOrderModel>& printers) {
    QSet<QString> keys;
    QList<IpOrderModel> kept;
    for (const IpOrderModel& printer : printers) {
        // Ip and port make the key: one ip with two ports counts as two printers, while records
        // that differ only in name count as one.
        const QString key = printer.ip + QLatin1Char(':') + QString::number(printer.port);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        kept << printer;
    }
    return kept;
}

QList<NotificationModel> noticesOfOrder(const QList<NotificationModel>& stored, qint64 orderId,
                                        const QList<qint64>& listedIds, const DateTime& now) {
    QList<NotificationModel> notices;
    for (const NotificationModel& notice : stored) {
        // For an order that is not listed no notice passes, so the result is empty.
        if (notice.orderId == orderId && listedIds.contains(notice.orderId) && !notice.title.trimmed().isEmpty())
            notices << notice;
    }
    // One `now` serves the whole sort; a clock read at each comparison could give the same notice
    // different times and break the ordering. The operands are swapped to put the newest first,
    // and notices without a time keep their stored order among themselves.
    std::stable_sort(notices.begin(), notices.end(), [&now](const NotificationModel& a, const NotificationModel& b) {
        return b.datetime.value_or(now) < a.datetime.value_or(now);
    });
    return notices;
}

// Any code other than the accepted one, an unknown one included, reads as cancelled.
RequestStatus decisionOf(const PendingOnlineDecision& pending) {
    return pending.status == requestStatusCode(RequestStatus::accepted) ? RequestStatus::accepted
                                                                        : RequestStatus::cancelled;
}
