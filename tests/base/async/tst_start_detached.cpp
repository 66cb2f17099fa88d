/*
 * Runs one small coroutine through startDetached and checks where its outcome ends up. The
 * coroutine can finish, or throw before its first wait, after it, or with a value that is not a
 * std::exception. A failure has to reach the handler when one is given, and the log when none is.
 * Completion comes from the event loop, so the tests poll with the QTRY macros while the locals
 * that the tasks and handlers point at are still in scope.
 */
#include "base/async/exception_text.h"
#include "base/async/sleep.h"
#include "base/async/start_detached.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

enum class Failure { none, atOnce, afterWaiting, notStd };

// Sets reachedEnd only on the path that throws nothing, so a false flag after a failure shows the
// body stopped at the throw. Being a coroutine, even the throw before the first await is carried
// by the task instead of leaving the call.
QCoro::Task<int> work(Failure failure, bool* reachedEnd) {
    if (failure == Failure::atOnce)
        throw std::runtime_error("Lỗi ngay");
    auto waiting = sleepFor(1ms);
    co_await std::move(waiting);
    if (failure == Failure::afterWaiting)
        throw std::runtime_error("Lỗi sau khi chờ");
    if (failure == Failure::notStd)
        throw 42;
    *reachedEnd = true;
    co_return 1;
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class StartDetachedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureGoesToTheHandler_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("at once") << Failure::atOnce << QStringLiteral("Lỗi ngay");
        QTest::newRow("after waiting") << Failure::afterWaiting << QStringLiteral("Lỗi sau khi chờ");
        // A thrown int has no what() text, so exceptionText is expected to give an empty string,
        // which still counts as reported.
        QTest::newRow("not a std::exception") << Failure::notStd << QString();
    }
    void failureGoesToTheHandler() {
        QFETCH(Failure, failure);
        QFETCH(QString, text);
        bool reachedEnd = false;
        std::optional<QString> reported;
        startDetached(work(failure, &reachedEnd), [&](std::exception_ptr error) { reported = exceptionText(error); });
        QTRY_VERIFY(reported.has_value());
        QCOMPARE(*reported, text);
        QVERIFY(!reachedEnd);
    }

    void droppedTaskRunsToItsEnd() {
        bool reachedEnd = false;
        bool reported = false;
        startDetached(work(Failure::none, &reachedEnd), [&](std::exception_ptr) { reported = true; });
        // The 1 ms wait suspends the body, so the call returns before the end is reached.
        QVERIFY(!reachedEnd);
        QTRY_VERIFY(reachedEnd);
        QVERIFY(!reported);
    }

    void failureWithoutHandlerIsLogged_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("logged");
        QTest::newRow("std::exception") << Failure::afterWaiting
                                        << QStringLiteral("A task that nobody awaits failed: Lỗi sau khi chờ");
        QTest::newRow("not a std::exception")
            << Failure::notStd << QStringLiteral("A task that nobody awaits failed: unknown failure");
    }
    void failureWithoutHandlerIsLogged() {
        QFETCH(Failure, failure);
        QFETCH(QString, logged);
        zanthor::test::LogCapture log;
        bool reachedEnd = false;
        bool nextRan = false;
        startDetached(work(failure, &reachedEnd));
        // A second task, started after the failing one, must still complete.
        startDetached(work(Failure::none, &nextRan));
        QTRY_VERIFY(nextRan);
        // The whole list is compared, so a second warning would fail too.
        QTRY_COMPARE(log.warnings(QStringLiteral("zanthor.base")), QStringList{logged});
        QVERIFY(!reachedEnd);
    }

    void handledFailureIsNotLogged() {
        zanthor::test::LogCapture log;
        bool reachedEnd = false;
        bool reported = false;
        startDetached(work(Failure::afterWaiting, &reachedEnd), [&](std::exception_ptr) { reported = true; });
        QTRY_VERIFY(reported);
        QVERIFY(log.messages().isEmpty());
    }
};

ZANTHOR_TEST(StartDetachedTest)
#include "tst_start_detached.moc"
