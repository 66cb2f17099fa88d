#include "ui/pages/checkout/button_scan_coupon_widget.h"

#include "base/async/start_detached.h"
#include "ui/kit/menu_buttons.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>

namespace {

const QString kScanNotHere = QStringLiteral("Tính năng chỉ khả dụng trên Tab Order");

} // namespace

ButtonScanCouponWidget::ButtonScanCouponWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new ButtonSquareMenuWidget(
        {.onTap = [this] { startDetached(showMessageDialog(this, kScanNotHere)); }, .icon = AppIcon::qrCode}, this);
    button->setObjectName(QStringLiteral("scanCouponButton"));
    button->setToolTip(kScanNotHere);
    layout->addWidget(button);
}
