/*
 * Defines the provider that joins the REST client with the stored data, which supplies the
 * restaurant and device ids the payment requests need.
 */
#include "core/network/repositories/restaurant_repository.h"

#include "core/network/repositories/restaurant_repository_impl.h"
#include "core/network/rest_client_provider.h"
#include "core/storages/settings_stored_data.h"

const Provider<std::shared_ptr<RestaurantRepository>> restaurantRepositoryProvider{
    QStringLiteral("restaurantRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<RestaurantRepository> {
        return std::make_shared<RestaurantRepositoryImpl>(ref.read(restClientProvider), ref.read(storedDataProvider));
    }};
