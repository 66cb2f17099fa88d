#pragma once

#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

// What the printer-failure dialog reads from a failure text of the form
// "PrinterConnectFail <name> (<address>:<port>)".
struct PrinterConnectFailInfo {
    // The text without the "PrinterConnectFail" marker.
    QString rest;
    // The printer's name in capitals.
    QString printerName;
    QString port;
    // "-" + the name and the address + ")".
    QString detail;

    static PrinterConnectFailInfo parse(const QString& message);
    bool operator==(const PrinterConnectFailInfo&) const = default;
};

// The printer-failure dialog: which printer failed, the checks to make, a cabling guide picture and the
// support-ticket button. The back action closes it; a tap outside does not.
class PrinterConnectFailDialog : public AppDialog {
    Q_OBJECT
public:
    explicit PrinterConnectFailDialog(const QString& message, QWidget* parent = nullptr);
};

// Shows the dialog for the failure text and completes when it has closed.
QCoro::Task<> showPrinterConnectFail(QWidget* context, QString message);
