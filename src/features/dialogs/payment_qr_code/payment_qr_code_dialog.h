#pragma once

#include "core/network/responses/data_bill_response.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

class QWidget;

// The payment dialog of the order being checked out. onPayment is called, without waiting, with the bill's
// lines when the cashier completes the payment; the payment and what follows belong to the caller. Completes
// when the dialog has closed.
QCoro::Task<void> showPaymentQRCodeDialog(QWidget* context, std::function<void(QList<LineItemDataBill>)> onPayment);
