#pragma once

#include "base/records/date_time.h"
#include "base/records/record.h"

#include <QList>

// A new order, a transfer, a move, a change of reservation or a cancellation whose outcome the back end has not yet
// confirmed: the tables it was sent for and those the order held before, the order it changes (0 for a new order),
// the waiter who opens or holds it afterwards, whether it cancels the order, whether it sets the order's
// reservation (and to which, null for none), and when it was first sent (the baseline of its read-backs). Kept
// until evidence settles it.
struct PendingOrderChange {
    QList<qint64> tables;
    QList<qint64> previousTables;
    qint64 orderId = 0;
    qint64 waiterId = -1;
    bool cancel = false;
    bool reservationChange = false;
    JsonValue reservationId;
    DateTime sentAt;

    static constexpr const char* kName = "PendingOrderChange";
    static constexpr auto fields() {
        using T = PendingOrderChange;
        return std::tuple{field("tables", &T::tables).required(),
                          field("previousTables", "previous_tables", &T::previousTables),
                          field("orderId", "order_id", &T::orderId),
                          field("waiterId", "waiter_id", &T::waiterId),
                          field("cancel", &T::cancel),
                          field("reservationChange", "reservation_change", &T::reservationChange),
                          field("reservationId", "reservation_id", &T::reservationId),
                          field("sentAt", "sent_at", &T::sentAt).required()};
    }
    bool operator==(const PendingOrderChange&) const = default;
};
