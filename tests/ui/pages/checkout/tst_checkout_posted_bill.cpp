#include "checkout_page_fixture.h"
#include "live_checkout.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/test_registry.h"

#include "base/text/date_time_utils.h"
#include "core/rules/pqc_bill_format.h"
#include "core/services/bill_post.h"

#include <QLabel>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

// How the checkout's bill comes to be posted before its page closes.
enum class PostedBefore {
    // Its reply came: the page knew it paid.
    reply,
    // Its reply was late and came before the cashier answered the question: the answer found it posted.
    lateReplyBeforeTheAnswer,
    // Its reply was late; the cashier answered the question while its read ran, the page closed, the late reply
    // came.
    lateReplyAfterTheClose,
};

} // namespace

Q_DECLARE_METATYPE(PostedBefore)

// A bill found posted is the order's, not the page's: the checkout opened again on the order, after the page that
// knew it paid was closed, shows it paid, and its way on closes it as paid without asking for money or posting a
// second bill.
class CheckoutPostedBillTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveCheckout> m_restaurant;

    // The page's note above its lines.
    QString pageNote() const {
        auto* note = f.page() ? f.page()->findChild<QLabel*>(QStringLiteral("checkoutFrozenNote")) : nullptr;
        return note && note->isVisible() ? note->text() : QString();
    }

    // Closes the page and waits for its checkout to go.
    void closePage() {
        const std::shared_ptr<CheckoutNotifier> closing = f.checkout();
        f.app->navigator()->pop();
        QTRY_VERIFY(!f.page());
        QTRY_VERIFY(closing->isDisposed());
    }

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }

    void init() {
        f.init();
        f.clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_restaurant = std::make_unique<LiveCheckout>(f.fx.backend());
        // The order is still listed as open when the checkout opens again.
        f.fx.backend().routeJson("GET", kOrdersPath, QByteArrayLiteral("restaurant/list_table_using.json"));
        m_proxy = std::make_unique<FaultProxy>(f.fx.backend().port());
        f.fx.loginContext.serverAddress = m_proxy->baseUrl();
        f.fx.client()->setTimeout(1500ms);
        f.open();
        f.openCheckout();
    }

    void cleanup() {
        f.cleanup();
        m_proxy.reset();
        m_restaurant.reset();
    }

    void theCheckoutOpenedAgainShowsItPaidAndPostsNothing_data() {
        QTest::addColumn<PostedBefore>("posted");
        QTest::newRow("its reply") << PostedBefore::reply;
        QTest::newRow("late reply before the answer") << PostedBefore::lateReplyBeforeTheAnswer;
        QTest::newRow("late reply after the page closed") << PostedBefore::lateReplyAfterTheClose;
    }
    void theCheckoutOpenedAgainShowsItPaidAndPostsNothing() {
        QFETCH(PostedBefore, posted);
        const std::shared_ptr<CheckoutNotifier> first = f.checkout();
        if (posted == PostedBefore::reply) {
            QVERIFY(settleMovingClock(first->postBill(liveBillLines()), *f.clock, SettleWindow().step).done);
            QVERIFY(first->isPaid());
            closePage();
        } else if (posted == PostedBefore::lateReplyBeforeTheAnswer) {
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kBillPath);
            QVERIFY(settleMovingClock(first->postBill(liveBillLines()), *f.clock, SettleWindow().step).done);
            QVERIFY(BillPost::hasPending(15));
            m_proxy->deliverLate();
            QTRY_COMPARE(m_restaurant->bills(), 1);
            const Settled<AnswerOutcome> answer =
                settleMovingClock(first->answerPendingBill(true, confirmedByWaiter()), *f.clock, SettleWindow().step);
            QVERIFY(answer.done);
            QCOMPARE(answer.value->end, AnswerEnd::foundArrived);
            // The page that found it posted knows it paid.
            QVERIFY(first->isPaid());
            closePage();
        } else {
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kBillPath);
            QVERIFY(settleMovingClock(first->postBill(liveBillLines()), *f.clock, SettleWindow().step).done);
            QVERIFY(BillPost::hasPending(15));
            // The answer's read of the open orders is held while the page closes and the late reply lands.
            m_proxy->addScript(
                {.fault = Fault::slowReply, .methods = FaultMethods::reads, .pathPrefix = kOrdersPath.toUtf8()});
            Settled<AnswerOutcome> answer;
            auto answering = [](std::shared_ptr<CheckoutNotifier> checkout,
                                Settled<AnswerOutcome>* into) -> QCoro::Task<> {
                auto running = checkout->answerPendingBill(true, confirmedByWaiter());
                into->value = co_await std::move(running);
                into->done = true;
            }(first, &answer);
            QTRY_COMPARE(m_proxy->heldReplies(), 1);
            closePage();
            m_proxy->deliverLate();
            QTRY_COMPARE(m_restaurant->bills(), 1);
            m_proxy->releaseHeld();
            QTRY_VERIFY(answer.done);
            QVERIFY2(answer.value->end == AnswerEnd::foundArrived || answer.value->end == AnswerEnd::written,
                     "the answer was not taken");
        }
        QVERIFY(!BillPost::hasPending(15));
        const qsizetype bills = f.fx.backend().requestsTo(kBillPath).size();
        QCOMPARE(bills, qsizetype(1));

        f.openCheckout();
        const std::optional<PendingBillPost> bill = BillPost::billOnRecord(15);
        QVERIFY(bill);
        const QString when = DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), bill->sentAt);
        const QString amount = formatBillTotal(bill->amount->toJson());
        const S& s = S::current();
        QTRY_VERIFY2(pageNote().startsWith(s.billPostedNote(when + QStringLiteral(" · ") + amount, s.continue_text())),
                     qPrintable(pageNote()));
        f.shot(QStringLiteral("checkout_posted_bill_opened_again"));
        f.settleDialogs();

        // Its way on asks for no money and posts nothing: the order closes as paid, with the bill that paid it named.
        f.clickOnPage(QStringLiteral("payButton"));
        QTRY_VERIFY(!f.page());
        QVERIFY(f.payments.isEmpty());
        QCOMPARE(f.fx.backend().requestsTo(kBillPath).size(), bills);
        QCOMPARE(m_restaurant->bills(), 1);
        // The guest's rating comes first; the notice waits under it.
        QTRY_COMPARE(f.dialogName(), QStringLiteral("paymentRatingDialog"));
        f.click(QStringLiteral("ratingSkip"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmActionButton")));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.dialogText(QStringLiteral("messageDialogMessage")), s.earlier_bill_paid(when, amount));
        f.click(QStringLiteral("messageDialogButton"));
        f.settleDialogs();
    }
};

ZANTHOR_GUI_TEST(CheckoutPostedBillTest)
#include "tst_checkout_posted_bill.moc"
