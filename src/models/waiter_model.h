#pragma once

#include "base/records/record.h"

// One waiter account of the restaurant. The password is kept in memory only: it is left out of the text form
// and never written to JSON, so it cannot reach a stored value or an error report.
struct WaiterModel {
    qint64 id = -1;
    QString name;
    QString fullName = QStringLiteral("No name");
    QString username;
    QString password;

    static constexpr const char* kName = "WaiterModel";
    static constexpr auto fields() {
        using T = WaiterModel;
        return std::tuple{field("id", &T::id).required(), field("name", &T::name).required(),
                          field("fullName", "full_name", &T::fullName), field("username", "user_name", &T::username),
                          field("password", &T::password).readOnly().hiddenInText()};
    }
    bool operator==(const WaiterModel&) const = default;
};
ZANTHOR_RECORD_HASH(WaiterModel)
