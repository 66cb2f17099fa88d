#pragma once

#include "base/state/provider.h"
#include "models/order_model.h"
#include "models/responses/coupon_response.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

// Coupons of an order. Fails only with AppException.
class CouponRepository {
public:
    virtual ~CouponRepository() = default;
    virtual QCoro::Task<CouponResponse> getCouponByCode(QString code, OrderModel order, qint64 numberOfAdults,
                                                        double total) = 0;
    // True when the server released the coupon; never false.
    virtual QCoro::Task<bool> unblockCouponCode(QString couponId, OrderModel order) = 0;
};

extern const Provider<std::shared_ptr<CouponRepository>> couponRepositoryProvider;
