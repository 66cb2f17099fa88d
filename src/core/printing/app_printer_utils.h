#pragma once

#include "base/async/clock.h"
#include "core/printing/operation_failure.h"
#include "models/ip_order_model.h"
#include "models/order_model.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Prints the QR slip of an order, with which guests at its table order online, on a network receipt printer.
// Holds no state between prints; an instance must outlive the prints it runs.
class AppPrinterUtils {
public:
    struct Options {
        std::chrono::milliseconds connectLimit{5000};
        // Draws the slip header's HTML; a null picture means it could not be drawn.
        std::function<QImage(const QString& html)> renderHeader;
        // Tells the time printed on the slip.
        std::shared_ptr<Clock> clock = Clock::system();
    };

    static const QString kBuildFailed;
    static const QString kSendFailed;

    // The shared instance: 5 s to connect, the header drawn by Qt's rich text engine.
    static const AppPrinterUtils& instance();
    explicit AppPrinterUtils(Options options);

    // Connects to the printer, builds the slip of the link for the order (the restaurant from the stored
    // login data) and sends it. Yields nothing once sent and closed, otherwise the failure to show: the
    // printer when it cannot be reached, in which case nothing is built, or the text kBuildFailed,
    // kSendFailed or that of any other failure.
    QCoro::Task<std::optional<OperationFailure>> printQrO2O(QString link, OrderModel order, IpOrderModel printer) const;
    // The slip's bytes; none when the slip cannot be built.
    std::optional<QByteArray> generatorLinkO2OBill(const OrderModel& order, const QString& link) const;

private:
    Options m_options;
};
