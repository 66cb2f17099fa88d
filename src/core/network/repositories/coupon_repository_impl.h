#pragma once

#include "core/network/repositories/coupon_repository.h"

// Coupon look-up and release over the back end's REST interface.
class CouponRepositoryImpl : public CouponRepository {
public:
    QCoro::Task<CouponResponse> getCouponByCode(QString code, OrderModel order, qint64 numberOfAdults,
                                                double total) override;
    QCoro::Task<bool> unblockCouponCode(QString couponId, OrderModel order) override;
};
