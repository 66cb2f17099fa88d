/*
 * Builds an empty widget under its parent; the container and the flag are ignored.
 */
#include "features/dialogs/payment_qr_code/pqc_image_bill_checker_widget.h"

PQCImageBillCheckerWidget::PQCImageBillCheckerWidget(ProviderContainer&, bool, QWidget* parent) : QWidget(parent) {}
