/*
 * Stores where a printer is reached and what it prints, as a record with a field table for JSON.
 */
#pragma once

#include "base/records/record.h"

// The network address of one printer.
struct IpOrderModel {
    QString ip;
    qint64 port = 0;
    // What it prints: a PrinterType's number.
    qint64 type = 0;
    // Stands in when the JSON has no name, as that key isn't required.
    QString name = QStringLiteral("Máy in");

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
