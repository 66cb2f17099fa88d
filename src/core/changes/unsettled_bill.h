#pragma once

#include "models/order_model.h"

#include <QString>

#include <optional>

// Money only for a settled bill: no payment is asked and no bill posted while a change of the order's bill that this
// device sent is still unsettled. Every way to the money asks here first.
namespace unsettled_bill {

// The changes of an order's bill that the device keeps a record of until they settle. A recall of a cancel request
// keeps none: until it lands its request still waits on the order, and no payment starts while one waits.
enum class Change {
    kitchenSend,
    dishCancellation,
    requestAccepted,
    // The bill itself: its post reads it back, so neither the post nor the way to it waits for it.
    bill,
};

// None when every change of the order's bill recorded under this server (and this account, for a person's change)
// has settled; else one still pending, the bill only when no other is. A record that cannot be read counts as pending.
std::optional<Change> changeOf(qint64 orderId);
// The refusal while the change is pending: the change, the order, and the control that checks it again.
QString refusalText(Change change, const OrderModel& order);
// None while money may be asked for the order (a QR code, a gateway address); else the refusal. A refusal is logged.
std::optional<QString> refusal(const OrderModel& order);
// The same before the bill is posted and on the way to its post, which checks a pending bill again itself.
std::optional<QString> refusalBeforePost(const OrderModel& order);

} // namespace unsettled_bill
