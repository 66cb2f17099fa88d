#pragma once

#include <QString>

#include <functional>
#include <optional>

// What every back-end call carries of this device's login: where the server is, the bearer token, the device
// id, the order type and the language of the texts.
struct LoginContext {
    // The configured server address, which endpoint paths go after; none when it cannot be read, and the
    // server is then not pinged.
    std::optional<QString> serverAddress;
    QString token;
    QString deviceId;
    int typeOrder = 0;
    QString language = QStringLiteral("vi");

    bool operator==(const LoginContext&) const = default;
};

// Gives the login context of the moment; asked before each request.
using LoginContextSource = std::function<LoginContext()>;
