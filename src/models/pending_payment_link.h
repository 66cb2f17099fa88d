#pragma once

#include "base/records/record.h"

#include <QString>

// A payment link or payment code asked of the payment server that got no reply: it may have been made and paid. The
// bill total, the method and the account it was asked for, and when. Kept with its order until the cashier answers
// or a request of the same bill gets a reply.
struct PendingPaymentLink {
    qint64 orderId = -1;
    double total = 0.0;
    qint64 method = -1;
    QString account;
    DateTime sentAt;

    static constexpr const char* kName = "PendingPaymentLink";
    static constexpr auto fields() {
        using T = PendingPaymentLink;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(), field("total", &T::total),
                          field("method", &T::method), field("account", &T::account),
                          field("sentAt", "sent_at", &T::sentAt)};
    }
    bool operator==(const PendingPaymentLink&) const = default;
};
