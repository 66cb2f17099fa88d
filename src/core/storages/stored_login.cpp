/*
 * Hands out single parts of the stored login. The three public functions all go through readLogin,
 * which reads LocalStorage at each call and turns an exception into none, so callers see a damaged
 * login just as they see an absent one.
 */
#include "core/storages/stored_login.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/local_storage.h"

namespace {

std::optional<LoginResponse> readLogin() {
    try {
        return LocalStorage::getDataLogin();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The stored login was not read"), std::current_exception());
        return std::nullopt;
    }
}

} // namespace

std::optional<RestaurantModel> storedRestaurant() {
    const auto login = readLogin();
    return login ? login->restaurant : std::nullopt;
}

std::optional<qint64> storedRestaurantId() {
    const auto restaurant = storedRestaurant();
    return restaurant ? std::optional<qint64>(restaurant->id) : std::nullopt;
}

std::optional<qint64> storedUserId() {
    const auto login = readLogin();
    // A login may be stored without a user, hence both tests.
    return login && login->user ? std::optional<qint64>(login->user->id) : std::nullopt;
}
