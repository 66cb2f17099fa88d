#pragma once

#include "base/records/record.h"

#include <QList>
#include <QString>

// The coupon releases of an order that failed after their page had closed, each as the text that names its code;
// kept until the order's checkout opens again and tells the cashier.
struct UnreleasedCoupons {
    qint64 orderId = -1;
    QList<QString> failures;
    DateTime sentAt;

    static constexpr const char* kName = "UnreleasedCoupons";
    static constexpr auto fields() {
        using T = UnreleasedCoupons;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(), field("failures", &T::failures),
                          field("sentAt", "sent_at", &T::sentAt)};
    }
    bool operator==(const UnreleasedCoupons&) const = default;
};
