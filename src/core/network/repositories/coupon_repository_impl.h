#pragma once

#include "core/network/repositories/coupon_repository.h"
#include "core/network/rest_client.h"

#include <memory>

// Coupon look-up and release over the back end's REST interface.
class CouponRepositoryImpl : public CouponRepository {
public:
    explicit CouponRepositoryImpl(std::shared_ptr<RestClient> client) : m_client(std::move(client)) {}

    QCoro::Task<CouponResponse> getCouponByCode(QString code, OrderModel order, qint64 numberOfAdults,
                                                double total) override;
    QCoro::Task<bool> unblockCouponCode(QString couponId, OrderModel order) override;

private:
    std::shared_ptr<RestClient> m_client;
};
