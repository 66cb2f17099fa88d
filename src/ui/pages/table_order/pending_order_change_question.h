#pragma once

#include "models/order_model.h"
#include "models/pending_order_change.h"
#include "models/table_model.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include <QCoro/QCoroTask>

class ProviderContainer;
class QWidget;

// The question for the order's change on record (none when it cannot be read): what it does, with the tables it goes
// to named from `tables`, which order, since when.
PendingChangeQuestion orderChangeQuestion(const OrderModel& order, const std::optional<PendingOrderChange>& change,
                                          const QList<TableModel>& tables);
// The question for a new order on these tables.
PendingChangeQuestion newOrderQuestion(const QList<qint64>& tableIds, const QString& tableNames,
                                       const std::optional<PendingOrderChange>& change);

// Asks about the change of the order on record whose outcome the back end cannot tell yet, named from its record
// (move, cancellation, transfer or change of reservation), `detail` above it, and takes the waiter's answer. When the
// change on record is not the one pressed (`earlier`), an answer settles that change only: the waiter is told that
// theirs was not sent, and it ends as Close. An answer that could not be written was shown and ends as Close.
QCoro::Task<PendingChangeChoice> askAboutPendingOrderChange(QWidget* context, ProviderContainer& ref, OrderModel order,
                                                            QString detail, bool earlier);
// The same for a new order on exactly these tables.
QCoro::Task<PendingChangeChoice> askAboutPendingNewOrder(QWidget* context, ProviderContainer& ref,
                                                         QList<qint64> tableIds, QString tableNames, QString detail);
