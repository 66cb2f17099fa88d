/*
 * Defines the provider that creates the REST coupon repository from two other providers: the REST
 * client and the stored data holding the restaurant id.
 */
#include "core/network/repositories/coupon_repository.h"

#include "core/network/repositories/coupon_repository_impl.h"
#include "core/network/rest_client_provider.h"
#include "core/storages/settings_stored_data.h"

const Provider<std::shared_ptr<CouponRepository>> couponRepositoryProvider{
    QStringLiteral("couponRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<CouponRepository> {
        return std::make_shared<CouponRepositoryImpl>(ref.read(restClientProvider), ref.read(storedDataProvider));
    }};
