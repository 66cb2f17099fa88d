#pragma once

#include <QCoro/QCoroTask>

class QWidget;

// Stands in for the order-type dialog of the table-orders subsystem: stores the chosen type.
QCoro::Task<void> showOrderTypeSelectDialogStandIn(QWidget* context);
