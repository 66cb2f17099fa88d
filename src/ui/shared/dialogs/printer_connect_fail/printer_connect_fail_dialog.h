#pragma once

#include "models/ip_order_model.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

// The lines of the printer-failure dialog that name the printer.
struct PrinterConnectFailInfo {
    // The support ticket's content: " <name> (<address>:<port>)".
    QString ticketContent;
    // The printer's name in capitals.
    QString printerName;
    QString port;
    // "- <name> (<address>)".
    QString detail;

    static PrinterConnectFailInfo of(const IpOrderModel& printer);
    bool operator==(const PrinterConnectFailInfo&) const = default;
};

// The printer-failure dialog: which printer failed, the checks to make, a cabling guide picture and the
// support-ticket button. The back action closes it; a tap outside does not.
class PrinterConnectFailDialog : public AppDialog {
    Q_OBJECT
public:
    explicit PrinterConnectFailDialog(const IpOrderModel& printer, QWidget* parent = nullptr);
};

// Shows the dialog for the printer that did not answer and completes when it has closed.
QCoro::Task<> showPrinterConnectFail(QWidget* context, IpOrderModel printer);
