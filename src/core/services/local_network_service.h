#pragma once

#include "base/state/future_provider.h"
#include "core/services/host_ping.h"

#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What the app learns of the machine it runs on: its machine id and whether an address answers the system
// ping (the server host before each REST call, the printers before a send). Nothing here fails.
class LocalNetworkService {
public:
    // Asks `ping` whether the host of the stored server address answers; true without a ping when the
    // address cannot be read.
    static QCoro::Task<bool> checkPingLocalServer(HostPing ping);
    // Whether the address answers the system ping; false for an address that is no host. What hostPingProvider
    // hands out unless a container overrides it.
    static QCoro::Task<bool> checkPrinter(QString address);
    // The machine id: the registry's MachineGuid on Windows, the platform's machine id elsewhere.
    static QCoro::Task<std::optional<QString>> getDevicePayloadId();

    // A ping output line that reports an echo reply: it holds "ttl=" in any letter case. Read as bytes, so a
    // console in any language and code page is understood.
    static bool isPingAnswer(QByteArrayView line);
    // An IP address, or a host name of letters, digits, dots and hyphens that does not begin with "-".
    static bool isValidHost(const QString& host);

private:
    static QCoro::Task<bool> pingWindows(QString address);
    static std::optional<QString> getMachineGuidWindows();
};

// The machine id, read once for the whole run.
extern const FutureProvider<std::optional<QString>> devicePayloadIdProvider;
