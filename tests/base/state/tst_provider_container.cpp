/*
 * Exercises a container that computes provider values on demand, keeps them, and recomputes
 * dependents after an invalidation. Provider bodies read local variables, so a test changes a
 * variable, calls invalidate() and then compares builds, disposals and the values heard. A body
 * calls ref.watch() to depend on another provider and ref.onDispose() to learn that its value is
 * dropped. Values with a listener are recomputed at once and others at their next read, while
 * auto-disposed ones go in a later turn of the event loop once nothing listens to or watches them.
 */
#include "base/state/provider.h"
#include "base/state/provider_family.h"
#include "support/test_registry.h"

#include <stdexcept>

namespace {

// Compared by value, with two fields so that a change of the label can be told apart from a change
// of the count.
struct ContainerCounterState {
    int count = 0;
    QString label;
    bool operator==(const ContainerCounterState&) const = default;
};

// Held through shared_ptr as a provider's value, so the tests can see what the container does to a
// notifier whose value it drops.
class ContainerCounterNotifier : public Notifier<ContainerCounterState> {
public:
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
};

// A provider reading an outside value, counting its computations and disposals.
struct Source {
    int value = 1;
    int builds = 0;
    int disposals = 0;

    // The body captures `this`, so the Source must stay in place for as long as the provider is
    // used. The tests declare it before the container, which is therefore destroyed first and can
    // still raise disposals.
    Provider<int> provider(ProviderLifetime lifetime = ProviderLifetime::longLived) {
        return Provider<int>(
            QStringLiteral("source"),
            [this](Ref& ref) {
                ++builds;
                // Registered anew by each build, so a dropped value raises disposals once.
                ref.onDispose([this] { ++disposals; });
                return value;
            },
            lifetime);
    }
};

} // namespace

class ProviderContainerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void computedOnFirstReadAndKept() {
        Source source;
        const auto provider = source.provider();
        ProviderContainer container;
        // Making a provider and a container computes nothing; the first read does.
        QCOMPARE(source.builds, 0);
        QCOMPARE(container.read(provider), 1);
        source.value = 2;
        // The container can't see that the outside value changed, so the kept 1 is returned until
        // invalidate() is called.
        QCOMPARE(container.read(provider), 1);
        QCOMPARE(source.builds, 1);

        container.invalidate(provider);
        // With no listener, invalidate() just marks the value as outdated. The old value's
        // disposal and the new build both wait for the next read.
        QCOMPARE(source.builds, 1);
        QCOMPARE(source.disposals, 0);
        QCOMPARE(container.read(provider), 2);
        QCOMPARE(source.builds, 2);
        QCOMPARE(source.disposals, 1);

        source.value = 3;
        // No invalidate() is needed first: refresh() recomputes and returns the new value in one
        // call.
        QCOMPARE(container.refresh(provider), 3);
    }

    void watchersFollowTheirDependencies() {
        Source source;
        const auto base = source.provider();
        int doubledBuilds = 0;
        const Provider<int> doubled{QStringLiteral("doubled"), [&](Ref& ref) {
                                        ++doubledBuilds;
                                        return ref.watch(base) * 2;
                                    }};
        const Provider<QString> text{QStringLiteral("text"), [&](Ref& ref) {
                                         return QString::number(ref.watch(doubled));
                                     }};
        ProviderContainer container;
        QStringList heard;
        const auto subscription = container.listen(text, [&](const QString& value) { heard << value; });
        // The chain is built once by now, as 1, 2 and "2". That starting value isn't reported to
        // the listener, so heard is still empty.
        QCOMPARE(container.read(text), QStringLiteral("2"));

        source.value = 5;
        // A listener at the end of the chain makes the recomputation immediate: 5, then 10, then
        // "10".
        container.invalidate(base);
        QCOMPARE(heard, QStringList{QStringLiteral("10")});
        QCOMPARE(doubledBuilds, 2);

        // Recomputed to the same value: nothing further moves.
        container.invalidate(base);
        // The source is built a third time but gives 5 again, so the change ends there and doubled
        // isn't rebuilt.
        QCOMPARE(source.builds, 3);
        QCOMPARE(doubledBuilds, 2);
        QCOMPARE(heard, QStringList{QStringLiteral("10")});
    }

    void unfollowedWatchersRecomputeAtTheirNextRead() {
        Source source;
        const auto base = source.provider();
        int builds = 0;
        const Provider<int> plusOne{QStringLiteral("plusOne"), [&](Ref& ref) {
                                        ++builds;
                                        return ref.watch(base) + 1;
                                    }};
        ProviderContainer container;
        QCOMPARE(container.read(plusOne), 2);
        source.value = 7;
        container.invalidate(base);
        // Nobody listens, so the invalidation has rebuilt nothing yet. The read below must first
        // bring base up to 7 before it can give 8.
        QCOMPARE(source.builds, 1);
        QCOMPARE(container.read(plusOne), 8);
        QCOMPARE(builds, 2);
    }

    void diamondRecomputesOnceWithConsistentValues() {
        Source source;
        const auto base = source.provider();
        const Provider<int> left{QStringLiteral("left"), [&](Ref& ref) {
                                     return ref.watch(base) + 1;
                                 }};
        const Provider<int> right{QStringLiteral("right"), [&](Ref& ref) {
                                      return ref.watch(base) * 10;
                                  }};
        int builds = 0;
        const Provider<QString> both{QStringLiteral("both"), [&](Ref& ref) {
                                         ++builds;
                                         // Reaches base by two paths. With base at 2, left is 3
                                         // and right is 20, so the result is "3/20". Rebuilding
                                         // once per path would let a mix such as "3/10" be heard
                                         // first and make a third build.
                                         return QStringLiteral("%1/%2").arg(ref.watch(left)).arg(ref.watch(right));
                                     }};
        ProviderContainer container;
        QStringList heard;
        const auto subscription = container.listen(both, [&](const QString& value) { heard << value; });
        source.value = 2;
        container.invalidate(base);
        QCOMPARE(heard, QStringList{QStringLiteral("3/20")});
        // One build for the listener's start and one for the change.
        QCOMPARE(builds, 2);
    }

    void watchStopsWhenNoLongerWatched() {
        Source first;
        Source second;
        const auto firstProvider = first.provider();
        const auto secondProvider = second.provider();
        bool useFirst = true;
        const Provider<int> chosen{QStringLiteral("chosen"), [&](Ref& ref) {
                                       // Dependencies are collected afresh by each build, so the
                                       // branch taken decides which provider is followed from then
                                       // on.
                                       return useFirst ? ref.watch(firstProvider) : ref.watch(secondProvider);
                                   }};
        ProviderContainer container;
        QList<int> heard;
        const auto subscription = container.listen(chosen, [&](int value) { heard << value; });
        useFirst = false;
        second.value = 2;
        // The switch itself isn't visible to the container, so chosen has to be invalidated. Its
        // value goes from 1 to 2, which is heard.
        container.invalidate(chosen);
        first.value = 3;
        // The rebuild above watched secondProvider instead, so this change has no path to chosen
        // any more.
        container.invalidate(firstProvider);
        QCOMPARE(heard, QList<int>{2});
    }

    void familyMembersAreKeptApart() {
        QList<qint64> built;
        const ProviderFamily<QString, qint64> label{QStringLiteral("label"), [&](Ref&, qint64 id) {
                                                        built << id;
                                                        return QStringLiteral("#%1").arg(id);
                                                    }};
        // The family hands out a reference to a provider it keeps, the same one for equal ids,
        // which is why addresses can be compared.
        QCOMPARE(&label(1), &label(1));
        QVERIFY(&label(1) != &label(2));

        ProviderContainer container;
        QCOMPARE(container.read(label(1)), QStringLiteral("#1"));
        QCOMPARE(container.read(label(2)), QStringLiteral("#2"));
        QCOMPARE(container.read(label(1)), QStringLiteral("#1"));
        container.invalidate(label(2));
        QCOMPARE(container.read(label(2)), QStringLiteral("#2"));
        // Id 2 is built again after its invalidation, while id 1 keeps its value through a second
        // read.
        QCOMPARE(built, (QList<qint64>{1, 2, 2}));
    }

    void autoDisposeEndsWithItsLastListener() {
        Source source;
        const auto provider = source.provider(ProviderLifetime::autoDispose);
        ProviderContainer container;
        auto first = container.listen(provider, [](int) {});
        auto second = container.listen(provider, [](int) {});
        first.cancel();
        // Disposal happens in the event loop, so pending events get their turn before the check
        // that one remaining listener keeps the value.
        QCoreApplication::processEvents();
        QCOMPARE(source.disposals, 0);

        second.cancel();
        QTRY_COMPARE(source.disposals, 1);
        source.value = 2;
        // Nothing is left of the disposed value, so this read builds again and picks up the 2.
        QCOMPARE(container.read(provider), 2);
        QCOMPARE(source.builds, 2);
    }

    void autoDisposeReadWithoutListenerIsDisposedLater() {
        Source source;
        const auto provider = source.provider(ProviderLifetime::autoDispose);
        ProviderContainer container;
        QCOMPARE(container.read(provider), 1);
        // A read doesn't hold on to the value, so it is dropped in a later turn of the event loop.
        QTRY_COMPARE(source.disposals, 1);

        // A listener arriving before the event loop runs takes it over.
        QCOMPARE(container.read(provider), 1);
        // The read above made a second build and left its disposal pending. This listener takes
        // the value over in time, so the counts stay at 2 builds and 1 disposal.
        const auto subscription = container.listen(provider, [](int) {});
        QCoreApplication::processEvents();
        QCOMPARE(source.disposals, 1);
        QCOMPARE(source.builds, 2);
    }

    void autoDisposeReleasesWhatItWatched() {
        Source source;
        const auto base = source.provider(ProviderLifetime::autoDispose);
        int disposals = 0;
        const Provider<int> watcher{QStringLiteral("watcher"),
                                    [&](Ref& ref) {
                                        ref.onDispose([&] { ++disposals; });
                                        return ref.watch(base);
                                    },
                                    ProviderLifetime::autoDispose};
        ProviderContainer container;
        auto subscription = container.listen(watcher, [](int) {});
        // base has no listener of its own; being watched by watcher must be enough to keep it
        // through this turn of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(source.disposals, 0);
        // Ends a chain: without its listener watcher is disposed, and base, no longer watched,
        // follows.
        subscription.cancel();
        QTRY_COMPARE(disposals, 1);
        QTRY_COMPARE(source.disposals, 1);
    }

    void longLivedOutlivesItsListeners() {
        Source kept;
        Source dropped;
        const auto longLived = kept.provider();
        const auto autoDispose = dropped.provider(ProviderLifetime::autoDispose);
        ProviderContainer container;
        {
            const auto first = container.listen(longLived, [](int) {});
            const auto second = container.listen(autoDispose, [](int) {});
        }
        // Waiting for the auto-disposed value shows that the event loop had its turn, which gives
        // the zero for the long-lived one its meaning.
        QTRY_COMPARE(dropped.disposals, 1);
        QCOMPARE(kept.disposals, 0);
        QCOMPARE(container.read(longLived), 1);
        QCOMPARE(kept.builds, 1);
    }

    void containerDisposesEverythingItHolds() {
        Source source;
        const auto provider = source.provider();
        {
            ProviderContainer container;
            container.read(provider);
        }
        // A long-lived value doesn't end with its listeners, so the container's own destruction is
        // what disposes it.
        QCOMPARE(source.disposals, 1);
    }

    void overrideReplacesTheBody() {
        bool realBodyRan = false;
        const Provider<QString> repository{QStringLiteral("repository"), [&](Ref&) {
                                               realBodyRan = true;
                                               return QStringLiteral("real");
                                           }};
        const Provider<QString> screen{QStringLiteral("screen"), [&](Ref& ref) {
                                           return QStringLiteral("shows ") + ref.watch(repository);
                                       }};
        // The override belongs to this container alone. It also reaches screen, which gets the
        // replaced value through its watch, while the plain container below still runs the real
        // body.
        ProviderContainer faked({override(repository, [](Ref&) { return QStringLiteral("fake"); })});
        QCOMPARE(faked.read(screen), QStringLiteral("shows fake"));
        QVERIFY(!realBodyRan);

        ProviderContainer plain;
        QCOMPARE(plain.read(screen), QStringLiteral("shows real"));
    }

    // When the value is a shared_ptr to a notifier, dropping it disposes the notifier as well. The
    // test's own pointers keep the objects alive, so they can still be asked about their state.
    void heldNotifierIsDisposedWithItsValue() {
        const Provider<std::shared_ptr<ContainerCounterNotifier>> counter{
            QStringLiteral("counter"), [](Ref&) {
                return std::make_shared<ContainerCounterNotifier>();
            }};
        const Provider<std::shared_ptr<ContainerCounterNotifier>> screenCounter{
            QStringLiteral("screenCounter"), [](Ref&) { return std::make_shared<ContainerCounterNotifier>(); },
            ProviderLifetime::autoDispose};
        auto container = std::make_unique<ProviderContainer>();

        const auto first = container->read(counter);
        container->invalidate(counter);
        // The rebuild replaces the notifier; by the time this read returns, the previous one has
        // been disposed.
        const auto second = container->read(counter);
        QVERIFY(first != second);
        QVERIFY(first->isDisposed());
        QVERIFY(second->mounted());

        const auto onScreen = container->read(screenCounter);
        // onScreen still shares ownership, so the notifier is disposed because the container drops
        // its value, not because the last pointer went away.
        QTRY_VERIFY(onScreen->isDisposed());

        container.reset();
        QVERIFY(second->isDisposed());
    }

    void watchedNotifierFieldRecomputesOnItsChange() {
        const Provider<std::shared_ptr<ContainerCounterNotifier>> counter{
            QStringLiteral("counter"), [](Ref&) {
                return std::make_shared<ContainerCounterNotifier>();
            }};
        int builds = 0;
        const Provider<QString> countText{QStringLiteral("countText"), [&](Ref& ref) {
                                              ++builds;
                                              // Depends on the selected field of the notifier's
                                              // state as well as on which notifier the provider
                                              // holds.
                                              return QString::number(ref.watch(counter, &ContainerCounterState::count));
                                          }};
        ProviderContainer container;
        QStringList heard;
        const auto subscription = container.listen(countText, [&](const QString& text) { heard << text; });
        const auto notifier = container.read(counter);
        notifier->setLabel(QStringLiteral("ignored"));
        notifier->setCount(4);
        notifier->setCount(4);
        notifier->setCount(5);
        QCOMPARE(heard, (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
        // The label change and the repeated 4 leave the selected count as it was, so there are
        // three builds: for 0 at the start, for 4 and for 5.
        QCOMPARE(builds, 3);

        // A replaced notifier is followed too.
        container.invalidate(counter);
        // The count is set on the replacement, so hearing 9 shows that countText now follows the
        // new notifier. Just the last entry is compared, as the replacement's own starting 0 may
        // be heard before it.
        container.read(counter)->setCount(9);
        QCOMPARE(heard.last(), QStringLiteral("9"));
    }

    void failingBodyReportsItsFailure() {
        bool fail = true;
        const Provider<int> fragile{QStringLiteral("fragile"), [&](Ref&) {
                                        if (fail)
                                            throw std::runtime_error("unreadable");
                                        return 1;
                                    }};
        const Provider<int> dependent{QStringLiteral("dependent"), [&](Ref& ref) {
                                          return ref.watch(fragile) + 1;
                                      }};
        ProviderContainer container;
        // The exception thrown in fragile passes through ref.watch() in dependent and comes out of
        // read() with its type intact.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(dependent));

        QList<int> values;
        int failures = 0;
        // Listening while the provider is failing doesn't throw, and that existing failure isn't
        // reported: failures ends at 1, from the second failure below.
        const auto subscription = container.listen(
            dependent, [&](int value) { values << value; }, [&](std::exception_ptr) { ++failures; });
        fail = false;
        // Recovery travels the same way as a change: fragile gives 1, and dependent reports 2 as a
        // value.
        container.invalidate(fragile);
        QCOMPARE(values, QList<int>{2});
        fail = true;
        container.invalidate(fragile);
        QCOMPARE(failures, 1);
    }

    void circularDependencyFails() {
        // Lets ping's body name pong before pong is declared. It is set before the first read, and
        // no body runs earlier than that.
        const Provider<int>* pongHandle = nullptr;
        const Provider<int> ping{QStringLiteral("ping"), [&](Ref& ref) {
                                     return ref.watch(*pongHandle) + 1;
                                 }};
        const Provider<int> pong{QStringLiteral("pong"), [&](Ref& ref) {
                                     return ref.watch(ping) + 1;
                                 }};
        pongHandle = &pong;
        ProviderContainer container;
        // Reading ping watches pong, which watches ping while that is still being computed. The
        // container has to notice this and throw instead of recursing without end.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(ping));
    }

    void listenerMayChangeOtherProviders() {
        Source source;
        const auto base = source.provider();
        int target = 0;
        const Provider<int> follower{QStringLiteral("follower"), [&](Ref&) {
                                         return target;
                                     }};
        ProviderContainer container;
        QList<int> followed;
        const auto watchFollower = container.listen(follower, [&](int value) { followed << value; });
        // This listener is the sole link between base and follower. It calls invalidate() from
        // inside a notification of the same container, and the nested change from 0 to 6 must
        // still reach watchFollower.
        const auto watchBase = container.listen(base, [&](int value) {
            target = value;
            container.invalidate(follower);
        });
        source.value = 6;
        container.invalidate(base);
        QCOMPARE(followed, QList<int>{6});
    }
};

ZANTHOR_TEST(ProviderContainerTest)
#include "tst_provider_container.moc"
