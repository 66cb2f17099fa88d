#pragma once

#include <QWidget>

// The square scan button beside the add-code button; scanning is not available on this device.
class ButtonScanCouponWidget : public QWidget {
    Q_OBJECT
public:
    explicit ButtonScanCouponWidget(QWidget* parent = nullptr);
};
