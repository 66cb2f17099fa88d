/*
 * Grades a quantity: up to 49 fits, 50 to 999 is large, more is tooLarge.
 */
#include "core/rules/line_quantity.h"

LineQuantityCheck checkLineQuantity(qint64 quantity) {
    if (quantity > kMaxLineQuantity)
        return LineQuantityCheck::tooLarge;
    if (quantity >= kLargeLineQuantity)
        return LineQuantityCheck::large;
    return LineQuantityCheck::fits;
}
