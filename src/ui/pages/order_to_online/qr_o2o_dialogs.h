#pragma once

#include "base/state/subscription.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>

class OrderToOnlinePageNotifier;
class QVBoxLayout;

// The selected order's QR code for ordering at the table, its "Print QR" button and "Close". "Print QR"
// loads the printers, then closes the dialog with kPrintersLoaded, or kPrintersNotLoaded when they could not
// be loaded.
class QRO2ODialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int kPrintersLoaded = 1;
    static constexpr int kPrintersNotLoaded = 2;

    QRO2ODialog(QStringList links, const QString& tableName, const QString& orderCode,
                std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

private:
    QCoro::Task<> printQr();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    bool m_loading = false;
};

// The choice of the printer for the QR slip: the loaded printers, the chosen one ticked; "Print" closes it and
// starts the print once a printer is chosen.
class PrinterContentDialog : public AppDialog {
    Q_OBJECT
public:
    explicit PrinterContentDialog(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

private:
    void rebuild();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    QWidget* m_content;
    Subscription m_follow;
};

// Opens the printer choice over the page; a tap outside closes it.
void showPrinterDialog(QWidget* page, std::shared_ptr<OrderToOnlinePageNotifier> notifier);

// The page's floating button that shows the selected order's QR code. Hidden without a selected order, while
// the order is being paid, or when it has no QR link.
class ShowQRO2OFab : public ButtonWithIconWidget {
    Q_OBJECT
public:
    explicit ShowQRO2OFab(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

private:
    void follow();
    QCoro::Task<> openQr();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    Subscription m_follow;
};
