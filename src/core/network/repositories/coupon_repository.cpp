#include "core/network/repositories/coupon_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<CouponRepository>> couponRepositoryProvider{
    QStringLiteral("couponRepositoryProvider"), [](Ref&) -> std::shared_ptr<CouponRepository> {
        throw MissingRepositoryError(QStringLiteral("CouponRepository"));
    }};
