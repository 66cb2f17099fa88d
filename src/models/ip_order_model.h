#pragma once

#include "base/records/record.h"

// The network address of one printer.
struct IpOrderModel {
    QString ip;
    qint64 port = 0;
    qint64 type = 0;
    QString name = QStringLiteral("Máy in");

    // "PrinterConnectFail <name> (<ip>:<port>)": screens recognise a printer failure by its first word.
    QString messageConnectFail() const;
    static constexpr QLatin1StringView kConnectFailMarker{"PrinterConnectFail"};
    // Whether a failure text tells of a printer that could not be reached.
    static bool isConnectFail(const QString& message) { return message.contains(kConnectFailMarker); }
    static QString getModelInterface();

    static constexpr const char* kName = "IpOrderModel";
    static constexpr auto fields() {
        using T = IpOrderModel;
        return std::tuple{field("ip", &T::ip).required(), field("port", &T::port).required(),
                          field("type", &T::type).required(), field("name", &T::name)};
    }
    bool operator==(const IpOrderModel&) const = default;
};
ZANTHOR_RECORD_HASH(IpOrderModel)
