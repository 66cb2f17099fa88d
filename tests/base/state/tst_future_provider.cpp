/*
 * Checks how the value of an asynchronous provider moves from loading to data or an error, what it
 * shows while it is computed again, and which late results are dropped. Each computation waits for
 * a future whose outcome the test sets by index, so a test decides when and in which order
 * computations end. Listeners collect the states as short texts. Results arrive through the event
 * loop, so the tests wait for them with QTRY macros. The holder of the replies is declared before
 * the container, because the computations refer to it.
 */
#include "base/async/sleep.h"
#include "base/state/future_provider.h"
#include "base/state/provider.h"
#include "base/state/provider_family.h"
#include "support/test_registry.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <stdexcept>

namespace {

// Replies handed to computations in the order they start; the test answers them in any order.
class Replies {
public:
    // Not copyable: the computations hold a reference to this one object, and it alone owns the
    // promises.
    Replies() = default;
    Replies(const Replies&) = delete;
    Replies& operator=(const Replies&) = delete;
    // Ends whatever a test left unanswered with an error, so that no future stays pending.
    ~Replies() {
        for (const auto& promise : m_promises)
            if (!promise->future().isFinished())
                fail(*promise, "unanswered");
    }

    // The position in the list is the index used to answer: the first computation to start gets 0,
    // the next 1. The promises sit behind pointers, so they stay in place when the vector grows.
    QFuture<int> next() {
        auto& promise = *m_promises.emplace_back(std::make_unique<QPromise<int>>());
        promise.start();
        return promise.future();
    }
    int count() const { return int(m_promises.size()); }
    // An index whose computation has not started makes at() throw, so answering also proves that
    // the computation is running. The result must be added before finish, which closes the
    // promise.
    void answer(int index, int value) {
        m_promises.at(index)->addResult(value);
        m_promises.at(index)->finish();
    }
    void fail(int index, const char* text) { fail(*m_promises.at(index), text); }

private:
    static void fail(QPromise<int>& promise, const char* text) {
        promise.setException(std::make_exception_ptr(std::runtime_error(text)));
        promise.finish();
    }

    std::vector<std::unique_ptr<QPromise<int>>> m_promises;
};

FutureProvider<int> replyProvider(Replies& replies, ProviderLifetime lifetime = ProviderLifetime::longLived) {
    return FutureProvider<int>(
        QStringLiteral("reply"),
        [&replies](Ref&) -> QCoro::Task<int> {
            // The captured reference is used before the first suspension and not after it, so once
            // waiting, the computation no longer needs the lambda.
            auto reply = replies.next();
            co_return co_await std::move(reply);
        },
        lifetime);
}

// The order of the questions decides the text. Refreshing is asked before loading, so a value
// being computed again shows its old number, such as "refreshing 1", whatever isLoading says.
QString describe(const AsyncValue<int>& value) {
    if (value.hasError())
        return QStringLiteral("error ") + value.errorText();
    if (value.isRefreshing())
        return QStringLiteral("refreshing %1").arg(value.value());
    if (value.isLoading())
        return QStringLiteral("loading");
    return QStringLiteral("data %1").arg(value.value());
}

} // namespace

class FutureProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadingThenResult_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("result");
        QTest::newRow("data") << false << QStringLiteral("data 5");
        QTest::newRow("error") << true << QStringLiteral("error Không kết nối được máy chủ");
    }
    void loadingThenResult() {
        QFETCH(bool, fails);
        QFETCH(QString, result);
        Replies replies;
        const auto provider = replyProvider(replies);
        ProviderContainer container;
        QStringList heard;
        const auto subscription =
            container.listen(provider, [&](const AsyncValue<int>& value) { heard << describe(value); });
        // The loading state is seen by reading; the listener is not told of it, which is why heard
        // later holds the result and nothing else.
        QCOMPARE(describe(container.read(provider)), QStringLiteral("loading"));

        if (fails)
            replies.fail(0, "Không kết nối được máy chủ");
        else
            replies.answer(0, 5);
        QTRY_COMPARE(heard, QStringList{result});
        QCOMPARE(describe(container.read(provider)), result);
        // A failure object must be there in the error row and absent in the data row.
        QCOMPARE(container.read(provider).failure() != nullptr, fails);
    }

    void invalidatedKeepsThePreviousValueWhileRefreshing() {
        Replies replies;
        const auto provider = replyProvider(replies);
        ProviderContainer container;
        QStringList heard;
        const auto subscription =
            container.listen(provider, [&](const AsyncValue<int>& value) { heard << describe(value); });
        replies.answer(0, 1);
        // The first result has to arrive before the invalidation; otherwise there would be no
        // previous value to keep.
        QTRY_COMPARE(heard.size(), 1);

        container.invalidate(provider);
        // Compared without waiting: the listener must have heard of the refresh by the time
        // invalidate returns.
        QCOMPARE(heard.last(), QStringLiteral("refreshing 1"));
        replies.answer(1, 2);
        QTRY_COMPARE(heard,
                     (QStringList{QStringLiteral("data 1"), QStringLiteral("refreshing 1"), QStringLiteral("data 2")}));

        // Without anyone following, the refresh starts at the next read.
        const auto refreshed = container.refresh(provider);
        QVERIFY(refreshed.isRefreshing());
        QCOMPARE(refreshed.value(), 2);
    }

    void overtakenComputationIsDropped() {
        Replies replies;
        const auto provider = replyProvider(replies);
        ProviderContainer container;
        QStringList heard;
        const auto subscription =
            container.listen(provider, [&](const AsyncValue<int>& value) { heard << describe(value); });
        // Invalidates while the first reply is still open, so two computations are pending at
        // once.
        container.invalidate(provider);
        QCOMPARE(replies.count(), 2);

        // The overtaken computation is answered first, so its 1 would be heard before the 2 if it
        // were not dropped.
        replies.answer(0, 1);
        replies.answer(1, 2);
        QTRY_COMPARE(describe(container.read(provider)), QStringLiteral("data 2"));
        QCOMPARE(heard, QStringList{QStringLiteral("data 2")});
    }

    void disposedComputationIsDropped() {
        Replies replies;
        int disposals = 0;
        const FutureProvider<int> provider{QStringLiteral("screenReply"),
                                           [&](Ref& ref) -> QCoro::Task<int> {
                                               // Registered before the wait, since the computation
                                               // is still suspended when the provider is disposed.
                                               ref.onDispose([&] { ++disposals; });
                                               auto reply = replies.next();
                                               co_return co_await std::move(reply);
                                           },
                                           ProviderLifetime::autoDispose};
        ProviderContainer container;
        // Listening starts the computation, and cancelling at once leaves the provider without a
        // follower, so it is disposed while reply 0 is still open.
        container.listen(provider, [](const AsyncValue<int>&) {}).cancel();
        QTRY_COMPARE(disposals, 1);
        replies.answer(0, 1);

        QStringList heard;
        const auto subscription =
            container.listen(provider, [&](const AsyncValue<int>& value) { heard << describe(value); });
        // The late answer 1 must not turn up here: the new listener starts a second computation,
        // which begins at loading.
        QCOMPARE(describe(container.read(provider)), QStringLiteral("loading"));
        QCOMPARE(replies.count(), 2);
        replies.answer(1, 2);
        QTRY_COMPARE(heard, QStringList{QStringLiteral("data 2")});
    }

    void computationOutlivesItsContainer() {
        Replies replies;
        const auto provider = replyProvider(replies);
        const auto ended = std::make_shared<bool>(false);
        // The override replaces the provider's computation in this container with one that records
        // its end. The flag is shared, so it outlives whichever of the test and the computation
        // ends first.
        auto container = std::make_unique<ProviderContainer>(
            std::vector{override(provider, [&replies, ended](Ref&) -> QCoro::Task<int> {
                auto reply = replies.next();
                // Captures live in the lambda object, not in the coroutine, so setting the flag
                // after this wait needs the lambda to be still there although the container is
                // gone.
                const int value = co_await std::move(reply);
                *ended = true;
                co_return value;
            })});
        container->read(provider);
        container.reset();
        replies.answer(0, 1);
        QTRY_VERIFY(*ended);
    }

    void watchersFollowTheAsyncValue() {
        Replies replies;
        const auto provider = replyProvider(replies);
        const Provider<QString> label{QStringLiteral("label"), [&](Ref& ref) {
                                          // Watching ties the label to the reply: when the value
                                          // arrives, the label is computed again and turns from
                                          // "…" into "3".
                                          const auto reply = ref.watch(provider);
                                          return reply.hasValue() ? QString::number(reply.value())
                                                                  : QStringLiteral("…");
                                      }};
        ProviderContainer container;
        QStringList heard;
        const auto subscription = container.listen(label, [&](const QString& text) { heard << text; });
        QCOMPARE(container.read(label), QStringLiteral("…"));
        replies.answer(0, 3);
        QTRY_COMPARE(heard, QStringList{QStringLiteral("3")});
    }

    void familyMembersLoadOnTheirOwn() {
        const FutureProviderFamily<QString, qint64> name{QStringLiteral("name"),
                                                         [](Ref&, qint64 id) -> QCoro::Task<QString> {
                                                             // The wait makes each member suspend, so both can be
                                                             // loading at the same time. The id is a parameter
                                                             // taken by value and therefore still valid
                                                             // afterwards.
                                                             auto waiting = sleepFor(std::chrono::milliseconds(1));
                                                             co_await std::move(waiting);
                                                             co_return QStringLiteral("order %1").arg(id);
                                                         }};
        ProviderContainer container;
        container.read(name(1));
        container.read(name(2));
        // Calling name(2) again must lead to the same member; a fresh one on each read would start
        // over at loading.
        QTRY_COMPARE(container.read(name(2)).hasValue(), true);
        QTRY_COMPARE(container.read(name(1)).hasValue(), true);
        QCOMPARE(container.read(name(1)).value(), QStringLiteral("order 1"));
        QCOMPARE(container.read(name(2)).value(), QStringLiteral("order 2"));
    }
};

ZANTHOR_TEST(FutureProviderTest)
#include "tst_future_provider.moc"
