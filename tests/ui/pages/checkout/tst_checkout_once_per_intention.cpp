#include "checkout_fixture.h"
#include "live_checkout.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "core/rules/pqc_bill_format.h"
#include "core/services/bill_post.h"
#include "core/storages/local_storage.h"
#include "ui/pages/checkout/checkout_paid.h"

#include <QHash>
#include <QStringList>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace checkout_once {

const QString kPhone = QStringLiteral("0912");

} // namespace checkout_once

// Each change of the checkout reaches the back end once over the waiter's presses, whatever the network does
// to it: success is shown only when the back end has it, a failure never once the re-read proves it arrived,
// and the cancel marks and the order's aids stay while nothing arrived. A bill whose reply was lost is never
// shown as paid: no read tells a paid order from one that left this account's orders.
class CheckoutOncePerIntentionTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveCheckout> m_restaurant;
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    ManualClock& clock() { return *m_fixture.clock; }
    static constexpr std::chrono::milliseconds kStep = SettleWindow().step;

    QList<ProductCheckoutModel> marked() const {
        QList<ProductCheckoutModel> lines = m_fixture.checkout->state().products;
        lines.removeIf([](const ProductCheckoutModel& line) { return line.quantityCancel >= 0; });
        return lines;
    }

    // One press of the operation: none on success, else the text shown.
    std::optional<QString> press(const QString& operation) {
        if (operation == QLatin1String("dish cancellation")) {
            const PrintRetryAsk waiter = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                co_return PrintRetryAnswer::printAgain;
            };
            const auto result = settleMovingClock(
                checkout().cancelDishInOrder(QStringLiteral("Khách đổi món"), waiter, marked()), clock(), kStep);
            if (!result.value)
                return QStringLiteral("did not end");
            return *result.value == CancelDishInOrderStatus::success ? std::nullopt
                                                                     : std::optional(checkout().state().messageError);
        }
        if (operation == QLatin1String("bill post")) {
            const auto paid = settleMovingClock(checkout().postBill(liveBillLines()), clock(), kStep);
            if (!paid.value)
                return QStringLiteral("did not end");
            return *paid.value ? std::optional((*paid.value)->text) : std::nullopt;
        }
        const auto result =
            settleMovingClock(checkout().createCustomer(checkout_once::kPhone, QStringLiteral("Hà"),
                                                        QStringLiteral("Lê"), QString(), QString(), true),
                              clock(), kStep);
        return result.value ? *result.value : std::optional<QString>(QStringLiteral("did not end"));
    }

    // How many times the back end carried the operation out.
    int received(const QString& operation) const {
        if (operation == QLatin1String("dish cancellation"))
            return m_restaurant->cancellations();
        if (operation == QLatin1String("bill post"))
            return m_restaurant->bills();
        return m_restaurant->customers(checkout_once::kPhone);
    }

    static QString pathOf(const QString& operation) {
        if (operation == QLatin1String("dish cancellation"))
            return kCheckoutCancelPath;
        return operation == QLatin1String("bill post") ? kBillPath : kCreateCustomerPath;
    }

    // The checkout of order 15 opened again on a new page, as after a log-in.
    void reopen() {
        const std::shared_ptr<CheckoutNotifier> first = m_fixture.checkout;
        m_fixture.closePage();
        QTRY_VERIFY(first->isDisposed());
        OrderModel order = orderNamed(15, QStringLiteral("Bàn 1"));
        order.misc = QStringLiteral("HK-0015");
        m_fixture.selection->changeOrderSelect(order);
        m_reopened = m_fixture.container->listen(checkoutProvider, [](const auto&) {});
        m_fixture.checkout = m_fixture.container->read(checkoutProvider);
        m_fixture.load();
    }
    Subscription m_reopened;

    // Presses until the operation is shown done, as the cashier checks again: a late reply reaches the client some
    // time after the back end took the change.
    bool pressUntilDone(const QString& operation) {
        return QTest::qWaitFor([&] { return !press(operation); });
    }

private Q_SLOTS:
    void init() {
        m_fixture.init();
        m_restaurant = std::make_unique<LiveCheckout>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; the slow fault holds its reply beyond it.
        m_fixture.client()->setTimeout(1500ms);
        m_fixture.load();
        checkout().changeCancelDish();
        checkout().removeDish(checkout().state().products.at(0), 2, true);
        checkout().removeDish(checkout().state().products.at(1), 1, false);
        LocalStorage::updateCheckFoods(15, 101);
    }

    void cleanup() {
        m_reopened.cancel();
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
    }

    void eachChangeArrivesOnceOverThePresses_data() {
        addOnceFaultTable({"dish cancellation", "bill post", "customer creation"});
    }

    void eachChangeArrivesOnceOverThePresses() {
        QFETCH(QString, operation);
        QFETCH(Fault, fault);
        QFETCH(FaultScope, scope);
        QFETCH(bool, arrives);
        m_proxy->inject(fault, scope, pathOf(operation));

        // The waiter presses until success is shown, as the screen offers: a change still unknown is checked
        // again a while later, and sent again once it is proven absent.
        const bool bill = operation == QLatin1String("bill post");
        const QString mayHaveBeenPaid = S::current().bill_may_have_been_posted();
        std::optional<QString> shown = QStringLiteral("not pressed");
        for (int presses = 0; presses < 3 && shown; ++presses) {
            if (presses > 0)
                clock().advance(std::chrono::microseconds(SettleWindow().bound).count());
            // No read tells a bill posted or absent: the cashier answers from the printed bill.
            if (bill && presses > 0 && BillPost::hasPending(15)) {
                const AnswerEnd end =
                    answered(checkout().answerPendingBill(received(operation) == 1, confirmedByWaiter())).end;
                QVERIFY2(end == AnswerEnd::written || end == AnswerEnd::foundArrived, "the answer was not taken");
                if (checkout().isPaid()) {
                    shown.reset();
                    break;
                }
            }
            const int before = received(operation);
            shown = press(operation);
            if (!shown) {
                QVERIFY2(received(operation) == 1, "success shown without the back end having the change");
            } else {
                QVERIFY2(received(operation) == before || (bill && shown->startsWith(mayHaveBeenPaid)),
                         qPrintable("failure shown although it arrived: " + *shown));
                QVERIFY2(!shown->contains(QStringLiteral("thao tác lại")), qPrintable(*shown));
            }
        }

        QCOMPARE(received(operation), arrives ? 1 : 0);
        QCOMPARE(m_proxy->faulted().isEmpty(), fault == Fault::none);
        // A bill whose reply never came is not paid on this device: its aids stay.
        const bool billUnknown = bill && arrives && shown;
        QCOMPARE(!shown, arrives && !billUnknown);
        if (billUnknown)
            QVERIFY2(shown->startsWith(mayHaveBeenPaid), qPrintable(*shown));
        if (!arrives || billUnknown) {
            // Nothing is said missing while the window runs: the transport did not prove it unsent.
            const S& s = S::current();
            if (!arrives)
                QCOMPARE(*shown, operation == QLatin1String("customer creation") ? s.customer_creation_outcome_unknown()
                                                                                 : s.request_still_checking());
            QCOMPARE(marked().size(), 2);
            QCOMPARE(LocalStorage::getCheckFoods().size(), 1);
        }
        if (bill)
            QCOMPARE(checkout().isPaid(), arrives && !billUnknown);
        QCOMPARE(checkout().state().event, CheckoutEvent::normal);
    }

    // A bill pressed with another method while one is pending posts nothing: the press settles the bill on record.
    // Once that one's reply came the order is paid with it, and the cashier is told it was that bill; before, the
    // question names it and "not paid" waits for its reply.
    void aBillPressedWithAnotherMethodSettlesThePendingOne_data() {
        QTest::addColumn<bool>("replyCame");
        QTest::newRow("the pending bill's reply came") << true;
        QTest::newRow("its reply still on its way") << false;
    }
    void aBillPressedWithAnotherMethodSettlesThePendingOne() {
        QFETCH(bool, replyCame);
        const QString bill = QStringLiteral("bill post");
        m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kBillPath);
        QCOMPARE(checkout().changePaymentMethod(PaymentMethod{.key = 2, .name = QStringLiteral("Chuyển khoản")}),
                 std::nullopt);
        QCOMPARE(press(bill), std::optional(S::current().request_still_checking()));
        const std::optional<PendingBillPost> onRecord = BillPost::pendingOf(15);
        QVERIFY(onRecord);
        QCOMPARE(onRecord->paymentMethodKey, std::optional<qint64>(2));
        if (replyCame) {
            m_proxy->deliverLate();
            QTRY_COMPARE(received(bill), 1);
        }
        QCOMPARE(checkout().changePaymentMethod(PaymentMethod{.key = 9, .name = QStringLiteral("Tiền mặt")}),
                 std::nullopt);

        if (!replyCame) {
            QCOMPARE(press(bill), std::optional(S::current().request_still_checking()));
            QCOMPARE(BillPost::pendingOf(15), onRecord);
            QCOMPARE(answered(checkout().answerPendingBill(false, confirmedByWaiter())),
                     (AnswerOutcome{.end = AnswerEnd::refused, .finding = S::current().answer_reply_awaited()}));
            QCOMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 0);
            m_proxy->deliverLate();
            QTRY_COMPARE(received(bill), 1);
        }
        QVERIFY(pressUntilDone(bill));

        QVERIFY(checkout().isPaid());
        QCOMPARE(afterPaymentNotice(checkout()),
                 std::optional(S::current().earlier_bill_paid(
                     DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), onRecord->sentAt),
                     formatBillTotal(onRecord->amount->toJson()))));
        QCOMPARE(received(bill), 1);
        QCOMPARE(m_fixture.backend().requestsTo(kBillPath).size(), 1);
        QCOMPARE(parseJson(m_fixture.lastBody(kBillPath).toUtf8())["payment_method"], Json(2));
        QVERIFY(!BillPost::hasPending(15));
    }

    // A change whose reply is still on its way when the cashier logs out stays on record: logged in again and the
    // checkout opened anew, its answer "not done" is refused while the reply may come, and once it came the next
    // press settles it. The back end carries it out once.
    void aPendingChangeOutlivesALogOut_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("dish cancellation") << QStringLiteral("dish cancellation");
        QTest::newRow("bill post") << QStringLiteral("bill post");
    }
    void aPendingChangeOutlivesALogOut() {
        QFETCH(QString, operation);
        const bool bill = operation == QLatin1String("bill post");
        m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, pathOf(operation));
        QCOMPARE(press(operation), std::optional(S::current().request_still_checking()));

        QVERIFY(settle(m_fixture.session->logout()).done);
        QCOMPARE(m_fixture.events->state().event, HomeEvent::logoutSuccess);
        m_fixture.storeLogin(sampleLogin(m_fixture.backend()));
        reopen();

        QVERIFY(bill ? BillPost::hasPending(15) : DishCancellation::hasPending(15));
        const AnswerOutcome answer = answered(bill ? checkout().answerPendingBill(false, confirmedByWaiter())
                                                   : checkout().answerPendingCancellation(false, confirmedByWaiter()));
        QCOMPARE(answer, (AnswerOutcome{.end = AnswerEnd::refused, .finding = S::current().answer_reply_awaited()}));
        QCOMPARE(received(operation), 0);
        m_proxy->deliverLate();
        QTRY_COMPARE(received(operation), 1);
        QVERIFY(pressUntilDone(operation));

        QCOMPARE(received(operation), 1);
        QCOMPARE(m_fixture.backend().requestsTo(pathOf(operation)).size(), 1);
        QVERIFY(!(bill ? BillPost::hasPending(15) : DishCancellation::hasPending(15)));
        if (bill)
            QVERIFY(checkout().isPaid());
    }
};

ZANTHOR_TEST(CheckoutOncePerIntentionTest)
#include "tst_checkout_once_per_intention.moc"
