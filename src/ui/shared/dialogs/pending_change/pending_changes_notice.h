#pragma once

#include "models/order_model.h"
#include "models/table_model.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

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
// Asks, when records of orders that have left the open orders are kept here, whether to forget them: forgotten once
// staff confirm they were dealt with, listed again otherwise. Ends at once when there are none.
QCoro::Task<> offerForgettingLeftRecords(QWidget* context, PendingChangeNaming naming = {});
// The question before leaving this server or account (log-out, a change of server): the records of orders that have
// left the open orders offered to be forgotten first, then the message with the notice below it (showConfirmAction).
QCoro::Task<std::optional<bool>> askLeaving(QWidget* context, QString message, ConfirmActionOptions options = {},
                                            PendingChangeNaming naming = {});
// Asks before leaving this server or account while changes are pending there, the records of orders that have left
// the open orders offered to be forgotten first; true at once when none is.
QCoro::Task<bool> confirmLeavingPendingChanges(QWidget* context, QString title);
