#pragma once

#include "models/restaurant_model.h"

#include <QtGlobal>

#include <optional>

// What screens read of the stored login. None when nothing is stored or the stored login cannot be read;
// a failure to read is logged.
std::optional<RestaurantModel> storedRestaurant();
std::optional<qint64> storedRestaurantId();
std::optional<qint64> storedUserId();
