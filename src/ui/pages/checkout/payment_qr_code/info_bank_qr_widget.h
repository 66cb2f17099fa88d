#pragma once

#include "models/user_bank_model.h"

#include <QWidget>

// A bank account's QR image, 256 by 256: "No QR code" for a blank address; a tap opens it full screen.
class ImageQRWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageQRWidget(const QString& address, QWidget* parent = nullptr);
};

// The chosen bank account: its fixed QR code (on request for accounts whose code is generated per payment,
// type 3), holder, number and bank.
class InfoBankQRWidget : public QWidget {
    Q_OBJECT
public:
    explicit InfoBankQRWidget(const UserBankModel& bank, QWidget* parent = nullptr);

private:
    void rebuild();

    UserBankModel m_bank;
    bool m_showFixedQr = false;
    QWidget* m_content = nullptr;
};
