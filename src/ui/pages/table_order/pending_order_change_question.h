#pragma once

#include "models/order_model.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include <QCoro/QCoroTask>

class ProviderContainer;
class QWidget;

// Asks about the change of the order (`what` names it) whose outcome the back end cannot tell yet, `detail` above
// it, and writes the waiter's answer. Ends with the choice; an answer that could not be written was shown and ends
// as Close.
QCoro::Task<PendingChangeChoice> askAboutPendingOrderChange(QWidget* context, ProviderContainer& ref, OrderModel order,
                                                            QString what, QString detail);
// The same for a new order on exactly these tables.
QCoro::Task<PendingChangeChoice> askAboutPendingNewOrder(QWidget* context, ProviderContainer& ref,
                                                         QList<qint64> tableIds, QString tableNames, QString detail);
