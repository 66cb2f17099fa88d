#pragma once

#include "core/platform/wifi_info.h"

#include <QByteArray>
#include <QStringList>

// Wi-Fi data from NetworkManager's command-line tool, run directly (never through a shell).
class NetworkManagerWifiInfo : public WifiInfo {
public:
    QCoro::Task<std::optional<QString>> getWifiIP() override;
    QCoro::Task<std::optional<QString>> getWifiName() override;

    // The IPv4 address of the connected Wi-Fi device in the terse output of "device show".
    static std::optional<QString> parseWifiAddress(const QByteArray& output);
    // The name of the active network in the terse output of "device wifi list" (fields ACTIVE,SSID).
    static std::optional<QString> parseActiveSsid(const QByteArray& output);
    // The fields of one terse line, with "\:" and "\\" unescaped.
    static QStringList splitTerseLine(const QString& line);

private:
    static QCoro::Task<QByteArray> run(QStringList arguments);
};
