#pragma once

#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"
#include "models/order_model.h"

#include <QList>
#include <QStringList>

// What a read of the open orders settles of what the device keeps of this server's orders. A bill known posted is
// forgotten once its order has left them (a clean-up of it still due runs first); every other record of an order that
// left is marked so, for the pending list to name it with its way to be forgotten.
namespace left_orders {

// The kinds of records kept by order: their subject is the order's id.
const QStringList& orderKinds();

// What was kept of orders when a read of the open orders started: the read settles only these, and only in the scopes
// it was made in.
struct ReadStart {
    LocalStorage::KeptScopes scopes;
    // The orders whose bill is known posted, and those with a record kept by order.
    QList<qint64> posted;
    QList<qint64> recorded;
    // False when the store could not be read: the read settles nothing.
    bool read = false;
};
// Taken before the read goes; nothing is kept when the store cannot be read (logged).
ReadStart beforeRead();
// Settles by the open orders the read found; nothing once another server or account was chosen since it started.
// Failures are logged.
void afterRead(const ReadStart& start, const QList<OrderModel>& open);
// The orders of this server that the last read of the open orders found gone while something was kept for them.
// Fails when the store cannot be read.
QList<qint64> left();
// Whether the record is of an order the last read found gone.
bool isOfLeftOrder(const PendingChangeEntry& entry, const QList<qint64>& leftOrders);
// Forgets the record of an order that has left the open orders, once staff confirmed it was dealt with. Fails when
// the store refuses.
void forget(const PendingChangeEntry& entry);

} // namespace left_orders
