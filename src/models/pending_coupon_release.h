#pragma once

#include "base/records/record.h"

// A coupon release whose outcome the back end has not confirmed: the order, the coupon, and when it was first
// sent. Kept until evidence settles it.
struct PendingCouponRelease {
    qint64 orderId = -1;
    QString couponId;
    DateTime sentAt;

    static constexpr const char* kName = "PendingCouponRelease";
    static constexpr auto fields() {
        using T = PendingCouponRelease;
        return std::tuple{field("orderId", "order_id", &T::orderId).required(),
                          field("couponId", "coupon_id", &T::couponId).required(),
                          field("sentAt", "sent_at", &T::sentAt).required()};
    }
    bool operator==(const PendingCouponRelease&) const = default;
};
