#include "checkout_fixture.h"
#include "live_checkout.h"
#include "support/change_answers.h"
#include "support/async_test_helpers.h"
#include "support/fault_proxy.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/services/bill_post.h"
#include "core/storages/local_storage.h"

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
};

ZANTHOR_TEST(CheckoutOncePerIntentionTest)
#include "tst_checkout_once_per_intention.moc"
