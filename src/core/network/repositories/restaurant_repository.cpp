#include "core/network/repositories/restaurant_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<RestaurantRepository>> restaurantRepositoryProvider{
    QStringLiteral("restaurantRepositoryProvider"), [](Ref&) -> std::shared_ptr<RestaurantRepository> {
        throw MissingRepositoryError(QStringLiteral("RestaurantRepository"));
    }};
