/*
 * Asks the nmcli tool for the Wi-Fi address and network name and parses its terse output. Both
 * queries go through run, which throws WifiQueryError when the tool is missing, hangs or fails; an
 * empty optional therefore means that the tool answered but showed no matching connection. The
 * parsers take plain bytes and start no process.
 */
#include "core/platform/network_manager_wifi_info.h"

#include "core/platform/process_stopped.h"

#include <QProcess>
#include <QStandardPaths>

#include <chrono>

namespace {

constexpr std::chrono::seconds kToolTimeout{5};

QStringList lines(const QByteArray& output) {
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Splits at unescaped colons and drops the backslash of an escaped character: `yes:Cafe\:Bar`
// gives "yes" and "Cafe:Bar". Empty fields are kept, so positions stay fixed.
QStringList NetworkManagerWifiInfo::splitTerseLine(const QString& line) {
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            fields.last() += line[++i];
        } else if (c == QLatin1Char(':')) {
            fields.append(QString());
        } else if (c != QLatin1Char('\r')) {
            fields.last() += c;
        }
    }
    return fields;
}

std::optional<QString> NetworkManagerWifiInfo::parseActiveSsid(const QByteArray& output) {
    for (const auto& line : lines(output)) {
        const QStringList fields = splitTerseLine(line);
        // An active network with an empty name is passed over. Joining the remaining fields
        // restores a name whose colons came unescaped: `yes:a:b` gives "a:b".
        if (fields.size() >= 2 && fields[0] == QLatin1String("yes") && !fields[1].isEmpty())
            return fields.mid(1).join(QLatin1Char(':'));
    }
    return std::nullopt;
}

std::optional<QString> NetworkManagerWifiInfo::parseWifiAddress(const QByteArray& output) {
    // One block of "GENERAL.*" and "IP4.*" lines per device, each block opened by GENERAL.DEVICE.
    bool wifi = false;
    bool connected = false;
    std::optional<QString> address;
    std::optional<QString> found;
    // Judges the device just read and clears its values for the next. The first device that is
    // Wi-Fi, connected and has an address wins; the call before the first block finds nothing set
    // and does no harm.
    auto closeBlock = [&] {
        if (!found && wifi && connected && address)
            found = address;
        wifi = connected = false;
        address.reset();
    };
    for (const auto& line : lines(output)) {
        // Only the first colon separates name from value, so a value may hold colons of its own.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        if (name == QLatin1String("GENERAL.DEVICE"))
            closeBlock();
        else if (name == QLatin1String("GENERAL.TYPE"))
            wifi = value == QLatin1String("wifi");
        else if (name == QLatin1String("GENERAL.STATE"))
            connected = value.startsWith(QLatin1String("100"));
        else if (name.startsWith(QLatin1String("IP4.ADDRESS")) && !address && !value.isEmpty())
            address = value.section(QLatin1Char('/'), 0, 0);
    }
    // No GENERAL.DEVICE line follows the last block, so it has to be closed here or its address
    // would be lost.
    closeBlock();
    return found;
}

QCoro::Task<QByteArray> NetworkManagerWifiInfo::run(QStringList arguments) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Keeps the tool's words untranslated, whatever the user's language, since the parsers compare
    // them literally.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("nmcli"));
    if (program.isEmpty())
        throw WifiQueryError("nmcli cannot be started");
    process.start(program, arguments, QIODevice::ReadOnly);
    ProcessStopped ending(process, kToolTimeout);
    if (!co_await ending) {
        process.kill();
        // Waits for the killed process to end, because destroying a QProcess that still runs would
        // block the thread.
        ProcessStopped killed(process, kToolTimeout);
        co_await killed;
        throw WifiQueryError("nmcli did not answer");
    }
    // Comes before the exit checks: a process that never started has no exit of its own, and the
    // default status and code look like success.
    if (process.error() == QProcess::FailedToStart)
        throw WifiQueryError("nmcli cannot be started");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw WifiQueryError("nmcli failed");
    co_return process.readAllStandardOutput();
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::getWifiIP() {
    const QStringList arguments{QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("GENERAL,IP4"),
                                QStringLiteral("device"), QStringLiteral("show")};
    auto running = run(arguments);
    co_return parseWifiAddress(co_await std::move(running));
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::getWifiName() {
    // The field order matters, as parseActiveSsid expects the active flag first and the name
    // second. `--rescan no` takes the networks already known instead of waiting for a new scan.
    const QStringList arguments{QStringLiteral("-t"),       QStringLiteral("-f"),   QStringLiteral("ACTIVE,SSID"),
                                QStringLiteral("device"),   QStringLiteral("wifi"), QStringLiteral("list"),
                                QStringLiteral("--rescan"), QStringLiteral("no")};
    auto running = run(arguments);
    co_return parseActiveSsid(co_await std::move(running));
}
