/*
 * Checks how a late reply to a change of unknown outcome cuts short the reads that look for that
 * change. Each test hands readBackWithin a read function, a window of three reads one second
 * apart, a manual clock and a failure that may carry the late reply. The read function counts its
 * calls and the clock moves only when the test moves it, so the number of reads and the time spent
 * waiting can be compared exactly.
 */
#include "support/async_test_helpers.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include "core/network/app_exception.h"
#include "core/network/late_reply.h"
#include "core/network/settle_reads.h"

#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using zanthor::test::ManualClock;

namespace {

constexpr std::chrono::milliseconds kStep = 1s;

// When the late reply of the change comes.
enum class LateMoment { beforeTheReads, duringARead, betweenReads };

// What the late reply is: a status that arrived, no answer at all (0), or none yet (-1).
constexpr int kNoAnswer = 0;
// Neither this nor kNoAnswer can be a real HTTP status, so they share the status column of the
// table.
constexpr int kStillPending = -1;

// The pointer may be null, which gives a failure of unknown outcome without a late reply; the last
// test uses that.
std::exception_ptr unknownFailure(std::shared_ptr<LateReply> late) {
    AppException failure;
    failure.outcome = CallOutcome::unknown;
    failure.lateReply = std::move(late);
    return std::make_exception_ptr(failure);
}

void settleLate(LateReply& late, int status) {
    // A pending reply is left untouched, while no answer ends it: the reads then know that nothing
    // more will come.
    if (status == kNoAnswer)
        late.end();
    else if (status != kStillPending)
        late.arrive(RestReply{.statusCode = status, .body = "{}"});
}

} // namespace

Q_DECLARE_METATYPE(LateMoment)
Q_DECLARE_METATYPE(Reconciled)

// The read-backs of a change whose outcome is unknown, told by its late reply: a 2xx proves it arrived and a
// refusal that it did not, whenever the reply comes; anything else leaves the reads and their schedule alone.
class SettleReadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLateReplySettlesTheReads_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<LateMoment>("moment");
        QTest::addColumn<Reconciled>("settled");
        // This column is how often the read function runs, and the next one how many one-second
        // waits pass. A reply that decides the matter allows no wait, whichever moment it comes
        // at.
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("steps");
        QTest::newRow("200 before the reads") << 200 << LateMoment::beforeTheReads << Reconciled::arrived << 0 << 0;
        QTest::newRow("201 during a read") << 201 << LateMoment::duringARead << Reconciled::arrived << 1 << 0;
        QTest::newRow("200 between reads") << 200 << LateMoment::betweenReads << Reconciled::arrived << 1 << 0;
        QTest::newRow("refusal before the reads")
            << 400 << LateMoment::beforeTheReads << Reconciled::notArrived << 0 << 0;
        QTest::newRow("locked during a read") << 423 << LateMoment::duringARead << Reconciled::notArrived << 1 << 0;
        QTest::newRow("refusal between reads") << 400 << LateMoment::betweenReads << Reconciled::notArrived << 1 << 0;
        // A server error does not tell whether the change was made, so all three reads run, with
        // two waits between them.
        QTest::newRow("500 before the reads")
            << 500 << LateMoment::beforeTheReads << Reconciled::stillUnknown << 3 << 2;
        QTest::newRow("500 between reads") << 500 << LateMoment::betweenReads << Reconciled::stillUnknown << 3 << 2;
        QTest::newRow("no answer between reads")
            << kNoAnswer << LateMoment::betweenReads << Reconciled::stillUnknown << 3 << 2;
        QTest::newRow("never comes") << kStillPending << LateMoment::betweenReads << Reconciled::stillUnknown << 3 << 2;
    }
    void aLateReplySettlesTheReads() {
        QFETCH(int, status);
        QFETCH(LateMoment, moment);
        QFETCH(Reconciled, settled);
        QFETCH(int, reads);
        QFETCH(int, steps);
        const DateTime start = DateTime::local(2026, 3, 5, 11, 25);
        const auto clock = std::make_shared<ManualClock>(start);
        const auto late = std::make_shared<LateReply>();
        if (moment == LateMoment::beforeTheReads)
            settleLate(*late, status);
        int made = 0;
        // It always reports that the change is missing, so an arrived result can come only from
        // the late reply. Three such reads end as stillUnknown, which keeps a refusal's notArrived
        // apart from them. The lambda has a name because its captures must live as long as the
        // reads run.
        const ReadBack readBack = [&made, &late, moment, status]() -> QCoro::Task<Reconciled> {
            ++made;
            if (moment == LateMoment::duringARead)
                settleLate(*late, status);
            co_return Reconciled::notArrived;
        };
        std::optional<Reconciled> result;
        // Puts the result into an optional, so the test can look whether the reads have ended
        // without blocking on them.
        auto run = [](QCoro::Task<Reconciled> reading, std::optional<Reconciled>& into) -> QCoro::Task<> {
            into = co_await std::move(reading);
        };
        // The bound of an hour lies far beyond the two waits, so the number of reads ends the
        // window and not the bound.
        auto running = run(readBackWithin(readBack, SettleWindow{.step = kStep, .reads = 3, .bound = 1h}, clock, start,
                                          unknownFailure(late)),
                           result);
        if (moment == LateMoment::betweenReads) {
            // A wait on the clock means the first read is over and the second has not begun, which
            // is exactly the moment this case needs.
            QTRY_VERIFY(clock->hasWaits());
            QCOMPARE(made, 1);
            settleLate(*late, status);
        }
        // A reply that proves something needs no move of the clock; the others wait each step.
        if (steps == 0) {
            QTRY_VERIFY(result);
        } else {
            // The check is repeated until it holds, and each pass moves the clock one step, but
            // only while something waits on it and there is no result. The clock therefore moves
            // once for each wait and does not run ahead.
            QTRY_VERIFY([&] {
                if (!result && clock->hasWaits())
                    clock->advance(std::chrono::microseconds(kStep).count());
                return result.has_value();
            }());
        }

        QCOMPARE(*result, settled);
        QCOMPARE(made, reads);
        // A reply that proves nothing neither shortens the waits between reads nor adds any.
        QCOMPARE(clock->now(), start.addMicroseconds(steps * std::chrono::microseconds(kStep).count()));
    }

    // Without a late reply, or with a failure that carries none, the reads alone decide.
    void withoutALateReplyTheReadsDecide_data() {
        QTest::addColumn<bool>("carriesFailure");
        QTest::newRow("no failure") << false;
        QTest::newRow("a failure without a late reply") << true;
    }
    void withoutALateReplyTheReadsDecide() {
        QFETCH(bool, carriesFailure);
        const DateTime start = DateTime::local(2026, 3, 5, 11, 25);
        const auto clock = std::make_shared<ManualClock>(start);
        int made = 0;
        const ReadBack readBack = [&made]() -> QCoro::Task<Reconciled> {
            // The second read finds the change, so the third one allowed by the window must not be
            // made.
            co_return ++made == 2 ? Reconciled::arrived : Reconciled::notArrived;
        };
        // The two rows pass either a null exception pointer or a failure whose late reply is null;
        // both have to leave the result to the reads.
        const auto settled = zanthor::test::settleMovingClock(
            readBackWithin(readBack, SettleWindow{.step = kStep, .reads = 3, .bound = 1h}, clock, start,
                           carriesFailure ? unknownFailure(nullptr) : std::exception_ptr()),
            *clock, kStep);

        QCOMPARE(settled.value, std::optional(Reconciled::arrived));
        QCOMPARE(made, 2);
    }
};

ZANTHOR_TEST(SettleReadsTest)
#include "tst_settle_reads.moc"
