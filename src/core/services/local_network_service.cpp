#include "core/services/local_network_service.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/platform/process_stopped.h"
#include "core/storages/ip_config_helper.h"

#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A ping that has not ended by then is stopped and counts as failed.
constexpr auto kPingLimit = 30s;

// Four echo requests, one second's wait for each reply.
QStringList pingArguments(const QString& address) {
#if defined(Q_OS_WIN)
    return {QStringLiteral("-n"), QStringLiteral("4"), QStringLiteral("-w"), QStringLiteral("1000"), address};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("-c"), QStringLiteral("4"), QStringLiteral("-W"), QStringLiteral("1000"), address};
#else
    return {QStringLiteral("-c"), QStringLiteral("4"), QStringLiteral("-W"), QStringLiteral("1"), address};
#endif
}

// Collects the output and tells when a complete line was an answer.
class PingOutput {
public:
    // Reads what arrived; at the end a last line without a line break counts too.
    bool feed(const QByteArray& bytes, bool atEnd) {
        m_pending += bytes;
        qsizetype start = 0;
        while (!m_answered) {
            const qsizetype newline = m_pending.indexOf('\n', start);
            if (newline < 0) {
                if (atEnd)
                    m_answered = LocalNetworkService::isPingAnswer(QByteArrayView(m_pending).sliced(start));
                break;
            }
            m_answered = LocalNetworkService::isPingAnswer(QByteArrayView(m_pending).sliced(start, newline - start));
            start = newline + 1;
        }
        m_pending.remove(0, start);
        return m_answered;
    }
    bool answered() const { return m_answered; }

private:
    QByteArray m_pending;
    bool m_answered = false;
};

} // namespace

QCoro::Task<bool> LocalNetworkService::checkPingLocalServer(HostPing ping) {
    QString host;
    try {
        host = IPConfigHelper::getIP();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The server address is unknown; the server counts as reachable"),
                   std::current_exception());
        co_return true;
    }
    auto pinging = ping(host);
    co_return co_await std::move(pinging);
}

QCoro::Task<bool> LocalNetworkService::checkPrinter(QString address) {
    return pingWindows(std::move(address));
}

QCoro::Task<std::optional<QString>> LocalNetworkService::getDevicePayloadId() {
    co_return getMachineGuidWindows();
}

bool LocalNetworkService::isPingAnswer(QByteArrayView line) {
    return line.toByteArray().toLower().contains("ttl=");
}

bool LocalNetworkService::isValidHost(const QString& host) {
    if (host.isEmpty())
        return false;
    if (!QHostAddress(host).isNull())
        return true;
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.][A-Za-z0-9.-]*$"));
    return hostName.match(host).hasMatch();
}

QCoro::Task<bool> LocalNetworkService::pingWindows(QString address) {
    if (!isValidHost(address))
        co_return false;
    // Declared before the process, so it outlives the process and its signals.
    PingOutput output;
    QProcess process;
    // The first answer settles it: stop the remaining echoes rather than wait for them.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&output, &process] {
        if (output.feed(process.readAllStandardOutput(), false) && process.state() != QProcess::NotRunning)
            process.kill();
    });
    process.start(QStringLiteral("ping"), pingArguments(address), QIODevice::ReadOnly);
    // A run ends, and a start fails, with the change to NotRunning; finished() alone misses a failed start.
    ProcessStopped ending(process, kPingLimit);
    if (!co_await ending) {
        process.kill();
        while (process.state() != QProcess::NotRunning) {
            ProcessStopped killed(process, 1s);
            co_await killed;
        }
        co_return false;
    }
    co_return output.feed(process.readAllStandardOutput(), true);
}

std::optional<QString> LocalNetworkService::getMachineGuidWindows() {
#ifdef Q_OS_WIN
    const QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography"),
                        QSettings::Registry64Format);
    const QVariant value = key.value(QStringLiteral("MachineGuid"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
#else
    const QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(id);
#endif
}

const FutureProvider<std::optional<QString>> devicePayloadIdProvider{
    QStringLiteral("devicePayloadIdProvider"), [](Ref&) {
        return LocalNetworkService::getDevicePayloadId();
    }};
