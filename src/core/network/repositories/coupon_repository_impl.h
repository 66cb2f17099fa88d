/*
 * Declares the coupon repository that shares ownership of the REST client and the stored data;
 * both methods return tasks and take their arguments by value.
 */
#pragma once

#include "core/network/repositories/coupon_repository.h"
#include "core/network/rest_client.h"
#include "core/network/stored_data_source.h"

#include <memory>

// Coupon look-up and release over the back end's REST interface.
class CouponRepositoryImpl : public CouponRepository {
public:
    CouponRepositoryImpl(std::shared_ptr<RestClient> client, std::shared_ptr<StoredDataSource> stored)
        : m_client(std::move(client)), m_stored(std::move(stored)) {}

    QCoro::Task<CouponResponse> getCouponByCode(QString code, OrderModel order, qint64 numberOfAdults,
                                                double total) override;
    QCoro::Task<bool> unblockCouponCode(QString couponId, OrderModel order) override;

private:
    std::shared_ptr<RestClient> m_client;
    // Asked for the restaurant id during each coupon look-up, not at construction;
    // unblockCouponCode does not use it.
    std::shared_ptr<StoredDataSource> m_stored;
};
