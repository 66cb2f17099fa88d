#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

// The changes still pending on this server and account, a line each, and the selections kept for them, for a
// question before log-out or a change of account or server; empty when none is (or when the store cannot be read,
// which is logged). The records stay:
// each is asked about when its order is next worked on with this account and server.
QString pendingChangesNotice();
// The message with the notice of the pending changes below it, when there are any.
QString withPendingChangesNotice(const QString& message);
// Asks before leaving this server or account while changes are pending there; true at once when none is.
QCoro::Task<bool> confirmLeavingPendingChanges(QWidget* context, QString title);
