#pragma once

#include "core/state/future_provider.h"

#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the app learns of the machine it runs on: its machine id and whether an address answers the system
// ping (the server host before each REST call, the printers before a send). Nothing here fails.
class LocalNetworkService {
public:
    using Pinger = std::function<QCoro::Task<bool>(QString address)>;

    // Pings the host of the stored server address; true without a ping when the address cannot be read.
    static QCoro::Task<bool> checkPingLocalServer();
    // Whether the address answers the system ping; false for an address that is no host.
    static QCoro::Task<bool> checkPrinter(QString address);
    // The machine id: the registry's MachineGuid on Windows, the platform's machine id elsewhere.
    static QCoro::Task<std::optional<QString>> getDevicePayloadId();

    // A ping output line that reports an echo reply: it holds "ttl=" in any letter case. Read as bytes, so a
    // console in any language and code page is understood.
    static bool isPingAnswer(QByteArrayView line);
    // An IP address, or a host name of letters, digits, dots and hyphens that does not begin with "-".
    static bool isValidHost(const QString& host);

    // Replaces the system ping (tests, benchmarks); an empty pinger brings the system ping back.
    static void setPinger(Pinger pinger);

private:
    static QCoro::Task<bool> pingWindows(QString address);
    static std::optional<QString> getMachineGuidWindows();
};

// The machine id, read once for the whole run.
extern const FutureProvider<std::optional<QString>> devicePayloadIdProvider;
