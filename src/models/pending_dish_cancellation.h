#pragma once

#include "base/records/record.h"
#include "models/product_checkout_model.h"

// A dish cancellation whose outcome the back end has not confirmed: the reason, the lines with their units to
// cancel, the order's last round and its waiting cancel requests read before the first attempt, and when it was
// first sent, and whether the order's frozen bill let it through. Kept until evidence settles it.
struct PendingDishCancellation {
    qint64 orderId = -1;
    QString reason;
    QList<ProductCheckoutModel> lines;
    qint64 lastRoundBefore = 0;
    QList<qint64> requestsBefore;
    DateTime sentAt;
    // It takes off the units added to a paid order since its payment was reported: its arrival counts them with the
    // payment kept.
    bool letThrough = false;

    static constexpr const char* kName = "PendingDishCancellation";
    static constexpr auto fields() {
        using T = PendingDishCancellation;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(),
                          field("reason", &T::reason),
                          field("lines", &T::lines).required(),
                          field("lastRoundBefore", "last_round_before", &T::lastRoundBefore).required(),
                          field("requestsBefore", "requests_before", &T::requestsBefore),
                          field("sentAt", "sent_at", &T::sentAt).required(),
                          field("letThrough", "let_through", &T::letThrough)};
    }
    bool operator==(const PendingDishCancellation&) const = default;
};
