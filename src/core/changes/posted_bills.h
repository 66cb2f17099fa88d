#pragma once

#include "core/storages/local_storage.h"
#include "models/pending_bill_post.h"

#include <QList>

#include <optional>

// The bills found posted on this server (by the post's reply, also a late one, a read-back or the cashier's answer),
// kept in the settings store under the server and the order, whatever account is signed in, until a read of the open
// orders shows the order gone: nothing posts such an order's bill again, whatever page is open or closed.
namespace posted_bills {

// What is known of an order's posted bill: the bill as it went, none when its record does not read.
struct Posted {
    std::optional<PendingBillPost> bill;
    bool operator==(const Posted&) const = default;
};

// The order's bill known posted on this server; none when none is. Fails when the store cannot be read.
std::optional<Posted> find(qint64 orderId);
// The write that keeps the order's bill as posted (as it went, when that is known), for a caller's transaction.
PendingWrite write(qint64 orderId, const std::optional<PendingBillPost>& bill);
// The write that forgets the order's posted bill, for a caller's transaction.
PendingWrite removal(qint64 orderId);
// The orders of this server whose bill is kept as posted. Fails when the store cannot be read.
QList<qint64> orders();

} // namespace posted_bills
