/*
 * Builds a square QR button whose tap shows a message that scanning is only available on the Order
 * tab; no coupon is read.
 */
#include "ui/pages/checkout/button_scan_coupon_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/menu_buttons.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>

ButtonScanCouponWidget::ButtonScanCouponWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new ButtonSquareMenuWidget(
        {.onTap = [this] { startDetached(showMessageDialog(this, S::current().only_available_on_the_Order_Tab())); },
         .icon = AppIcon::qrCode},
        this);
    button->setObjectName(QStringLiteral("scanCouponButton"));
    // The tooltip carries the same text as the message, so the limit is known before a tap.
    button->setToolTip(S::current().only_available_on_the_Order_Tab());
    layout->addWidget(button);
}
