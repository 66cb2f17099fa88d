/*
 * Checks how a host is found, validated and pinged, and how the printed lines of a ping are
 * judged, without touching the network. Some tests pass in a ping that only notes the host; others
 * start a shell script named ping, placed in a temporary directory that is the whole PATH while a
 * test runs. Files in that directory carry the script's output, its arguments and the wish to keep
 * running. The slots depend on their order, because the settings store is opened partway through
 * and stays open for the later ones.
 */
#include "support/fake_backend.h"
#include "support/test_registry.h"

#include "base/state/provider_container.h"
#include "core/platform/secret_store.h"
#include "core/services/host_ping_provider.h"
#include "core/services/local_network_service.h"
#include "core/storages/local_storage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using zanthor::test::settle;

namespace {

// A stand-in for the system "ping": notes its arguments, prints the prepared output and, when asked,
// keeps running as the real one does between echoes.
const QByteArray kFakePing = R"(#!/bin/sh
printf '%s\n' "$@" > "$FAKE_PING_DIR/args"
/bin/cat "$FAKE_PING_DIR/output"
if [ -f "$FAKE_PING_DIR/hang" ]; then exec /bin/sleep 30; fi
)";

// Replaces earlier content. Empty bytes still create the file, since 0 written equals size 0, and
// the marker file "hang" relies on that.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestLocalNetworkService : public QObject {
    Q_OBJECT

    QTemporaryDir storage;
    // Holds the script "ping" and the files it shares with the tests: "output" and "hang" are read
    // by it, "args" is written by it.
    QTemporaryDir programs;
    QByteArray originalPath;
    QStringList pinged;

    // Notes the host; every host answers.
    HostPing notingPing() {
        // The host is taken by value so that the coroutine owns its copy for as long as it runs.
        return [this](QString host) -> QCoro::Task<bool> {
            pinged << host;
            co_return true;
        };
    }

    static bool ping(const QString& host, const HostPing& through = LocalNetworkService::checkPrinter) {
        const auto done = settle(through(host), 40000);
        // A task that settles without a value counts as false, the same as a ping without an
        // answer.
        return done.value.value_or(false);
    }

    QStringList arguments() const {
        QFile file(programs.filePath("args"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The script writes one argument per line; skipping empty parts drops the piece after the
        // last line break.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(writeFile(programs.filePath("ping"), kFakePing));
        // A newly written file is not executable, and the script could not be started without
        // this.
        QVERIFY(
            QFile::setPermissions(programs.filePath("ping"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Must be saved here, before the first init() replaces PATH.
        originalPath = qgetenv("PATH");
        qputenv("FAKE_PING_DIR", programs.path().toUtf8());
    }

    // Runs before each data row too. Removing "args" makes its presence proof that the script ran
    // in this very row, and removing "hang" keeps one row's wish from delaying the next. With this
    // PATH the script has to call cat and sleep by absolute path.
    void init() {
        qputenv("PATH", programs.path().toUtf8());
        QFile::remove(programs.filePath("args"));
        QFile::remove(programs.filePath("hang"));
        pinged.clear();
    }

    void cleanup() { qputenv("PATH", originalPath); }

    // Runs first: the settings store is not open yet.
    void unreadableStoredAddressSkipsThePing() {
        const auto done = settle(LocalNetworkService::checkPingLocalServer(notingPing()));

        // Without a readable address the check reports success rather than a failed ping.
        QCOMPARE(done.value, std::optional<bool>(true));
        QVERIFY(pinged.isEmpty());
    }

    void storedServerHostIsPinged() {
        QCoro::waitFor(
            LocalStorage::initialize(storage.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
        LocalStorage::setApiUrl(QStringLiteral("http://10.1.2.3:8000/api"));

        const auto done = settle(LocalNetworkService::checkPingLocalServer(notingPing()));

        QCOMPARE(done.value, std::optional<bool>(true));
        QCOMPARE(pinged, QStringList{QStringLiteral("10.1.2.3")});
    }

    // Each line expected to be an answer carries "ttl=" in upper or lower case, whatever its
    // language; none of the others does.
    void pingAnswer_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("answer");
        QTest::newRow("windows, english") << QByteArray("Reply from 10.0.0.5: bytes=32 time<1ms TTL=128") << true;
        QTest::newRow("windows, german") << QByteArray("Antwort von 10.0.0.5: Bytes=32 Zeit<1ms TTL=128") << true;
        QTest::newRow("windows, vietnamese")
            << QStringLiteral("Trả lời từ 10.0.0.5: byte=32 thời gian<1ms TTL=128").toUtf8() << true;
        QTest::newRow("windows, japanese")
            << QStringLiteral("10.0.0.5 からの応答: バイト数 =32 時間 <1ms TTL=128").toUtf8() << true;
        // The bytes 82 and ff are not valid UTF-8 here, and the trailing \r is what remains of a
        // Windows line split at \n.
        QTest::newRow("windows, french in code page 850, not UTF-8")
            << QByteArray("R\x82ponse de 10.0.0.5\xff: octets=32 temps<1ms TTL=128\r") << true;
        QTest::newRow("linux") << QByteArray("64 bytes from 10.0.0.5: icmp_seq=1 ttl=64 time=0.045 ms") << true;
        QTest::newRow("macos") << QByteArray("64 bytes from 10.0.0.5: icmp_seq=0 ttl=64 time=0.061 ms") << true;
        QTest::newRow("windows, unreachable")
            << QByteArray("Reply from 10.0.0.1: Destination host unreachable.") << false;
        QTest::newRow("windows, timed out") << QByteArray("Request timed out.") << false;
        QTest::newRow("linux, unreachable")
            << QByteArray("From 10.0.0.1 icmp_seq=1 Destination Host Unreachable") << false;
        // The words "Time to live" spelled out must not pass for the ttl of an echo.
        QTest::newRow("linux, time to live exceeded")
            << QByteArray("From 10.0.0.1 icmp_seq=1 Time to live exceeded") << false;
        QTest::newRow("linux, header") << QByteArray("PING 10.0.0.5 (10.0.0.5) 56(84) bytes of data.") << false;
    }

    void pingAnswer() {
        QFETCH(QByteArray, line);
        QFETCH(bool, answer);
        QCOMPARE(LocalNetworkService::isPingAnswer(line), answer);
    }

    void validHost_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ipv4") << "192.168.1.10" << true;
        QTest::newRow("ipv6") << "::1" << true;
        QTest::newRow("ipv6 with scope") << "fe80::1%eth0" << true;
        QTest::newRow("host name") << "printer-1.bep.local" << true;
        // ping would take a leading dash as an option instead of a host.
        QTest::newRow("option") << "-c" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("shell text") << "10.0.0.5; rm -rf /" << false;
        QTest::newRow("blank") << "host name" << false;
        QTest::newRow("path") << "a/b" << false;
    }

    void validHost() {
        QFETCH(QString, host);
        QFETCH(bool, valid);
        QCOMPARE(LocalNetworkService::isValidHost(host), valid);
    }

    void systemPing_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("keepsRunning");
        QTest::addColumn<bool>("answer");
        // The script prints both lines and then sleeps 30 seconds, so this row passes in time only
        // if the run is ended at the answer.
        QTest::newRow("first answer ends the run")
            << QByteArray("PING 10.0.0.5 (10.0.0.5) 56(84) bytes of data.\n"
                          "64 bytes from 10.0.0.5: icmp_seq=1 ttl=64 time=0.04 ms\n")
            << true << true;
        QTest::newRow("answer after timeouts")
            << QByteArray("Request timed out.\r\nReply from 10.0.0.5: bytes=32 time<1ms TTL=128\r\n") << false << true;
        // No line break follows the answer, so the rest left at the end of the output has to be
        // judged as well.
        QTest::newRow("answer on a last line without line break")
            << QByteArray("Request timed out.\nReply from 10.0.0.5: bytes=32 time<1ms TTL=128") << false << true;
        QTest::newRow("not UTF-8") << QByteArray("R\x82ponse de 10.0.0.5\xff: octets=32 temps<1ms TTL=128\r\n") << false
                                   << true;
        QTest::newRow("unreachable only")
            << QByteArray("Reply from 10.0.0.1: Destination host unreachable.\r\n") << false << false;
        // The script exits with 0 here and in the unreachable row, so an exit code of success
        // alone must not count as an answer.
        QTest::newRow("no output") << QByteArray() << false << false;
    }

    void systemPing() {
        QFETCH(QByteArray, output);
        QFETCH(bool, keepsRunning);
        QFETCH(bool, answer);
        QVERIFY(writeFile(programs.filePath("output"), output));
        if (keepsRunning)
            QVERIFY(writeFile(programs.filePath("hang"), {}));
        QElapsedTimer clock;
        clock.start();

        QCOMPARE(ping(QStringLiteral("10.0.0.5")), answer);

        // Ten seconds lies well below the script's 30 second sleep, so waiting for its natural end
        // fails here.
        QVERIFY2(clock.elapsed() < 10000, "the ping was not ended after its first answer");
#if defined(Q_OS_WIN)
        // Windows and macOS take the wait in milliseconds and Linux in seconds: 1000, 1000 and 1
        // all mean one second per echo.
        const QStringList expected{"-n", "4", "-w", "1000", "10.0.0.5"};
#elif defined(Q_OS_MACOS)
        const QStringList expected{"-c", "4", "-W", "1000", "10.0.0.5"};
#else
        const QStringList expected{"-c", "4", "-W", "1", "10.0.0.5"};
#endif
        QCOMPARE(arguments(), expected);
    }

    void invalidHostIsNotPinged() {
        // The output holds a valid answer, so a script started by mistake would turn the result to
        // true.
        QVERIFY(writeFile(programs.filePath("output"), "Reply from 1.2.3.4: bytes=32 time<1ms TTL=128\n"));

        QCOMPARE(ping(QStringLiteral("-f")), false);

        QVERIFY(!QFile::exists(programs.filePath("args")));
    }

    // What a container hands its screens, repositories and client when nothing overrides it.
    void containerPingsThroughTheSystemPing() {
        QVERIFY(writeFile(programs.filePath("output"), "Reply from 10.0.0.5: bytes=32 time<1ms TTL=128\n"));
        ProviderContainer container;
        const HostPing handed = container.read(hostPingProvider);

        // The refused host goes first: a successful ping would leave "args" behind and spoil the
        // next check.
        QCOMPARE(ping(QStringLiteral("-f"), handed), false);
        QVERIFY(!QFile::exists(programs.filePath("args")));
        QCOMPARE(ping(QStringLiteral("10.0.0.5"), handed), true);
        QVERIFY(arguments().contains(QStringLiteral("10.0.0.5")));
    }

    void missingPingProgramIsAFailedPing() {
        QTemporaryDir empty;
        // The directory holds no program, so the process cannot start; cleanup() puts PATH back.
        qputenv("PATH", empty.path().toUtf8());

        QCOMPARE(ping(QStringLiteral("10.0.0.5")), false);
    }

    void machineIdIsReadOnceByItsProvider() {
        const std::optional<QString> id = QCoro::waitFor(LocalNetworkService::getDevicePayloadId());
        ProviderContainer container;

        // Loading is asynchronous; the macro keeps the event loop running between its tries so
        // that it can finish.
        QTRY_VERIFY(!container.read(devicePayloadIdProvider).isLoading());

        QVERIFY(container.read(devicePayloadIdProvider).hasValue());
        // The id is optional: on a machine without one, both sides are empty and still equal.
        QCOMPARE(container.read(devicePayloadIdProvider).value(), id);
    }
};

ZANTHOR_TEST(TestLocalNetworkService)
#include "tst_local_network_service.moc"
