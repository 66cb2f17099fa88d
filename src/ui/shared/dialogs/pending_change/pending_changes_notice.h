#pragma once

#include "models/order_model.h"
#include "models/table_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class ProviderContainer;
class QWidget;

// What the session knows to name the records by, as the questions name them: the order it serves and the tables of
// the last load. A record of another order names it by its id; a table not known goes by its number.
struct PendingChangeNaming {
    std::optional<OrderModel> order;
    QList<TableModel> tables;
};
PendingChangeNaming pendingChangeNamingOf(ProviderContainer& container);

// The changes still pending on this server and account, a line each named as its question names it (what, which
// order or tables, since when), and the selections kept for them, for a question before log-out or a change of
// account or server; empty when none is (or when the store cannot be read, which is logged). The records stay:
// each is asked about when its order is next worked on with this account and server.
QString pendingChangesNotice(const PendingChangeNaming& naming = {});
// The message with the notice of the pending changes below it, when there are any.
QString withPendingChangesNotice(const QString& message, const PendingChangeNaming& naming = {});
// Asks before leaving this server or account while changes are pending there; true at once when none is.
QCoro::Task<bool> confirmLeavingPendingChanges(QWidget* context, QString title);
