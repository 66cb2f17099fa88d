#include "bill_post_fixture.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/pending_record.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/bill_post.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

// What a row of the bill table meets.
enum class BillTrouble {
    none,
    // The reply is lost; the bill was kept.
    replyLost,
    // The post never reaches the back end.
    dropped,
    // The reply is lost and every read-back fails until the network heals.
    readBackFails,
    // The reply is lost and four read-backs in a row fail.
    storm,
    // The post reaches the back end after the client's time limit.
    lateCommit,
    // The back end keeps the bill and answers a 500 with its message.
    serverErrorWithMessage,
    // The back end does not keep the bill and answers a 500 with its message.
    refusedWithServerError,
    // The post never arrives, and another device hands the order to another waiter meanwhile.
    handedOverMeanwhile,
    // The back end refuses the bill.
    refused,
};

// One press of the pay action: before it, the network heals and the window's bound passes; after it, the
// text shown (empty when paid) and whether the bill is still pending.
struct BillPress {
    bool heals = false;
    bool pastBound = false;
    // The cashier answers first that the bill was not paid (from the printed bill and the order list).
    bool answeredNotPaid = false;
    QString text;
    bool pending = false;
};

} // namespace

Q_DECLARE_METATYPE(BillTrouble)
Q_DECLARE_METATYPE(QList<BillPress>)

// The bill post made once per intention: recorded before it goes, settled only by its reply (also a late one) or by
// the cashier's answer; no read of the orders proves it posted or absent.
class BillPostTest : public QObject, BillPostFixture {
    Q_OBJECT
private:
    // One press: empty when the bill is known posted, else the text shown.
    QString press(BillPost& billPost) {
        const auto posted = settleMovingClock(billPost.post(billOf15(), {}), *m_clock, kBillStep);
        return failureText(posted);
    }

private Q_SLOTS:
    void init() { initBillPost(); }
    void cleanup() { cleanupBillPost(); }

    void aBillIsPostedOnceOverThePresses_data() {
        QTest::addColumn<BillTrouble>("trouble");
        QTest::addColumn<QList<BillPress>>("presses");
        QTest::addColumn<int>("bills");
        QTest::addColumn<int>("posts");

        const S& s = S::current();
        const QString mayHave = s.bill_may_have_been_posted();
        const QString withMessage = QStringLiteral("\n") + s.server_said(QStringLiteral("Server Error"));
        QTest::newRow("no trouble") << BillTrouble::none << QList<BillPress>{{}} << 1 << 1;
        QTest::newRow("reply lost: the order left, never taken as paid")
            << BillTrouble::replyLost
            << QList<BillPress>{{.text = mayHave, .pending = true},
                                {.pastBound = true, .text = mayHave, .pending = true}}
            << 1 << 1;
        QTest::newRow("dropped: never said missing, sent again once the cashier says not paid")
            << BillTrouble::dropped
            << QList<BillPress>{{.text = s.request_still_checking(), .pending = true},
                                {.pastBound = true, .text = s.request_still_checking(), .pending = true},
                                {.answeredNotPaid = true}}
            << 1 << 1;
        QTest::newRow("read-back fails until the network heals")
            << BillTrouble::readBackFails
            << QList<BillPress>{{.text = s.request_still_checking(), .pending = true},
                                {.pastBound = true, .text = s.request_still_checking(), .pending = true},
                                {.heals = true, .text = mayHave, .pending = true}}
            << 1 << 1;
        QTest::newRow("storm of failed read-backs")
            << BillTrouble::storm
            << QList<BillPress>{{.text = s.request_still_checking(), .pending = true},
                                {.text = mayHave, .pending = true}}
            << 1 << 1;
        QTest::newRow("late commit: its late reply settles the next press")
            << BillTrouble::lateCommit
            << QList<BillPress>{{.text = s.request_still_checking(), .pending = true}, {.pastBound = true}} << 1 << 1;
        QTest::newRow("500 with a message, kept")
            << BillTrouble::serverErrorWithMessage << QList<BillPress>{{.text = mayHave + withMessage, .pending = true}}
            << 1 << 1;
        QTest::newRow("500 with a message, not kept")
            << BillTrouble::refusedWithServerError
            << QList<BillPress>{{.text = s.request_still_checking() + withMessage, .pending = true},
                                {.pastBound = true, .text = s.request_still_checking(), .pending = true},
                                {.answeredNotPaid = true}}
            << 1 << 2;
        QTest::newRow("handed to another waiter meanwhile: unknown, never paid")
            << BillTrouble::handedOverMeanwhile
            << QList<BillPress>{{.text = mayHave, .pending = true},
                                {.pastBound = true, .text = mayHave, .pending = true}}
            << 0 << 0;
        QTest::newRow("refused: said at once, nothing pending")
            << BillTrouble::refused << QList<BillPress>{{.text = QStringLiteral("Bàn đang khoá")}} << 0 << 1;
    }
    void aBillIsPostedOnceOverThePresses() {
        QFETCH(BillTrouble, trouble);
        QFETCH(QList<BillPress>, presses);
        QFETCH(int, bills);
        QFETCH(int, posts);
        const QByteArray bill = kBillPath.toUtf8();
        const QByteArray orders = kOrdersPath.toUtf8();
        switch (trouble) {
        case BillTrouble::none:
            break;
        case BillTrouble::replyLost:
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = bill});
            break;
        case BillTrouble::dropped:
            m_proxy->addScript({.fault = Fault::drop, .pathPrefix = bill});
            break;
        case BillTrouble::readBackFails:
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = bill});
            m_proxy->addScript(
                {.fault = Fault::serverError, .times = -1, .methods = FaultMethods::reads, .pathPrefix = orders});
            break;
        case BillTrouble::storm:
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = bill});
            m_proxy->addScript(
                {.fault = Fault::reset, .times = 4, .methods = FaultMethods::reads, .pathPrefix = orders});
            break;
        case BillTrouble::lateCommit:
            m_proxy->addScript({.fault = Fault::lateDelivery, .pathPrefix = bill});
            break;
        case BillTrouble::serverErrorWithMessage:
            m_ledger->failingPosts = 1;
            break;
        case BillTrouble::refusedWithServerError:
            m_ledger->failingPosts = 1;
            m_ledger->keepsFailingPosts = false;
            break;
        case BillTrouble::handedOverMeanwhile:
            m_proxy->addScript({.fault = Fault::drop, .pathPrefix = bill});
            m_ledger->handedOver = true;
            break;
        case BillTrouble::refused:
            m_fixture.backend().route("POST", kBillPath,
                                      FakeReply{.status = 400, .body = R"({"message":"Bàn đang khoá"})"});
            break;
        }
        const std::shared_ptr<BillPost> billPost = makeBillPost();

        for (int i = 0; i < presses.size(); ++i) {
            const BillPress& step = presses.at(i);
            if (step.heals)
                m_proxy->inject(Fault::none, FaultScope::everyRequest);
            if (step.pastBound)
                m_clock->advance(std::chrono::microseconds(kBillBound).count());
            if (step.answeredNotPaid)
                QCOMPARE(answered(billPost->answer(15, false, confirmedByWaiter())).end, AnswerEnd::written);
            // The late reply reaches the client some time after the back end took the bill.
            if (trouble == BillTrouble::lateCommit && i > 0) {
                QString text;
                QVERIFY(QTest::qWaitFor([&] {
                    text = press(*billPost);
                    return text == step.text;
                }));
            } else {
                QCOMPARE(press(*billPost), step.text);
            }
            QCOMPARE(BillPost::hasPending(15), step.pending);
            if (trouble == BillTrouble::lateCommit && i == 0) {
                m_proxy->deliverLate();
                QTRY_COMPARE(m_ledger->bills(), 1);
            }
        }
        QCOMPARE(m_ledger->bills(), bills);
        // A press while the bill is pending posts nothing; one after the cashier's "not paid" posts again.
        QCOMPARE(this->posts(), posts);
    }

    // The post's own late reply, come while the window runs, settles the bill as posted.
    void aLateReplyPostsTheBill() {
        m_proxy->addScript({.fault = Fault::lateDelivery, .pathPrefix = kBillPath.toUtf8()});
        m_proxy->addScript(
            {.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads, .pathPrefix = kOrdersPath.toUtf8()});
        const std::shared_ptr<BillPost> billPost = makeBillPost();
        Settled<void> posted;
        auto posting = [](std::shared_ptr<BillPost> billPost, Settled<void>* into) -> QCoro::Task<> {
            try {
                auto post = billPost->post(billOf15(), {});
                co_await std::move(post);
                into->value.emplace();
            } catch (...) {
                into->failure = std::current_exception();
            }
            into->done = true;
        }(billPost, &posted);
        // The client gave up on the post and its first read failed: the window waits for its next read.
        QTRY_VERIFY(m_clock->hasWaits());
        m_proxy->deliverLate();
        QTRY_VERIFY(posted.done);
        QCOMPARE(failureText(posted), QString());
        QVERIFY(!BillPost::hasPending(15));
        QCOMPARE(m_ledger->bills(), 1);
        QCOMPARE(posts(), 1);
    }

    // "Not paid" is taken only where what the app holds cannot tell: not while the post's reply may still come, nor
    // once the order left the open orders (a bill the back end took), nor when the orders cannot be read.
    void notPaidComesAfterTheEvidence_data() {
        QTest::addColumn<BillTrouble>("trouble");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("finding");
        const S& s = S::current();
        QTest::newRow("reply on its way")
            << BillTrouble::lateCommit << int(AnswerEnd::refused) << s.answer_reply_awaited();
        QTest::newRow("order left the open orders")
            << BillTrouble::replyLost << int(AnswerEnd::refused) << s.finding_order_not_listed();
        QTest::newRow("orders unreadable")
            << BillTrouble::readBackFails << int(AnswerEnd::refused) << s.answer_evidence_unread();
        QTest::newRow("order still open: the cashier decides")
            << BillTrouble::dropped << int(AnswerEnd::written) << QString();
    }
    void notPaidComesAfterTheEvidence() {
        QFETCH(BillTrouble, trouble);
        QFETCH(int, end);
        QFETCH(QString, finding);
        const QByteArray bill = kBillPath.toUtf8();
        if (trouble == BillTrouble::lateCommit)
            m_proxy->addScript({.fault = Fault::lateDelivery, .pathPrefix = bill});
        else if (trouble == BillTrouble::dropped)
            m_proxy->addScript({.fault = Fault::drop, .pathPrefix = bill});
        else
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = bill});
        if (trouble == BillTrouble::readBackFails)
            m_proxy->addScript({.fault = Fault::serverError,
                                .times = -1,
                                .methods = FaultMethods::reads,
                                .pathPrefix = kOrdersPath.toUtf8()});
        const std::shared_ptr<BillPost> billPost = makeBillPost();
        QVERIFY(!press(*billPost).isEmpty());
        QVERIFY(BillPost::hasPending(15));

        const AnswerOutcome answer = answered(billPost->answer(15, false, confirmedByWaiter()));
        QCOMPARE(int(answer.end), end);
        QCOMPARE(answer.finding, finding);
        QCOMPARE(BillPost::hasPending(15), answer.end == AnswerEnd::refused);
        if (trouble == BillTrouble::lateCommit) {
            m_proxy->deliverLate();
            QTRY_COMPARE(m_ledger->bills(), 1);
            // Pressed again until it settles by the reply that came: once paid, nothing is pressed.
            QTRY_VERIFY(!BillPost::hasPending(15) || press(*billPost).isEmpty());
        }
        QVERIFY(m_ledger->bills() <= 1);
        QCOMPARE(posts(), trouble == BillTrouble::dropped ? 0 : 1);
    }

    // An app started again over the same store reads the pending bill back before it posts anything; only the
    // cashier's answer lets it post again.
    void aPendingBillOutlivesARestart() {
        m_proxy->addScript({.fault = Fault::drop, .pathPrefix = kBillPath.toUtf8()});
        QCOMPARE(press(*makeBillPost()), S::current().request_still_checking());

        m_settings->reopen();
        const std::shared_ptr<BillPost> restarted = makeBillPost();
        QVERIFY(BillPost::hasPending(15));
        QCOMPARE(press(*restarted), S::current().request_still_checking());
        QCOMPARE(posts(), 0);
        m_clock->advance(std::chrono::microseconds(kBillBound).count());
        QCOMPARE(press(*restarted), S::current().request_still_checking());
        QCOMPARE(posts(), 0);
        QCOMPARE(answered(restarted->answer(15, false, confirmedByWaiter())).end, AnswerEnd::written);
        QCOMPARE(press(*restarted), QString());
        QCOMPARE(m_ledger->bills(), 1);
    }

    // A bill whose intention cannot be recorded is not posted; one whose record cannot be read counts as pending.
    void aStoreThatFailsHoldsTheBillBack_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("the record is refused") << false;
        QTest::newRow("the record cannot be read") << true;
    }
    void aStoreThatFailsHoldsTheBillBack() {
        QFETCH(bool, unreadable);
        const QString key = settings::pendingChangeIn(LocalStorage::keptScope(PendingScope::server),
                                                      QStringLiteral("bill"), QStringLiteral("15"));
        if (unreadable)
            m_settings->store(key, QStringLiteral("{"));
        else
            QVERIFY(m_settings->refuseWritesOf(key));
        QCOMPARE(BillPost::hasPending(15), unreadable);
        QVERIFY(!press(*makeBillPost()).isEmpty());
        QCOMPARE(posts(), 0);
    }
};

ZANTHOR_TEST(BillPostTest)
#include "tst_bill_post.moc"
