/*
 * Takes an order and its link to a printed slip. printQrO2O connects first, then has
 * generatorLinkO2OBill fill the header HTML, render it and encode the bytes, then sends them. Each
 * step that fails sets one OperationFailure and skips the rest, and the connection is closed
 * afterwards in either case.
 */
#include "core/printing/app_printer_utils.h"

#include "core/printing/html_picture.h"
#include "core/printing/o2o_qr_slip.h"
#include "core/printing/printer_connection.h"
#include "core/storages/local_storage.h"

#include <stdexcept>

namespace {

// 80 mm at 96 pixels per inch, drawn at three device pixels per CSS pixel.
constexpr double kSlipCssWidth = 302.36;
// 302.36 * 3 = 907.08, rounded up to 908 pixels by the renderer. That is more than the paper's 558
// dots, so the header is later scaled down, not up.
constexpr double kSlipScale = 3;

O2OQrSlipValues slipValues(const OrderModel& order) {
    O2OQrSlipValues values;
    values.orderCode = order.orderCode;
    values.tableName = order.name;
    const std::optional<LoginResponse> login = LocalStorage::getDataLogin();
    // Without a stored login or restaurant the two texts stay empty and the slip is still built.
    if (login && login->restaurant) {
        values.restaurantName = login->restaurant->name.value_or(QString());
        values.restaurantAddress = login->restaurant->address.value_or(QString());
    }
    return values;
}

} // namespace

const QString AppPrinterUtils::kBuildFailed = QStringLiteral("Tạo phiếu in thất bại!");
const QString AppPrinterUtils::kSendFailed = QStringLiteral("In phiếu thất bại!");

const AppPrinterUtils& AppPrinterUtils::instance() {
    static const AppPrinterUtils shared({.renderHeader = [](const QString& html) {
        return renderHtmlPicture(html, kSlipCssWidth, kSlipScale);
    }});
    return shared;
}

AppPrinterUtils::AppPrinterUtils(Options options) : m_options(std::move(options)) {}

std::optional<QByteArray> AppPrinterUtils::generatorLinkO2OBill(const OrderModel& order, const QString& link) const {
    try {
        // A null header is not checked here: o2oQrSlipBytes throws on it, and the catch below
        // turns that into no slip.
        const QImage header = m_options.renderHeader(o2oQrSlipTemplate(slipValues(order)));
        return o2oQrSlipBytes(header, link, m_options.clock->now());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<OperationFailure>> AppPrinterUtils::printQrO2O(QString link, OrderModel order,
                                                                         IpOrderModel printer) const {
    PrinterConnection connection(printer.ip, printer.port, m_options.connectLimit);
    std::optional<OperationFailure> failure;
    try {
        auto connecting = connection.connect();
        if (!co_await connecting) {
            failure = OperationFailure{.unreachablePrinter = printer};
        } else if (const std::optional<QByteArray> slip = generatorLinkO2OBill(order, link); !slip) {
            failure = OperationFailure{.text = kBuildFailed};
        } else {
            auto sending = connection.send(*slip);
            if (!co_await sending)
                failure = OperationFailure{.text = kSendFailed};
        }
    } catch (const std::exception& error) {
        failure = OperationFailure{.text = QString::fromUtf8(error.what())};
    }
    // co_await is not allowed inside a catch handler, so the close comes after the try block. The
    // socket must still be alive while it is awaited.
    auto closing = connection.disconnect();
    co_await closing;
    co_return failure;
}
