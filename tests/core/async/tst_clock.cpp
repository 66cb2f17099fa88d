/*
 * Checks coroutine waits on a clock that either runs in real time or stands at a fixed moment
 * until the test advances it. Each wait adds its mark to a list when it ends, so the list shows
 * which waits ended and in what order. The clock is shared static state and is set running again
 * after every test.
 */
#include "core/async/clock.h"
#include "core/async/start_detached.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

// The list is written after the wait, so it must outlive the coroutine.
QCoro::Task<> waitThenMark(std::chrono::milliseconds duration, QList<int>* ended, int mark) {
    co_await Clock::sleepFor(duration);
    *ended << mark;
}

} // namespace

// Waits on the clock: real time, or the time of a fixed clock that the test moves.
class ClockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setFixed(std::nullopt); }

    void aFixedClockEndsEachWaitWhenItReachesItsEnd() {
        Clock::setFixed(DateTime::local(2026, 3, 5, 14, 0));
        QList<int> ended;
        // The longer wait starts first, so the order {2, 1} follows the end times and not the
        // order of starting.
        startDetached(waitThenMark(1500ms, &ended, 1));
        startDetached(waitThenMark(200ms, &ended, 2));
        // advance() counts microseconds: 199,999 is one short of 200 ms. The later 1,300,000
        // brings the total to 1,500,000, the end of the 1500 ms wait.
        Clock::advance(199'999);
        // Gives a wait that ended too early the chance to resume before the list is checked.
        QCoreApplication::processEvents();
        QVERIFY(ended.isEmpty());
        Clock::advance(1);
        QTRY_COMPARE(ended, QList<int>{2});
        Clock::advance(1'300'000);
        QTRY_COMPARE(ended, (QList<int>{2, 1}));
    }

    void aWaitOfNothingEndsAtOnce() {
        Clock::setFixed(DateTime::local(2026, 3, 5, 14, 0));
        QList<int> ended;
        startDetached(waitThenMark(0ms, &ended, 1));
        // Compared without running the event loop, so a wait of zero must finish inside
        // startDetached.
        QCOMPARE(ended, QList<int>{1});
    }

    void lettingTheClockRunEndsEveryFixedWait() {
        Clock::setFixed(DateTime::local(2026, 3, 5, 14, 0));
        QList<int> ended;
        startDetached(waitThenMark(1h, &ended, 1));
        Clock::setFixed(std::nullopt);
        QTRY_COMPARE(ended, QList<int>{1});
    }

    void aRunningClockWaitsRealTime() {
        QList<int> ended;
        QElapsedTimer timer;
        timer.start();
        startDetached(waitThenMark(20ms, &ended, 1));
        QVERIFY(ended.isEmpty());
        QTRY_COMPARE(ended, QList<int>{1});
        // One millisecond is left for rounding, as elapsed() returns whole milliseconds.
        QVERIFY(timer.elapsed() >= 19);
    }
};

ZANTHOR_TEST_MAIN(ClockTest)
#include "tst_clock.moc"
