#pragma once

// How the waiter sells. The value is the order type as the settings store it: 1 online, 2 at the restaurant
// (the default). A stored type that is neither keeps its value and is neither mode.
enum class SellMode : int { online = 1, atRestaurant = 2 };
