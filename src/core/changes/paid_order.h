#pragma once

#include "core/storages/local_storage.h"
#include "models/order_history.h"
#include "models/product_checkout_model.h"
#include "models/reported_payment_model.h"

#include <QList>
#include <QString>

#include <optional>

// The paid order: once the payment server reported the guest's payment, the order's bill is the one charged until
// it is posted. Every operation that changes an order's bill or removes the order asks here first.
namespace paid_order {

// What freezes an order's bill: the payment kept for it, or its record that does not read (none then).
struct Freeze {
    std::optional<ReportedPaymentModel> payment;
    bool operator==(const Freeze&) const = default;
};

// None while the order's bill may change; a kept payment that does not read freezes it.
std::optional<Freeze> freezeOf(qint64 orderId);
// None while the order's bill may change; else the text that names the payment and the way on.
std::optional<QString> refusal(qint64 orderId);
// The text of a freeze: the payment (amount, method, time), or that its record does not read, and the way on.
QString refusalText(const Freeze& freeze);
// The one cancellation a frozen bill lets through: the one that takes off exactly the units added to the order since
// its payment was reported (`lines` and `rounds` as read back now) that no cancellation let through took off yet. In
// all, the units let through never exceed those added, whatever a later read shows. False for any other, and when the
// payment cannot be read or kept no lines.
bool letsCancellationThrough(qint64 orderId, const QList<ProductCheckoutModel>& lines,
                             const QList<ProductCheckoutModel>& cancelled, const QList<OrderHistory>& rounds = {});
// The writes that count the units of a cancellation let through as taken off the order's frozen bill, for the
// transaction of its arrival; none when no payment is kept for the order. A payment that cannot be read or kept is
// logged and left as it is.
QList<PendingWrite> cancelledThroughWrites(qint64 orderId, const QList<ProductCheckoutModel>& cancelled);
// The text that tells the cashier the order was cancelled with the guest's payment still kept for it; none when
// none is kept.
std::optional<QString> cancelledWithPayment(qint64 orderId);
// The guest's payment as the cashier reads it: amount, method and time.
QString paymentText(const ReportedPaymentModel& payment);

// The operations that change an order's bill or remove the order, wherever they are started: each asks
// refusalOf() before anything of it goes. A change recorded before the payment is still read back and settled.
enum class BillOperation {
    // Dishes to the kitchen: from the cart, the menu or a guest's request.
    kitchenSend,
    // A guest's request taken into the order (refusing it changes nothing).
    requestAccepted,
    // The whole order cancelled.
    orderCancelled,
    // Ordered dishes cancelled.
    dishesCancelled,
    // A cancel request withdrawn: its dishes are billed again.
    cancelRecalled,
    // A customer attached to the order from outside the checkout (a reservation's): the bill takes their policies.
    customerAttached,
};
inline constexpr BillOperation kBillOperations[] = {
    BillOperation::kitchenSend,     BillOperation::requestAccepted, BillOperation::orderCancelled,
    BillOperation::dishesCancelled, BillOperation::cancelRecalled,  BillOperation::customerAttached,
};
// None while the operation may change the order; else the refusal() text. A refusal is logged.
std::optional<QString> refusalOf(BillOperation operation, qint64 orderId);
// Returns while the operation may change the order; else throws the refusal, declined with nothing sent
// (AppException, CallOutcome::declined).
void refuseIfFrozen(BillOperation operation, qint64 orderId);

// The writes that forget what the device keeps of the payment of an order that is posted or gone: the kept payment
// and the payment request without a reply, for a caller's transaction.
QList<PendingWrite> paymentRecordsRemoval(qint64 orderId);

} // namespace paid_order
