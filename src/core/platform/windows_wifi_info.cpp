/*
 * Answers the two Wi-Fi queries on Windows by separate routes. The address comes from Qt's list of
 * network interfaces, the name from the WLAN API, whose functions are resolved at run time and
 * kept in one shared table. A name query opens its own client handle, walks the interfaces and
 * releases what it was given before closing the handle. Both queries do their work in the calling
 * thread and complete without suspending.
 */
#include "core/platform/windows_wifi_info.h"

#ifdef Q_OS_WIN

#include <QLibrary>
#include <QNetworkInterface>

#include <windows.h>
#include <wlanapi.h>

namespace {

using OpenHandleFn = DWORD(WINAPI*)(DWORD, PVOID, PDWORD, PHANDLE);
using CloseHandleFn = DWORD(WINAPI*)(HANDLE, PVOID);
using EnumInterfacesFn = DWORD(WINAPI*)(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST*);
using QueryInterfaceFn = DWORD(WINAPI*)(HANDLE, const GUID*, WLAN_INTF_OPCODE, PVOID, PDWORD, PVOID*,
                                        PWLAN_OPCODE_VALUE_TYPE);
using FreeMemoryFn = VOID(WINAPI*)(PVOID);

struct WlanApi {
    OpenHandleFn open = nullptr;
    CloseHandleFn close = nullptr;
    EnumInterfacesFn enumInterfaces = nullptr;
    QueryInterfaceFn query = nullptr;
    FreeMemoryFn freeMemory = nullptr;

    static const WlanApi& instance() {
        // Runs once, at the first use. If the library does not load, the pointers stay null and
        // later queries find the same unusable table, with no second attempt.
        static const WlanApi api = [] {
            WlanApi loaded;
            // QLibrary does not unload in its destructor, so the resolved pointers stay valid
            // after this local is gone.
            QLibrary library(QStringLiteral("wlanapi"));
            if (!library.load())
                return loaded;
            loaded.open = reinterpret_cast<OpenHandleFn>(library.resolve("WlanOpenHandle"));
            loaded.close = reinterpret_cast<CloseHandleFn>(library.resolve("WlanCloseHandle"));
            loaded.enumInterfaces = reinterpret_cast<EnumInterfacesFn>(library.resolve("WlanEnumInterfaces"));
            loaded.query = reinterpret_cast<QueryInterfaceFn>(library.resolve("WlanQueryInterface"));
            loaded.freeMemory = reinterpret_cast<FreeMemoryFn>(library.resolve("WlanFreeMemory"));
            return loaded;
        }();
        return api;
    }
    bool usable() const { return open && close && enumInterfaces && query && freeMemory; }
};

std::optional<QString> connectedSsid() {
    const WlanApi& api = WlanApi::instance();
    if (!api.usable())
        throw WifiQueryError("the WLAN API is not available");
    DWORD version = 0;
    HANDLE client = nullptr;
    if (api.open(2, nullptr, &version, &client) != ERROR_SUCCESS)
        throw WifiQueryError("the WLAN service cannot be opened");
    std::optional<QString> ssid;
    PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
    if (api.enumInterfaces(client, nullptr, &interfaces) == ERROR_SUCCESS) {
        // The loop ends at the first connected interface that gives its name; one whose query
        // fails is passed over.
        for (DWORD i = 0; i < interfaces->dwNumberOfItems && !ssid; ++i) {
            const WLAN_INTERFACE_INFO& info = interfaces->InterfaceInfo[i];
            if (info.isState != wlan_interface_state_connected)
                continue;
            DWORD size = 0;
            PVOID data = nullptr;
            if (api.query(client, &info.InterfaceGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data,
                          nullptr) != ERROR_SUCCESS)
                continue;
            const auto* connection = static_cast<const WLAN_CONNECTION_ATTRIBUTES*>(data);
            const DOT11_SSID& raw = connection->wlanAssociationAttributes.dot11Ssid;
            // The SSID is not null-terminated, so its length must be passed. fromUtf8 copies the
            // bytes, which lets data be freed right after.
            ssid = QString::fromUtf8(reinterpret_cast<const char*>(raw.ucSSID), qsizetype(raw.uSSIDLength));
            api.freeMemory(data);
        }
        api.freeMemory(interfaces);
    }
    api.close(client, nullptr);
    return ssid;
}

} // namespace

QCoro::Task<std::optional<QString>> WindowsWifiInfo::getWifiIP() {
    const auto running = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const auto& networkInterface : QNetworkInterface::allInterfaces()) {
        // Both flags must be set: an interface that is up but not running is skipped.
        if (networkInterface.type() != QNetworkInterface::Wifi || (networkInterface.flags() & running) != running)
            continue;
        for (const auto& entry : networkInterface.addressEntries()) {
            // IPv6 entries are passed over, and an interface without an IPv4 address leaves the
            // search to the next one.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                co_return entry.ip().toString();
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> WindowsWifiInfo::getWifiName() {
    co_return connectedSsid();
}

#endif
