#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

// A Wi-Fi query that could not be answered (the system tool missing or failing).
class WifiQueryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device's Wi-Fi connection: its IPv4 address and network name, none when not connected.
// A query that cannot be made fails with WifiQueryError.
class WifiInfo {
public:
    virtual ~WifiInfo() = default;
    virtual QCoro::Task<std::optional<QString>> getWifiIP() = 0;
    virtual QCoro::Task<std::optional<QString>> getWifiName() = 0;

    // The query of this platform: the WLAN API on Windows, NetworkManager elsewhere.
    static std::shared_ptr<WifiInfo> createPlatform();
};

// Answers set by a test; counts the queries.
class FakeWifiInfo : public WifiInfo {
public:
    std::optional<QString> ip;
    std::optional<QString> name;
    bool failing = false;
    int queries = 0;

    QCoro::Task<std::optional<QString>> getWifiIP() override;
    QCoro::Task<std::optional<QString>> getWifiName() override;
};
