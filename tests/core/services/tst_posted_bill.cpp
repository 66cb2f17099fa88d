#include "bill_post_fixture.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/kept_payment.h"
#include "core/changes/pending_record.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/bill_post.h"
#include "core/services/left_orders.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace posted_bill_test {

// How the first bill of order 15 comes to be known posted.
enum class FoundPosted {
    // Its reply.
    reply,
    // Its reply is late: the cashier answers "paid" after it reached the back end, the late reply on its way.
    lateReplyAtTheAnswer,
    // Its reply is late and settles a later press.
    lateReplyAtTheNextPress,
    // It is lost on its way; the cashier answers "paid" from the printed bill.
    cashiersWord,
};

// The orders of the sample restaurant with order 15 among them or not.
QList<OrderModel> sampleOpenOrders(bool with15) {
    QList<OrderModel> open =
        recordFromJson<OrdersResponse>(parseJson(fixture(QStringLiteral("restaurant/list_table_using.json"))))
            .data.userUsing;
    if (!with15)
        open.removeIf([](const OrderModel& order) { return order.id == 15; });
    return open;
}

} // namespace posted_bill_test

using namespace posted_bill_test;

Q_DECLARE_METATYPE(FoundPosted)

// A bill found posted is a fact of core: whoever found it (its reply, a late one, the cashier's answer) and whatever
// page was open, no press posts order 15's bill again, also after a restart, until a read of the open orders shows the
// order gone.
class PostedBillTest : public QObject, BillPostFixture {
    Q_OBJECT
private:
    // One press on a bill service of its own, as a page opened anew makes it: empty when the bill is known posted,
    // else the text shown.
    QString press() {
        const auto posted = settleMovingClock(makeBillPost()->post(billOf15(), {}), *m_clock, kBillStep);
        return failureText(posted);
    }

    // Order 15's bill, posted once and found posted as the row says.
    void postFound(FoundPosted found) {
        const QByteArray bill = kBillPath.toUtf8();
        if (found == FoundPosted::lateReplyAtTheAnswer || found == FoundPosted::lateReplyAtTheNextPress)
            m_proxy->addScript({.fault = Fault::lateDelivery, .pathPrefix = bill});
        if (found == FoundPosted::cashiersWord)
            m_proxy->addScript({.fault = Fault::drop, .pathPrefix = bill});
        if (found == FoundPosted::reply) {
            QCOMPARE(press(), QString());
            return;
        }
        QCOMPARE(press(), S::current().request_still_checking());
        QVERIFY(BillPost::hasPending(15));
        if (found == FoundPosted::lateReplyAtTheNextPress) {
            m_proxy->deliverLate();
            QTRY_COMPARE(m_ledger->bills(), 1);
            m_clock->advance(std::chrono::microseconds(kBillBound).count());
            QVERIFY(QTest::qWaitFor([&] { return press().isEmpty(); }));
            return;
        }
        if (found == FoundPosted::lateReplyAtTheAnswer) {
            m_proxy->deliverLate();
            QTRY_COMPARE(m_ledger->bills(), 1);
        }
        // The late reply, come before the answer or during its read, settles it; else the cashier's word does.
        const AnswerEnd end = answered(makeBillPost()->answer(15, true, confirmedByWaiter())).end;
        QVERIFY2(end == AnswerEnd::foundArrived || end == AnswerEnd::written, "the answer was not taken");
    }

private Q_SLOTS:
    void init() { initBillPost(); }
    void cleanup() { cleanupBillPost(); }

    void aBillFoundPostedIsNeverPostedAgain_data() {
        QTest::addColumn<FoundPosted>("found");
        QTest::addColumn<int>("bills");
        QTest::newRow("its reply") << FoundPosted::reply << 1;
        QTest::newRow("late reply at the answer") << FoundPosted::lateReplyAtTheAnswer << 1;
        QTest::newRow("late reply at the next press") << FoundPosted::lateReplyAtTheNextPress << 1;
        QTest::newRow("the cashier's word") << FoundPosted::cashiersWord << 0;
    }
    void aBillFoundPostedIsNeverPostedAgain() {
        QFETCH(FoundPosted, found);
        QFETCH(int, bills);
        postFound(found);
        if (QTest::currentTestFailed())
            return;
        const int posted = posts();
        QVERIFY(!BillPost::hasPending(15));
        QVERIFY(BillPost::isPosted(15));
        QCOMPARE(BillPost::billOnRecord(15)->amount, std::optional(JsonNumber(qint64(195400))));

        // The paid clean-up has run; a page opened anew presses again, also after a restart: nothing goes, and the
        // press ends as posted.
        QCOMPARE(press(), QString());
        m_settings->reopen();
        QVERIFY(BillPost::isPosted(15));
        QCOMPARE(press(), QString());
        QCOMPARE(posts(), posted);
        QCOMPARE(m_ledger->bills(), bills);
        QVERIFY(!BillPost::hasPending(15));
    }

    // The one fact that stops a second post is written with the clean-up that forgets the bill's record: where the
    // store refuses it, the record stays, and a later press posts nothing until the bill is settled.
    void theFactIsWrittenWithTheCleanUp() {
        const QString posted = settings::postedBillIn(LocalStorage::keptScope(LocalStorage::KeptScope::server), 15);
        QVERIFY(m_settings->refuseWritesOf(posted));
        press();
        QCOMPARE(m_ledger->bills(), 1);
        QVERIFY(!BillPost::isPosted(15));
        QVERIFY(BillPost::hasPending(15));
        QVERIFY(!press().isEmpty());
        QCOMPARE(posts(), 1);

        QVERIFY(m_settings->allowWritesOf(posted));
        const AnswerEnd end = answered(makeBillPost()->answer(15, true, confirmedByWaiter())).end;
        QVERIFY2(end == AnswerEnd::foundArrived || end == AnswerEnd::written, "the answer was not taken");
        QVERIFY(BillPost::isPosted(15));
        QVERIFY(!BillPost::hasPending(15));
        QCOMPARE(press(), QString());
        QCOMPARE(posts(), 1);
    }

    // Only a read of the open orders made on the bill's server, started once the bill was known posted, that does not
    // list the order forgets it; its order's next bill then goes.
    void forgottenOnceAReadShowsTheOrderGone_data() {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("readBeforeThePost");
        QTest::addColumn<bool>("serverChanged");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("order gone") << false << false << false << true;
        QTest::newRow("order still open") << true << false << false << false;
        QTest::newRow("read started before the bill was posted") << false << true << false << false;
        QTest::newRow("another server chosen during the read") << false << false << true << false;
    }
    void forgottenOnceAReadShowsTheOrderGone() {
        QFETCH(bool, listed);
        QFETCH(bool, readBeforeThePost);
        QFETCH(bool, serverChanged);
        QFETCH(bool, forgotten);
        const QString server = LocalStorage::getApiUrl();
        left_orders::ReadStart start = left_orders::beforeRead();
        QCOMPARE(press(), QString());
        if (!readBeforeThePost)
            start = left_orders::beforeRead();
        if (serverChanged)
            LocalStorage::setApiUrl(QStringLiteral("http://10.9.8.7:8000/api"));
        left_orders::afterRead(start, sampleOpenOrders(listed));
        if (serverChanged)
            LocalStorage::setApiUrl(server);

        QCOMPARE(BillPost::isPosted(15), !forgotten);
        QCOMPARE(press(), QString());
        QCOMPARE(posts(), forgotten ? 2 : 1);
    }

    // A read started on this server settles nothing of the server chosen while it ran, not even the bill of an order
    // of the same number posted there.
    void aReadSettlesNothingOfTheServerChosenWhileItRan() {
        const QString server = LocalStorage::getApiUrl();
        const QString other = QStringLiteral("http://10.9.8.7:8000/api");
        QCOMPARE(press(), QString());
        const left_orders::ReadStart start = left_orders::beforeRead();
        LocalStorage::setApiUrl(other);
        QCOMPARE(press(), QString());
        QCOMPARE(posts(), 2);
        left_orders::afterRead(start, sampleOpenOrders(false));
        QVERIFY(BillPost::isPosted(15));
        QCOMPARE(press(), QString());
        LocalStorage::setApiUrl(server);
        QVERIFY(BillPost::isPosted(15));
        QCOMPARE(posts(), 2);
    }

    // A bill that arrived with its clean-up refused is posted: a read that finds its order gone runs the clean-up and
    // forgets the bill, the guest's payment with it.
    void aReadRunsTheCleanUpStillDue() {
        ReportedPaymentModel payment;
        payment.orderId = 15;
        payment.amount = JsonNumber(qint64(195400));
        payment.reportedAt = m_clock->now();
        kept_payment::keep(payment);
        const QString bill = settings::pendingChangeIn(LocalStorage::keptScope(LocalStorage::KeptScope::server),
                                                       settings::pendingBillKind, QStringLiteral("15"));
        QVERIFY(m_settings->refuseRemovalsOf(bill));
        QCOMPARE(press(), QString());
        QVERIFY(BillPost::hasPending(15));
        QVERIFY(kept_payment::find(15));
        QVERIFY(m_settings->allowRemovalsOf(bill));

        left_orders::afterRead(left_orders::beforeRead(), m_ledger->open());
        QVERIFY(!BillPost::hasPending(15));
        QVERIFY(!kept_payment::find(15));
        QVERIFY(!BillPost::isPosted(15));
        QVERIFY(pendingChangesHere().isEmpty());
        QCOMPARE(posts(), 1);
    }

    // What no read settles of an order that left (a payment kept, a bill whose outcome is not known) is marked as of an
    // order that left, for the pending list; an order still open marks nothing, and a later read that lists nothing
    // kept clears the mark.
    void recordsOfAnOrderThatLeftAreMarked_data() {
        QTest::addColumn<bool>("billUnknown");
        QTest::addColumn<bool>("listed");
        QTest::newRow("payment kept, order gone") << false << false;
        QTest::newRow("payment kept, order open") << false << true;
        QTest::newRow("bill unknown, order gone") << true << false;
    }
    void recordsOfAnOrderThatLeftAreMarked() {
        QFETCH(bool, billUnknown);
        QFETCH(bool, listed);
        if (billUnknown) {
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = kBillPath.toUtf8()});
            QCOMPARE(press(), S::current().bill_may_have_been_posted());
        } else {
            ReportedPaymentModel payment;
            payment.orderId = 15;
            payment.amount = JsonNumber(qint64(195400));
            payment.reportedAt = m_clock->now();
            kept_payment::keep(payment);
        }
        left_orders::afterRead(left_orders::beforeRead(), sampleOpenOrders(listed));
        const QList<qint64> left = left_orders::left();
        QCOMPARE(left, listed ? QList<qint64>{} : QList<qint64>{15});
        const QList<PendingChangeEntry> entries = pendingChangesHere();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(left_orders::isOfLeftOrder(entries.first(), left), !listed);
        // Settled by no read: still on record, and still not posted again.
        QCOMPARE(BillPost::hasPending(15), billUnknown);
        QCOMPARE(posts(), billUnknown ? 1 : 0);

        left_orders::forget(entries.first());
        QVERIFY(pendingChangesHere().isEmpty());
        left_orders::afterRead(left_orders::beforeRead(), sampleOpenOrders(listed));
        QVERIFY(left_orders::left().isEmpty());
    }
};

ZANTHOR_TEST(PostedBillTest)
#include "tst_posted_bill.moc"
