#pragma once

#include "core/rules/reported_payment_rules.h"
#include "core/storages/local_storage.h"
#include "models/reported_payment_model.h"

#include <QList>

#include <optional>

// The payment the payment server reported for an order whose bill is not posted yet, kept in the pending-record
// store under the server and the order: every account on the server sees it (after a log-out, a switch of account
// or a hand-over), it outlives the page and the app and is never read for another restaurant's order of the same id.
namespace kept_payment {

// The kind of its records in the store.
QString kind();
// The order's payment on this server; none when there is none. One an earlier version kept under this account is
// moved to the server. Fails when it cannot be read.
std::optional<ReportedPaymentModel> find(qint64 orderId);
// Fails when it cannot be written; the payment is then still the order's for this run (found, and written again at
// each find).
void keep(const ReportedPaymentModel& payment);
// The payments of this server the store refused to keep, held for the run: listed with the records.
QList<ReportedPaymentModel> unkept();
// Forgets the order's payment on this server; one an earlier version kept for any server stays for the cashier.
void forget(qint64 orderId);
// The same as writes, for a caller's transaction.
QList<PendingWrite> removal(qint64 orderId);
// The write that adds `units` to those cancelled through the frozen bill since the order's payment was reported, for
// the transaction of that cancellation's arrival; none when no payment is kept for the order. Fails when the payment
// cannot be read or the store refused to keep it.
QList<PendingWrite> cancelledThroughWrite(qint64 orderId, const reported_payment_rules::DishUnits& units);

// A payment an earlier version kept for an order of that id, on whatever server and account: it is applied only
// once the cashier confirms it belongs here (adopt). None when there is none or it cannot be read.
std::optional<ReportedPaymentModel> findUnscoped(qint64 orderId);
// Keeps the earlier version's payment as this server's, in one transaction.
void adopt(const ReportedPaymentModel& payment);
// Forgets the payment an earlier version kept for an order of that id, once the cashier confirmed it is not this
// order's; fails when the store refuses.
void forgetUnscoped(qint64 orderId);

} // namespace kept_payment
