/*
 * Picks the Wi-Fi query class at compile time and implements the scripted one, whose queries
 * finish without suspending.
 */
#include "core/platform/wifi_info.h"

#include "core/platform/network_manager_wifi_info.h"
#include "core/platform/windows_wifi_info.h"

std::shared_ptr<WifiInfo> WifiInfo::createPlatform() {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsWifiInfo>();
#else
    return std::make_shared<NetworkManagerWifiInfo>();
#endif
}

QCoro::Task<std::optional<QString>> FakeWifiInfo::getWifiIP() {
    // Counted before the failure check, so a query that throws is counted too.
    ++queries;
    if (failing)
        throw WifiQueryError("Wi-Fi address unavailable");
    co_return ip;
}

QCoro::Task<std::optional<QString>> FakeWifiInfo::getWifiName() {
    ++queries;
    if (failing)
        throw WifiQueryError("Wi-Fi name unavailable");
    co_return name;
}
