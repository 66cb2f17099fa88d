#pragma once

#include "models/order_model.h"

#include <QCoro/QCoroTask>

class QWidget;

// The guest's survey after a paid order, in a dialog; completes when the dialog has closed.
QCoro::Task<void> showPaymentRating(QWidget* context, OrderModel order);
