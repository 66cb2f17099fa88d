#pragma once

#include "core/platform/wifi_info.h"

#ifdef Q_OS_WIN

// Wi-Fi data from the Windows WLAN API (wlanapi.dll, loaded at the first query) and the address of
// the running wireless interface.
class WindowsWifiInfo : public WifiInfo {
public:
    QCoro::Task<std::optional<QString>> getWifiIP() override;
    QCoro::Task<std::optional<QString>> getWifiName() override;
};

#endif
