/*
 * Maps the feed's status code to a payment state, treating unknown codes as processing.
 */
#include "models/notification_model.h"

OrderStatus ChangeOrderModel::orderStatus() const {
    switch (status) {
    case 16:
        return OrderStatus::paying;
    case 20:
        return OrderStatus::complete;
    default:
        return OrderStatus::processing;
    }
}
