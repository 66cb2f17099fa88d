/*
 * Runs four checkout operations against a live back end through a fault proxy, and checks that the
 * page is uncovered after each one. A row names an operation and a fault: init puts the proxy
 * between the client and the back end, the test injects the fault on that operation's path, press
 * runs the operation to its end, and verifyUncovered looks at the cover state and the widgets. The
 * operation is then pressed again without the fault, and the requests that reached the back end
 * are counted. A separate test holds a dish cancellation's reply to read the text of its cover.
 */
#include "checkout_page_fixture.h"
#include "live_checkout.h"
#include "support/async_test_helpers.h"
#include "support/fault_proxy.h"
#include "support/test_registry.h"

#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QLabel>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

// Also the key under which a pending customer creation is looked up and removed, so the test and
// cleanup must use this same number.
const QString kCoveredPhone = QStringLiteral("0912");

// The path serves both to aim the fault and to count the requests that arrived. A name that
// matches none of the three comparisons falls through to customer creation.
QString coveredPath(const QString& operation) {
    if (operation == QLatin1String("dish cancellation"))
        return kCheckoutCancelPath;
    if (operation == QLatin1String("bill post"))
        return kBillPath;
    return operation == QLatin1String("customer lookup") ? kFindCustomerPath : kCreateCustomerPath;
}

} // namespace

// Each operation of the checkout covers the page while it runs and takes its cover away when it ends, whatever
// steps it went through: no progress is left over the page, and the action can be pressed again.
class CheckoutCoversTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;
    // Stands in front of m_restaurant's back end, so cleanup drops it first.
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveCheckout> m_restaurant;

    // One press of the operation, run to its end.
    void press(const QString& operation) {
        CheckoutNotifier& checkout = *f.checkout();
        if (operation == QLatin1String("bill post")) {
            // These operations wait on the manual clock, which stands still by itself, so it is
            // moved on in steps until the task is done.
            QVERIFY(settleMovingClock(checkout.postBill(liveBillLines()), *f.clock, SettleWindow().step).done);
        } else if (operation == QLatin1String("dish cancellation")) {
            // The test presses twice and the first press may leave the cancel mode on, so the mode
            // is changed only when it is off.
            if (!checkout.state().isCancelDish)
                checkout.changeCancelDish();
            checkout.removeDish(checkout.state().products.at(0), 1, true);
            QList<ProductCheckoutModel> marked = checkout.state().products;
            // Cancelled quantities are negative: a line at 0 is dropped, and the line just marked
            // by removeDish stays.
            marked.removeIf([](const ProductCheckoutModel& line) { return line.quantityCancel >= 0; });
            const PrintRetryAsk waiter = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                co_return PrintRetryAnswer::printAgain;
            };
            QVERIFY(settleMovingClock(checkout.cancelDishInOrder(QStringLiteral("Khách đổi món"), waiter, marked),
                                      *f.clock, SettleWindow().step)
                        .done);
        } else if (operation == QLatin1String("customer lookup")) {
            // The lookup is settled without moving the clock, unlike the other three operations.
            QVERIFY(settle(checkout.findCustomer(kCoveredPhone)).done);
        } else {
            QVERIFY(settleMovingClock(checkout.createCustomer(kCoveredPhone, QStringLiteral("Hà"), QStringLiteral("Lê"),
                                                              QString(), QString(), true),
                                      *f.clock, SettleWindow().step)
                        .done);
        }
    }

    // No cover is held and no progress stands over the page.
    void verifyUncovered() const {
        // The state must be empty as soon as the operation ends, while the widgets follow through
        // the event loop and are polled for.
        QVERIFY(f.checkout()->progressCovers()->state().isEmpty());
        QTRY_VERIFY(!f.page()->progressShown());
        QTRY_VERIFY(!qobject_cast<ProcessingDialog*>(f.dialog()));
    }

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }

    void init() {
        f.init();
        // The clock, the proxy address and the timeout are put in place after the fixture's own
        // init and before the page opens, so that the checkout starts with them.
        f.clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_restaurant = std::make_unique<LiveCheckout>(f.fx.backend());
        m_proxy = std::make_unique<FaultProxy>(f.fx.backend().port());
        f.fx.loginContext.serverAddress = m_proxy->baseUrl();
        // Bounds the wait for a reply that never comes, as in the lost reply rows.
        f.fx.client()->setTimeout(1500ms);
        f.open();
        f.openCheckout();
    }

    void cleanup() {
        // The store outlives the rows: a change left pending would hold back the next row's.
        writePendingRecords(
            pendingRecordRemoval(QStringLiteral("bill"), QStringLiteral("15"), {}, PendingScope::server));
        writePendingRecords(pendingRecordRemoval(QStringLiteral("dish cancellation"), QStringLiteral("15"), {}));
        // The creation is keyed by phone number, where the bill and the dish cancellation are
        // keyed by order 15.
        writePendingRecords(pendingRecordRemoval(QStringLiteral("customer creation"), kCoveredPhone, {}));
        f.cleanup();
        m_proxy.reset();
        m_restaurant.reset();
    }

    void anOperationLeavesNoCover_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Fault>("fault");
        const QList<std::pair<const char*, Fault>> faults = {
            {"success", Fault::none}, {"lost reply", Fault::lostReply}, {"reset", Fault::reset}};
        // Four operations by three faults give twelve rows, such as "bill post, lost reply".
        for (const char* operation : {"bill post", "dish cancellation", "customer creation", "customer lookup"}) {
            for (const auto& [name, fault] : faults)
                QTest::addRow("%s, %s", operation, name) << QString::fromLatin1(operation) << fault;
        }
    }

    void anOperationLeavesNoCover() {
        QFETCH(QString, operation);
        QFETCH(Fault, fault);
        const QString path = coveredPath(operation);
        m_proxy->inject(fault, FaultScope::everyRequest, path);
        press(operation);
        // The proxy must have faulted something exactly when a fault was asked for. Without this,
        // a wrong path would let the row pass with nothing disturbed.
        QCOMPARE(m_proxy->faulted().isEmpty(), fault == Fault::none);
        verifyUncovered();

        // Pressed again on a sound network, the action reaches the back end (a paid bill is not posted twice, nor
        // a change whose outcome is not settled: it is read back).
        m_proxy->inject(Fault::none, FaultScope::everyRequest);
        const qsizetype before = f.fx.backend().requestsTo(path).size();
        // Read before the second press, because that press may itself settle the pending change.
        // For a customer lookup the chain ends in false, so a lookup must always reach the back
        // end again.
        const bool heldBack =
            operation == QLatin1String("bill post") ? f.checkout()->isPaid() || BillPost::hasPending(15)
            : operation == QLatin1String("dish cancellation")
                ? DishCancellation::hasPending(15)
                : operation == QLatin1String("customer creation") && CustomerCreation::hasPending(kCoveredPhone);
        press(operation);
        verifyUncovered();
        if (heldBack)
            QCOMPARE(f.fx.backend().requestsTo(path).size(), before);
        else
            QVERIFY(f.fx.backend().requestsTo(path).size() > before);
    }

    // The dish cancellation's cover names a dish cancellation and the longest it can last: its request's limit and
    // those of the two reads before it.
    void theDishCancellationsCoverNamesIt() {
        // The held reply keeps the cancellation running, and its cover up, until the test releases
        // it.
        f.fx.backend().route("POST", kCheckoutCancelPath, FakeReply{.held = true});
        CheckoutNotifier& checkout = *f.checkout();
        checkout.changeCancelDish();
        checkout.removeDish(checkout.state().products.at(0), 1, true);
        QList<ProductCheckoutModel> marked = checkout.state().products;
        marked.removeIf([](const ProductCheckoutModel& line) { return line.quantityCancel >= 0; });
        const PrintRetryAsk waiter = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
            co_return PrintRetryAnswer::printAgain;
        };
        auto cancelling = checkout.cancelDishInOrder(QStringLiteral("Khách đổi món"), waiter, marked);
        // Gives an empty string while no processing dialog is up, so the comparison below can keep
        // polling until the cover appears.
        const auto coverText = [this]() -> QString {
            auto* cover = qobject_cast<ProcessingDialog*>(f.dialog());
            return cover ? cover->findChild<QLabel*>(QStringLiteral("processingText"))->text() : QString();
        };
        const S& s = S::current();
        // The number is written out here and not computed from the limits, so a change to one of
        // them has to be carried over.
        QTRY_COMPARE(coverText(), s.waiting_server_reply(s.pending_dish_cancellation(), QStringLiteral("161")));
        // The request must have arrived before the release, otherwise there would be no held reply
        // to let go.
        QTRY_COMPARE(f.fx.backend().heldCount(), qsizetype(1));
        f.fx.backend().releaseHeldReplies();
        QVERIFY(settleMovingClock(std::move(cancelling), *f.clock, SettleWindow().step).done);
        verifyUncovered();
    }
};

ZANTHOR_GUI_TEST(CheckoutCoversTest)
#include "tst_checkout_covers.moc"
