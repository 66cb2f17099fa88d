/*
 * Tells staff that a printer could not be reached and which steps to check before trying again.
 * PrinterConnectFailInfo::of turns the printer into ready texts, the dialog's constructor lays
 * them out from top to bottom in one card, and showPrinterConnectFail opens it and waits for the
 * opening task to end. The steps share the look that stepRow gives them. The wording is fixed
 * Vietnamese text, apart from the close button's, which comes from S::current().
 */
#include "ui/shared/dialogs/printer_connect_fail/printer_connect_fail_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/error_dialog/error_ticket_button.h"
#include "ui/shared/dialogs/image_dialogs/image_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// fromRgba reads 0xAARRGGBB, so the leading FF makes the colour opaque: 0xFF4CAF50 is red 76,
// green 175, blue 80.
const QColor kGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kGreenText = QColor::fromRgba(0xFF388E3C);
const QColor kStepBackground = QColor::fromRgba(0xFFF1F3F4);
// Used both as the heading of the dialog and as the title given to the ticket button, so the two
// stay the same.
const QString kTitle = QStringLiteral("Lỗi kết nối máy in");

// A light grey rounded row: the icon at the left, the content beside it.
QWidget* stepRow(AppIcon icon, QWidget* content, QWidget* parent) {
    auto* row = new QFrame(parent);
    // The style below selects by this name, so the background and the rounded corners apply to the
    // row's frame and do not spread to the labels and the button inside it.
    row->setObjectName(QStringLiteral("printerStep"));
    row->setStyleSheet(QStringLiteral("#printerStep { background: %1; border-radius: %2px; }")
                           .arg(kStepBackground.name())
                           .arg(styleConfig().radiusLarge));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(16);
    layout->addWidget(new IconLabel(icon, kGreen, 26, row), 0, Qt::AlignTop);
    // Both steps are built without a parent. From here the row owns the content and deletes it
    // with itself.
    content->setParent(row);
    layout->addWidget(content, 1);
    return row;
}

} // namespace

PrinterConnectFailInfo PrinterConnectFailInfo::of(const IpOrderModel& printer) {
    // The three-argument arg fills the places in one pass, so a "%2" inside a printer's name is
    // not taken for a placeholder. The name is trimmed and put in capitals for printerName alone:
    // " bar 1" becomes "BAR 1" there, while the ticket and the detail line keep it as stored.
    return {.ticketContent = QStringLiteral(" %1 (%2:%3)").arg(printer.name, printer.ip, QString::number(printer.port)),
            .printerName = printer.name.trimmed().toUpper(),
            .port = QString::number(printer.port),
            .detail = QStringLiteral("- %1 (%2)").arg(printer.name, printer.ip)};
}

PrinterConnectFailDialog::PrinterConnectFailDialog(const IpOrderModel& printer, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("printerConnectFailDialog"));
    setBackClosable(true);
    const PrinterConnectFailInfo info = PrinterConnectFailInfo::of(printer);
    const StyleConfig& style = styleConfig();
    auto* frame = addCard(dialog_width::wide);
    QVBoxLayout* column = frame->column();
    column->setContentsMargins(24, 12, 24, 24);

    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    auto* leading = new QVBoxLayout;
    leading->setSpacing(2);
    leading->addWidget(new IconLabel(AppIcon::printerDisabled, CustomStyle::redColor, 32, frame), 0, Qt::AlignHCenter);
    auto* port = new QLabel(info.port, frame);
    port->setObjectName(QStringLiteral("printerPort"));
    port->setAlignment(Qt::AlignCenter);
    port->setStyleSheet(QStringLiteral("QLabel { font-size: 10px; }"));
    leading->addWidget(port);
    head->addLayout(leading);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = dialogText(kTitle, style.textBold.withColor(CustomStyle::redColor).css(), frame);
    title->setObjectName(QStringLiteral("printerTitle"));
    titles->addWidget(title);
    auto* detail = dialogText(info.detail, style.textSemiBold.withColor(Qt::black).css(), frame);
    detail->setObjectName(QStringLiteral("printerDetail"));
    titles->addWidget(detail);
    // The stretch gives the titles the width that the icon and the port below it leave free.
    head->addLayout(titles, 1);
    column->addLayout(head);
    column->addSpacing(12);
    column->addWidget(
        dialogText(QStringLiteral("Vui lòng kiểm tra các bước sau rồi thử lại: "), style.textRegular.css(), frame));

    column->addSpacing(12);
    auto* wifiStep = dialogText(QStringLiteral("1. MÁY TÍNH BẢNG, kiểm tra đã bắt Wifi Order hay chưa?"),
                                style.textSemiBold.css(), nullptr);
    column->addWidget(stepRow(AppIcon::wifi, wifiStep, frame));

    column->addSpacing(12);
    auto* powerStep = new QWidget;
    auto* powerColumn = new QVBoxLayout(powerStep);
    powerColumn->setContentsMargins(0, 0, 0, 0);
    powerColumn->setSpacing(6);
    // The name in capitals matches the opening of step 1, so each step begins with the device to
    // look at.
    auto* powerTitle = dialogText(QStringLiteral("2. ") + info.printerName +
                                      QStringLiteral(", kiểm tra dây nguồn, dây mạng, đèn mạng có sáng?"),
                                  style.textSemiBold.css(), powerStep);
    powerTitle->setObjectName(QStringLiteral("printerPowerStep"));
    powerColumn->addWidget(powerTitle);
    powerColumn->addWidget(dialogText(QStringLiteral("Thử khởi động lại máy in và cắm lại 2 đầu dây mạng của máy in"),
                                      style.textMedium.withColor(kGreenText).css(), powerStep));
    auto* guide = new FilledButton(powerStep);
    guide->setObjectName(QStringLiteral("printerGuideButton"));
    guide->setLabel(QStringLiteral("Xem ảnh hướng dẫn"));
    guide->setIconKind(AppIcon::image, 20);
    guide->setBackground([] { return QColor::fromRgba(0xFFDCEFDD); });
    guide->setForeground([] { return QColor::fromRgba(0xFF1B5E20); });
    guide->setTextStyle(style.textSemiBold);
    guide->setPadding(QMargins(16, 10, 16, 10));
    guide->setCornerRadius(20);
    // The tap handler is a plain function and cannot wait for the image dialog, so its task is
    // started detached; nothing here closes this dialog meanwhile.
    guide->setOnTap([this] { startDetached(showFullImageDialog(this)); });
    powerColumn->addWidget(guide, 0, Qt::AlignLeft);
    column->addWidget(stepRow(AppIcon::power, powerStep, frame));

    column->addSpacing(24);
    // The ticket's text carries the port as well as the name and the IP, while the detail line
    // under the heading leaves the port to the label below the icon.
    auto* ticket = new ErrorTicketButton(kTitle, info.ticketContent, frame);
    // accept() serves only to close the dialog; showPrinterConnectFail does not look at a result.
    auto* close = new ButtonSimpleWidget(
        {.onTap = [this] { accept(); }, .text = S::current().close(), .minimumWidth = 250}, frame);
    close->setObjectName(QStringLiteral("printerClose"));
    addTicketAndCloseRow(column, ticket, close);
}

// The printer is taken by value, so the coroutine has its own copy, and the dialog reads it only
// in its constructor.
QCoro::Task<> showPrinterConnectFail(QWidget* context, IpOrderModel printer) {
    auto* dialog = new PrinterConnectFailDialog(printer);
    auto opening = openAppDialog(Navigator::of(context), dialog);
    co_await std::move(opening);
}
