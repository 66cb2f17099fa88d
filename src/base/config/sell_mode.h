#pragma once

#include <QString>

// How the waiter sells. The value is the order type as the settings store it: 1 online, 2 at the restaurant
// (the default). A stored type that is neither keeps its value and is neither mode.
enum class SellMode : int { online = 1, atRestaurant = 2 };

// The mode's name in the current language: online, or at the restaurant for any other value.
QString sellModeName(SellMode mode);
