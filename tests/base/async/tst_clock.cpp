/*
 * Checks when waits and periodic ticks of a Clock end, both on a ManualClock that the test moves
 * and on the system clock. The helper coroutines sleep and then append a mark, so the list shows
 * which waits ended, in what order and how often. They run detached, so the clock and the list
 * must outlive them. Moving a manual clock makes waits due, and the tests then let events run
 * before they look.
 */
#include "base/async/clock.h"
#include "base/async/start_detached.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

using namespace std::chrono_literals;
using zanthor::test::ManualClock;

namespace {

QCoro::Task<> waitThenMark(Clock& clock, std::chrono::milliseconds duration, QList<int>* ended, int mark) {
    auto waiting = clock.sleepFor(duration);
    co_await std::move(waiting);
    *ended << mark;
}

// The wait also ends when the owner is destroyed, so a mark says that the wait is over, not that
// the time has passed.
QCoro::Task<> waitForOwnerThenMark(Clock& clock, std::chrono::milliseconds duration, QObject* owner, QList<int>* ended,
                                   int mark) {
    auto waiting = clock.sleepFor(duration, owner);
    co_await std::move(waiting);
    *ended << mark;
}

std::shared_ptr<Clock> clockOfKind(bool manual) {
    if (manual)
        return std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 14, 0));
    return Clock::system();
}

} // namespace

// Waits on a clock: the computer's real time, or the time of a manual clock that the test moves.
class ClockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aManualClockEndsEachWaitWhenItReachesItsEnd() {
        ManualClock clock(DateTime::local(2026, 3, 5, 14, 0));
        QList<int> ended;
        // The longer wait starts first, so the final order 2, 1 shows that waits end by their time
        // and not by their start.
        startDetached(waitThenMark(clock, 1500ms, &ended, 1));
        startDetached(waitThenMark(clock, 200ms, &ended, 2));
        // advance() counts microseconds: this stops one short of 200 ms, and the single step below
        // reaches it.
        clock.advance(199'999);
        QCoreApplication::processEvents();
        QVERIFY(ended.isEmpty());
        clock.advance(1);
        QTRY_COMPARE(ended, QList<int>{2});
        // 200'000 + 1'300'000 = 1'500'000 microseconds, exactly the end of the first wait.
        clock.advance(1'300'000);
        QTRY_COMPARE(ended, (QList<int>{2, 1}));
    }

    void aWaitOfNothingEndsAtOnce() {
        ManualClock clock(DateTime::local(2026, 3, 5, 14, 0));
        QList<int> ended;
        startDetached(waitThenMark(clock, 0ms, &ended, 1));
        // No events run in between, so a wait of zero must be over before startDetached returns.
        QCOMPARE(ended, QList<int>{1});
    }

    void settingTheTimeEndsTheWaitsItReaches() {
        const DateTime start = DateTime::local(2026, 3, 5, 14, 0);
        ManualClock clock(start);
        QList<int> ended;
        startDetached(waitThenMark(clock, 1h, &ended, 1));
        startDetached(waitThenMark(clock, 2h, &ended, 2));
        // Lands exactly on the end of the one-hour wait: reaching the end is enough, it need not
        // be passed.
        clock.set(start.addSeconds(3600));
        QCOMPARE(clock.now(), start.addSeconds(3600));
        QTRY_COMPARE(ended, QList<int>{1});
        clock.set(start.addSeconds(2 * 3600));
        QTRY_COMPARE(ended, (QList<int>{1, 2}));
    }

    void aManualClockTicksOncePerPeriodPassedWhileTheOwnerLives() {
        ManualClock clock(DateTime::local(2026, 3, 5, 14, 0));
        auto owner = std::make_unique<QObject>();
        int ticks = 0;
        clock.every(300s, owner.get(), [&ticks] { ++ticks; });
        clock.advance(299'000'000);
        QCoreApplication::processEvents();
        QCOMPARE(ticks, 0);
        clock.advance(1'000'000);
        QTRY_COMPARE(ticks, 1);
        // Goes from 300 s to 1200 s in one jump. The periods ending at 600, 900 and 1200 s each
        // give a tick, so 1 becomes 4.
        clock.advance(900'000'000);
        QTRY_COMPARE(ticks, 4);
        owner.reset();
        // Reaches 1500 s, where a fifth tick would fall if the owner were still there.
        clock.advance(300'000'000);
        QCoreApplication::processEvents();
        QCOMPARE(ticks, 4);
    }

    void aTickDueWhenTheOwnerGoesDoesNotRun() {
        ManualClock clock(DateTime::local(2026, 3, 5, 14, 0));
        auto owner = std::make_unique<QObject>();
        int ticks = 0;
        clock.every(1s, owner.get(), [&ticks] { ++ticks; });
        clock.advance(1'000'000);
        // The tick is due but its event has not been handled yet; destroying the owner now must
        // still drop it.
        owner.reset();
        QCoreApplication::processEvents();
        QCOMPARE(ticks, 0);
    }

    void aWaitForAnOwnerEndsOnceWhicheverComesFirst_data() {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("ownerGoesFirst");
        QTest::newRow("manual clock, owner goes") << true << true;
        QTest::newRow("manual clock, time passes") << true << false;
        QTest::newRow("system clock, owner goes") << false << true;
        QTest::newRow("system clock, time passes") << false << false;
    }

    void aWaitForAnOwnerEndsOnceWhicheverComesFirst() {
        QFETCH(bool, manual);
        QFETCH(bool, ownerGoesFirst);
        const std::shared_ptr<Clock> clock = clockOfKind(manual);
        // With the owner going first the wait is an hour long, so time cannot end it before the
        // owner does; otherwise 20 ms keep the run on the real clock short.
        const auto duration = ownerGoesFirst ? std::chrono::milliseconds(1h) : std::chrono::milliseconds(20ms);
        auto owner = std::make_unique<QObject>();
        QList<int> ended;
        startDetached(waitForOwnerThenMark(*clock, duration, owner.get(), &ended, 1));
        QCoreApplication::processEvents();
        QVERIFY(ended.isEmpty());
        if (ownerGoesFirst) {
            owner.reset();
            QTRY_COMPARE(ended, QList<int>{1});
        } else {
            // 20'000 microseconds are the 20 ms of the wait; the system clock gets there by
            // itself.
            if (manual)
                static_cast<ManualClock&>(*clock).advance(20'000);
            QTRY_COMPARE(ended, QList<int>{1});
            owner.reset();
        }
        // Moves a full hour on, past the end of the wait that the owner had cut short. The mark
        // must not be added a second time.
        if (manual)
            static_cast<ManualClock&>(*clock).advance(3'600'000'000);
        QCoreApplication::processEvents();
        QCOMPARE(ended, QList<int>{1});
    }

    void aWaitForAnOwnerAlreadyGoneEndsAtOnce() {
        ManualClock clock(DateTime::local(2026, 3, 5, 14, 0));
        QList<int> ended;
        // A null owner stands for one already gone. The clock is not moved, so the missing owner
        // is what ends this wait.
        startDetached(waitForOwnerThenMark(clock, 1h, nullptr, &ended, 1));
        QTRY_COMPARE(ended, QList<int>{1});
    }

    void theSystemClockTicksInRealTime() {
        QObject owner;
        int ticks = 0;
        Clock::system()->every(10ms, &owner, [&ticks] { ++ticks; });
        // Asks for two ticks, since one would not show that the timer repeats.
        QTRY_VERIFY(ticks >= 2);
    }

    void theSystemClockWaitsRealTime() {
        QList<int> ended;
        QElapsedTimer timer;
        timer.start();
        startDetached(waitThenMark(*Clock::system(), 20ms, &ended, 1));
        QVERIFY(ended.isEmpty());
        QTRY_COMPARE(ended, QList<int>{1});
        // elapsed() gives whole milliseconds, so one is allowed for rounding below the 20 ms.
        QVERIFY(timer.elapsed() >= 19);
    }
};

ZANTHOR_TEST(ClockTest)
#include "tst_clock.moc"
