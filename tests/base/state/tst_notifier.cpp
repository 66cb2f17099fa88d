/*
 * Pins down how a state holder reports changes: who hears a setState(), when a subscription stops
 * calling, and what a coroutine finds out when its notifier goes away while it waits. Two small
 * notifiers, one holding a struct and one a string, are driven by the tests, which collect what
 * listeners hear in local lists and counters. The coroutine tests start a task detached, then
 * answer a promise or end the notifier, and poll with the QTRY macros because the task may resume
 * only once the event loop runs.
 */
#include "base/async/clock.h"
#include "base/async/generation.h"
#include "base/async/start_detached.h"
#include "base/state/notifier.h"
#include "support/test_registry.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <memory>

namespace {

// Two fields, so that a test can change one while a listener follows the other. The defaulted
// comparison lets QCOMPARE check whole states.
struct CounterState {
    int count = 0;
    QString label;
    bool operator==(const CounterState&) const = default;
};

class CounterNotifier : public Notifier<CounterState> {
public:
    using Notifier::Notifier;

    // Publishes a changed copy of the current state, so the label is carried over. It calls
    // setState() even when the count is the same, which the tests with repeated values rely on.
    void setCount(int count) {
        auto next = state();
        next.count = count;
        setState(next);
    }
    void setLabel(const QString& label) {
        auto next = state();
        next.label = label;
        setState(next);
    }

    // Sets the count after a wait on its lifetime, unless disposed meanwhile; tells what the flag said.
    QCoro::Task<> setCountAfter(std::chrono::milliseconds delay, int count, std::shared_ptr<bool> sawDisposed) {
        // Taken before the wait, because the notifier may be destroyed during it. The flag is a
        // local of the coroutine and can be asked afterwards without touching `this`.
        const auto flag = disposalFlag();
        // Passing lifetime() ties the wait to the notifier: it ends early when the notifier is
        // disposed or destroyed, not after the full delay.
        auto waiting = Clock::system()->sleepFor(delay, lifetime());
        co_await std::move(waiting);
        *sawDisposed = flag.isDisposed();
        // Must come before setCount(), since `this` may dangle by now.
        if (flag.isDisposed())
            co_return;
        setCount(count);
    }

    // Sets the count once `reply` arrives, unless disposed meanwhile; tells what the flag said.
    QCoro::Task<> setCountLater(QFuture<int> reply, std::shared_ptr<bool> sawDisposed) {
        const auto flag = disposalFlag();
        // This wait isn't tied to the lifetime, so the coroutine stays suspended until the reply
        // finishes, even if the notifier is gone by then.
        const int count = co_await reply;
        *sawDisposed = flag.isDisposed();
        if (flag.isDisposed())
            co_return;
        setCount(count);
    }
};

// Shows the name of the selected id; names arrive in any order.
class SelectionNotifier : public Notifier<QString> {
public:
    QCoro::Task<> select(QFuture<QString> nameReply) {
        const auto flag = disposalFlag();
        // Drawn before suspending, so that a later select() makes this token outdated while the
        // reply is still pending.
        const auto token = m_selection.next();
        const QString name = co_await nameReply;
        // The order matters: m_selection is a member, and the short-circuit keeps it from being
        // read once the notifier is destroyed.
        if (flag.isDisposed() || !m_selection.isCurrent(token))
            co_return;
        setState(name);
    }

private:
    Generation m_selection;
};

} // namespace

class NotifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A listener without a selector is called for each setState(), equal state or not: 1, 1 again
    // and a label change give {1, 1, 1}.
    void plainListenerHearsEverySetState() {
        CounterNotifier notifier;
        QList<int> heard;
        const auto subscription = notifier.listen([&](const CounterState& state) { heard << state.count; });
        notifier.setCount(1);
        notifier.setCount(1);
        notifier.setLabel(QStringLiteral("x"));
        QCOMPARE(heard, (QList<int>{1, 1, 1}));
        QCOMPARE(notifier.state().label, QStringLiteral("x"));
    }

    // With a selector, the selected results are compared, not the states. The labels "a" and "A"
    // both become "A", so the second is silent, as is the repeated count 1.
    void selectedListenerHearsOnlyChanges() {
        CounterNotifier notifier;
        QList<int> counts;
        QStringList labels;
        const auto byMember = notifier.listen(&CounterState::count, [&](int count) { counts << count; });
        const auto byFunction = notifier.listen([](const CounterState& state) { return state.label.toUpper(); },
                                                [&](const QString& label) { labels << label; });
        notifier.setLabel(QStringLiteral("a"));
        notifier.setCount(1);
        notifier.setCount(1);
        notifier.setLabel(QStringLiteral("A"));
        notifier.setCount(2);
        notifier.setLabel(QStringLiteral("b"));
        QCOMPARE(counts, (QList<int>{1, 2}));
        QCOMPARE(labels, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    void updateSetsTheChangedCopyOnce() {
        CounterNotifier notifier;
        // Set before listening, so that heard holds just the state published by update().
        notifier.setLabel(QStringLiteral("kept"));
        QList<CounterState> heard;
        const auto subscription = notifier.listen([&](const CounterState& state) { heard << state; });
        notifier.update([](CounterState& state) { state.count = 3; });
        const CounterState expected{3, QStringLiteral("kept")};
        QCOMPARE(heard, QList<CounterState>{expected});
        QCOMPARE(notifier.state(), expected);
    }

    void subscriptionEndsWithItsOwner() {
        CounterNotifier notifier;
        int calls = 0;
        const auto count = [&](const CounterState&) {
            ++calls;
        };
        {
            const auto scoped = notifier.listen(count);
            notifier.setCount(1);
        }
        notifier.setCount(2);
        QCOMPARE(calls, 1);

        auto moved = notifier.listen(count);
        // The registration moves to kept, so emptying the moved-from object on the next line must
        // not cancel it: setCount(3) still raises calls to 2.
        Subscription kept(std::move(moved));
        moved = Subscription();
        notifier.setCount(3);
        QCOMPARE(calls, 2);

        kept = notifier.listen(count); // the previous one is cancelled, not leaked
        // Both registrations would use the same callback, so a surviving old one would show up
        // here as 4 calls instead of 3.
        notifier.setCount(4);
        QCOMPARE(calls, 3);

        kept.cancel();
        notifier.setCount(5);
        QCOMPARE(calls, 3);
    }

    void subscriptionOutlivesItsNotifier() {
        auto notifier = std::make_unique<CounterNotifier>();
        int calls = 0;
        auto subscription = notifier->listen([&](const CounterState&) { ++calls; });
        notifier.reset();
        // Cancelling, and later destroying, the subscription has to work without the notifier it
        // came from.
        subscription.cancel();
        QCOMPARE(calls, 0);
    }

    void listenerRemovedDuringNotificationIsNotCalled() {
        CounterNotifier notifier;
        Subscription second;
        int secondCalls = 0;
        // The listener added first runs first and cancels the second within the same round, before
        // its turn comes.
        const auto first = notifier.listen([&](const CounterState&) { second.cancel(); });
        second = notifier.listen([&](const CounterState&) { ++secondCalls; });
        notifier.setCount(1);
        QCOMPARE(secondCalls, 0);
    }

    void nestedSetStateIsNotFollowedByTheOlderOne() {
        CounterNotifier notifier;
        QList<int> heard;
        // Setting 1 calls bump first, which sets 2 from inside the notification. That nested round
        // tells record 2, and the outer round must then stop, or record would be called once more
        // for a change already overtaken.
        const auto bump = notifier.listen(&CounterState::count, [&](int count) {
            if (count == 1)
                notifier.setCount(2);
        });
        const auto record = notifier.listen([&](const CounterState& state) { heard << state.count; });
        notifier.setCount(1);
        QCOMPARE(heard, (QList<int>{2}));
    }

    void notifierDestroyedByItsListener() {
        auto notifier = std::make_unique<CounterNotifier>();
        int laterCalls = 0;
        // Destroys the notifier while its own setState() is still on the stack. The round has to
        // notice this and stop without touching members or calling the later listener.
        const auto closing = notifier->listen([&](const CounterState&) { notifier.reset(); });
        const auto later = notifier->listen([&](const CounterState&) { ++laterCalls; });
        notifier->setCount(1);
        QVERIFY(!notifier);
        QCOMPARE(laterCalls, 0);
    }

    void disposeStopsListenersAndRaisesTheFlag() {
        auto notifier = std::make_unique<CounterNotifier>();
        const auto flag = notifier->disposalFlag();
        int calls = 0;
        const auto subscription = notifier->listen([&](const CounterState&) { ++calls; });
        QVERIFY(notifier->mounted());
        QVERIFY(flag.mounted());

        notifier->dispose();
        QVERIFY(notifier->isDisposed());
        QVERIFY(flag.isDisposed());
        const auto late = notifier->listen([&](const CounterState&) { ++calls; });
        // The state still changes after dispose(), but neither the earlier listener nor the late
        // one is called.
        notifier->setCount(1);
        QCOMPARE(calls, 0);
        QCOMPARE(notifier->state().count, 1);

        // The temporary owner destroys its notifier at the end of this statement. The flag must
        // still answer, and destruction without dispose() counts as disposal too.
        const auto secondFlag = std::make_unique<CounterNotifier>()->disposalFlag();
        QVERIFY(secondFlag.isDisposed());
    }

    void coroutineSeesTheDisposalFlag_data() {
        QTest::addColumn<bool>("destroyWhileWaiting");
        QTest::newRow("still mounted") << false;
        QTest::newRow("destroyed while waiting") << true;
    }
    void coroutineSeesTheDisposalFlag() {
        QFETCH(bool, destroyWhileWaiting);
        auto notifier = std::make_unique<CounterNotifier>();
        QPromise<int> reply;
        reply.start();
        const auto sawDisposed = std::make_shared<bool>(false);
        bool ended = false;
        startDetached(notifier->setCountLater(reply.future(), sawDisposed).then([&] { ended = true; }));
        // The notifier goes before the reply arrives, so the coroutine resumes with a dangling
        // `this` and has to leave on the flag alone.
        if (destroyWhileWaiting)
            notifier.reset();
        reply.addResult(7);
        reply.finish();
        QTRY_VERIFY(ended);
        QCOMPARE(*sawDisposed, destroyWhileWaiting);
        if (!destroyWhileWaiting)
            QCOMPARE(notifier->state().count, 7);
    }

    void aWaitOnTheLifetimeEndsWithTheNotifier_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("disposed") << false;
        QTest::newRow("destroyed") << true;
    }
    void aWaitOnTheLifetimeEndsWithTheNotifier() {
        QFETCH(bool, destroy);
        auto notifier = std::make_unique<CounterNotifier>();
        const auto sawDisposed = std::make_shared<bool>(false);
        bool ended = false;
        // An hour is far longer than QTRY_VERIFY waits, so the task can end in time only because
        // the lifetime did.
        startDetached(notifier->setCountAfter(std::chrono::hours(1), 7, sawDisposed).then([&] { ended = true; }));
        QVERIFY(!ended);
        if (destroy)
            notifier.reset();
        else
            notifier->dispose();
        QTRY_VERIFY(ended);
        QVERIFY(*sawDisposed);
        // After a mere dispose() the object still exists, so the test can check that the count
        // stayed 0 instead of becoming 7.
        if (!destroy) {
            QCOMPARE(notifier->state().count, 0);
            QCOMPARE(notifier->lifetime(), nullptr);
        }
    }

    void lateReplyForAnOldSelectionIsDropped() {
        SelectionNotifier notifier;
        QPromise<QString> first;
        QPromise<QString> second;
        first.start();
        second.start();
        bool firstEnded = false;
        startDetached(notifier.select(first.future()).then([&] { firstEnded = true; }));
        // Makes the first selection outdated while both replies are still pending.
        startDetached(notifier.select(second.future()));
        QStringList shown;
        const auto subscription = notifier.listen([&](const QString& name) { shown << name; });

        second.addResult(QStringLiteral("second"));
        second.finish();
        QTRY_COMPARE(shown, QStringList{QStringLiteral("second")});
        first.addResult(QStringLiteral("first"));
        first.finish();
        // Waits until the first coroutine has really ended; otherwise the checks below could pass
        // before it had its chance to overwrite the name.
        QTRY_VERIFY(firstEnded);
        QCOMPARE(notifier.state(), QStringLiteral("second"));
        QCOMPARE(shown, QStringList{QStringLiteral("second")});
    }
};

ZANTHOR_TEST(NotifierTest)
#include "tst_notifier.moc"
