/*
 * Runs real programs through ProcessStopped and checks how the awaited wait ends: with the
 * process, at its time limit, or because the program could not be started. The coroutine runFor
 * starts the process, awaits it and returns a Run, and the data-driven test drives that coroutine
 * to its end with settle and compares the fields. The rows start /bin/sh and /bin/sleep, so a Unix
 * system is needed.
 */
#include "support/fake_backend.h"
#include "support/test_registry.h"

#include "core/platform/process_stopped.h"

#include <QProcess>

#include <chrono>

using namespace std::chrono_literals;
using zanthor::test::settle;

namespace {

struct Run {
    bool stopped = false;
    QProcess::ProcessError error = QProcess::UnknownError;
    int exitCode = -1;
};

// Owns the process in its frame, as the callers do: it ends right after the wait, with the process.
QCoro::Task<Run> runFor(QString program, QStringList arguments, std::chrono::milliseconds limit) {
    // Program and arguments come in by value, so the coroutine frame holds its own copies while it
    // is suspended.
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    ProcessStopped stopping(process, limit);
    Run run;
    run.stopped = co_await stopping;
    // Error and exit code are read before the kill below, since killing the process would turn the
    // error into QProcess::Crashed.
    run.error = process.error();
    run.exitCode = process.exitCode();
    // A process still running at the limit is killed and awaited again, because destroying a
    // running QProcess warns and blocks until it ends.
    if (!run.stopped) {
        process.kill();
        ProcessStopped killed(process, 10s);
        co_await killed;
    }
    co_return run;
}

} // namespace

class TestProcessStopped : public QObject {
    Q_OBJECT
private slots:
    void waitEndsWithTheProcessOrTheLimit_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QProcess::ProcessError>("error");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("ends") << QStringLiteral("/bin/sh")
                              << QStringList{QStringLiteral("-c"), QStringLiteral("exit 3")} << 20000 << true
                              << QProcess::UnknownError << 3;
        QTest::newRow("outlives the limit") << QStringLiteral("/bin/sleep") << QStringList{QStringLiteral("30")} << 100
                                            << false << QProcess::UnknownError << 0;
        QTest::newRow("cannot start") << QStringLiteral("/nonexistent/program") << QStringList{} << 20000 << true
                                      << QProcess::FailedToStart << 0;
    }
    void waitEndsWithTheProcessOrTheLimit() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, limitMs);
        QFETCH(bool, stopped);
        QFETCH(QProcess::ProcessError, error);
        QFETCH(int, exitCode);

        // The 30000 ms here exceed the longest row limit of 20000 ms, so a wait that reaches its
        // own limit can still finish and fail on its values.
        const auto done = settle(runFor(program, arguments, std::chrono::milliseconds(limitMs)), 30000);

        QVERIFY(done.done);
        QVERIFY(done.value);
        QCOMPARE(done.value->stopped, stopped);
        QCOMPARE(done.value->error, error);
        // An exit code means something only for a process that ran to its end, so the 0 in the
        // other two rows is not compared.
        if (stopped && error == QProcess::UnknownError)
            QCOMPARE(done.value->exitCode, exitCode);
    }
};

ZANTHOR_TEST(TestProcessStopped)
#include "tst_process_stopped.moc"
