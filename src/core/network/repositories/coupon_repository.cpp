#include "core/network/repositories/coupon_repository.h"

#include "core/network/repositories/coupon_repository_impl.h"

const Provider<std::shared_ptr<CouponRepository>> couponRepositoryProvider{
    QStringLiteral("couponRepositoryProvider"), [](Ref&) -> std::shared_ptr<CouponRepository> {
        return std::make_shared<CouponRepositoryImpl>();
    }};
