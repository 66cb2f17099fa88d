#pragma once

#include <QCoro/QCoroTask>

class QWidget;

// Stands in for the update page until the update subsystem provides it.
QWidget* newUpdateAppWindowsPageStandIn();
// Stands in for the order-type dialog of the table-orders subsystem: stores the chosen type.
QCoro::Task<void> showOrderTypeSelectDialogStandIn(QWidget* context);
// Stands in for the device's order history page of the table-orders subsystem.
QWidget* newOrderOfflinePageStandIn();
