#pragma once

#include "models/pending_online_decision.h"
#include "models/pending_order_change.h"
#include "models/table_model.h"

#include <QList>
#include <QString>

#include <optional>

// The names that the questions about pending changes and the list of them where staff leave give a record: what it
// does, then what it is about (the order, or the tables of a new order).
QString pendingChangeName(const QString& what, const QString& about);
// An order named by its id, where the device does not know its name.
QString orderNamedById(qint64 orderId);
// The tables by name, in the order given; a table not among those known goes by its number.
QString pendingTableNames(const QList<qint64>& ids, const QList<TableModel>& tables);
// What the recorded change of an order does (none when it cannot be read), with the tables it goes to named from
// `tables`.
QString orderChangeName(const std::optional<PendingOrderChange>& change, const QList<TableModel>& tables);
// What the recorded decision on a guest's request does.
QString onlineDecisionName(const PendingOnlineDecision& pending);
