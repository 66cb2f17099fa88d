#include "core/network/repositories/restaurant_repository.h"

#include "core/network/repositories/restaurant_repository_impl.h"

const Provider<std::shared_ptr<RestaurantRepository>> restaurantRepositoryProvider{
    QStringLiteral("restaurantRepositoryProvider"), [](Ref&) -> std::shared_ptr<RestaurantRepository> {
        return std::make_shared<RestaurantRepositoryImpl>();
    }};
