#include "base/async/signal_within.h"
#include "base/async/start_detached.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace {

struct Ends {
    int count = 0;
    bool signalled = false;
};

// Waits for a new object name of the sender within the limit and counts how often the wait ends.
QCoro::Task<> waitForName(QObject* sender, std::chrono::milliseconds limit, Ends* ends) {
    SignalWithin naming(sender, &QObject::objectNameChanged, limit);
    ends->signalled = co_await naming;
    ++ends->count;
}

// Every event that is due has been handled.
void handleDueEvents() {
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

// A wait for a signal with a time limit ends once, by whichever comes first.
class SignalWithinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The signal comes while the end of the limit is due but not yet handled: the wait ends once, signalled.
    void aSignalAtTheLimitEndsTheWaitOnce() {
        QObject sender;
        Ends ends;
        startDetached(waitForName(&sender, 0ms, &ends));
        sender.setObjectName(QStringLiteral("answered"));
        handleDueEvents();
        QCOMPARE(ends.count, 1);
        QVERIFY(ends.signalled);
    }

    // The limit ends the wait; a signal after it changes nothing.
    void aSignalAfterTheLimitIsIgnored() {
        QObject sender;
        Ends ends;
        startDetached(waitForName(&sender, 0ms, &ends));
        QTRY_COMPARE(ends.count, 1);
        QVERIFY(!ends.signalled);
        sender.setObjectName(QStringLiteral("late"));
        handleDueEvents();
        QCOMPARE(ends.count, 1);
    }
};

ZANTHOR_TEST(SignalWithinTest)
#include "tst_signal_within.moc"
