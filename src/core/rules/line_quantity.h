#pragma once

#include <QtGlobal>

// The most portions one line of a selection holds.
inline constexpr qint64 kMaxLineQuantity = 999;
// From this many portions on, a typed quantity is confirmed before it is taken.
inline constexpr qint64 kLargeLineQuantity = 50;

enum class LineQuantityCheck {
    fits,
    // Taken once the waiter confirms it.
    large,
    // Refused: no line holds it.
    tooLarge,
};

LineQuantityCheck checkLineQuantity(qint64 quantity);
