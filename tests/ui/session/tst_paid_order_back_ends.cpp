#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "two_servers.h"

#include "core/changes/unsettled_bill.h"
#include "core/services/bill_post.h"
#include "core/services/dish_cancellation.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "ui/pages/checkout/checkout_provider.h"

#include <QTest>

#include <array>

using namespace zanthor::test;
using namespace zanthor::test::live_restaurant;

namespace {

// Two bowls of the dearer dish are on order 15's bill when the guest pays: 130 000.
constexpr qint64 kPaidDish = kDearerDish;
constexpr qint64 kAddedDish = 202;
constexpr double kCharged = 130000;
const QString kOwnReason = QStringLiteral("Khách đổi món");

enum class BackEnd { keptAtZero, removed, toldApart, appliedLate };
enum class Road {
    // After the payment another device adds a dish, or cancels one.
    addedElsewhere,
    cancelledElsewhere,
    // At the payment a change of this device has no known outcome; it reaches the back end after the payment.
    pendingSend,
    pendingCancellation,
    // The bill's reply is lost; the cashier's answer reads the order while the page closes; its reply comes late.
    postedWithPageClosed,
};

restaurant::Options optionsOf(BackEnd backEnd) {
    using Options = restaurant::Options;
    Options options;
    if (backEnd == BackEnd::removed)
        options.cancelledLine = Options::CancelledLine::removed;
    if (backEnd == BackEnd::toldApart)
        options.cancelledUnits = Options::CancelledUnits::toldApart;
    if (backEnd == BackEnd::appliedLate)
        options.late.changes = {restaurant::Change::cancellation, restaurant::Change::kitchenSend};
    return options;
}

ProductModel addedDish() {
    ProductModel product;
    product.id = kAddedDish;
    product.name = QStringLiteral("Nem rán");
    product.unitPrice = QStringLiteral("45000");
    product.numberSelecting = 1;
    return product;
}

// One of the two bowls, cancelled; it waits for the kitchen display, so no ticket is printed.
ProductCheckoutModel oneBowlCancelled() {
    ProductCheckoutModel line;
    line.id = kPaidDish;
    line.name = QStringLiteral("x");
    line.unitPrice = QStringLiteral("65000");
    line.quantity = 2;
    line.quantityCancel = -1;
    line.cancelType = 1;
    return line;
}

PrintRetryAsk printedTicket() {
    return [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
        co_return PrintRetryAnswer::printed;
    };
}

} // namespace

Q_DECLARE_METATYPE(BackEnd)
Q_DECLARE_METATYPE(Road)

// Whatever way the back end shows a cancelled line or when it applies a change, a paid order of two bowls reaches
// exactly one bill with the amount the guest paid, after at most one cancellation per unit added since the payment;
// no money is asked while a change of its bill is unsettled; a bill found posted while its page was closed is not
// posted again.
class PaidOrderBackEndsTest : public QObject {
    Q_OBJECT
    HomeFixture m_fixture;
    std::shared_ptr<ManualClock> m_clock;
    std::array<ServerUnderTest, 1> m_servers;
    Subscription m_page;

    ServerUnderTest& server() { return m_servers[0]; }
    LiveRestaurant& restaurant() { return *server().restaurant; }
    FaultProxy& proxy() { return *server().proxy; }
    FakeBackend& backend() { return *server().backend; }
    OrderModel order15() const { return orderNamed(kOrder, QStringLiteral("Bàn 1")); }

    template <class T>
    Settled<T> finish(QCoro::Task<T> call) {
        Settled<T> result = settleMovingClockPromptly(std::move(call), *m_clock, SettleWindow().step, 30000);
        [&] {
            QVERIFY(result.done);
        }();
        return result;
    }

    std::shared_ptr<CheckoutNotifier> openCheckout() {
        m_page.cancel();
        m_page = m_fixture.container->listen(checkoutProvider, [](const auto&) {});
        const std::shared_ptr<CheckoutNotifier> checkout = m_fixture.container->refresh(checkoutProvider);
        finish(checkout->init());
        return checkout;
    }

    std::optional<OperationFailure> postFrom(CheckoutNotifier& checkout) {
        const auto result = finish(checkout.postBill({}, std::nullopt));
        if (!result.value)
            return OperationFailure{.text = result.failureText()};
        if (*result.value)
            qInfo().noquote() << "post refused:" << (*result.value)->text;
        return *result.value;
    }

    QList<Json> billsOf15() {
        QList<Json> bills;
        for (const RecordedRequest& request : backend().requestsTo(kBillPath)) {
            const Json body = parseJson(request.body);
            if (restaurant::integer(body.value("order_id", Json())) == kOrder)
                bills << body;
        }
        return bills;
    }

    int cancellationsSent() {
        int count = 0;
        for (const RecordedRequest& request : backend().requestsTo(kKitchenPath))
            count += parseJson(request.body).contains("content_cancel_order") ? 1 : 0;
        return count;
    }

    // No way to the guest's money goes while a change of the bill is unsettled: the requests of a QR code and a
    // gateway address are refused by core, and the cash post sends nothing.
    void moneyIsRefused() {
        QVERIFY(unsettled_bill::changeOf(kOrder).has_value());
        QVERIFY(unsettled_bill::refusal(order15()).has_value());
        const qsizetype billsBefore = backend().requestsTo(kBillPath).size();
        const std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        QVERIFY(postFrom(*checkout).has_value());
        QCOMPARE(backend().requestsTo(kBillPath).size(), billsBefore);
    }

    // The payment server reports the guest's payment of the bill loaded.
    void reportPayment() {
        const std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        QCOMPARE(checkout->state().priceDataBillState, PageStateInitializeCommon::success);
        QCOMPARE(checkout->state().priceDataBill.totalPriceFinal.toDouble(), kCharged);
        checkout->updatePaymentGatewayInfo(std::nullopt, true, true, false);
        m_page.cancel();
    }

    std::shared_ptr<KitchenSend> kitchen() { return m_fixture.container->read(kitchenSendProvider); }
    DishCancellation dishCancellation() {
        return DishCancellation(m_fixture.container->read(orderRepositoryProvider),
                                m_fixture.container->read(printRetryEngineProvider), m_clock);
    }

    // What is on its way arrives and what the back end held back applies; the read-backs' window passes, and a
    // change still pending is checked again as its refusal says.
    void timePasses() {
        if (proxy().lateRequests() > 0) {
            const qsizetype before = backend().requestCount();
            const int held = proxy().lateRequests();
            proxy().deliverLate();
            QVERIFY(QTest::qWaitFor([&] { return backend().requestCount() >= before + held; }, 10000));
        }
        restaurant().applyLate();
        m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
        if (KitchenSend::awaitsOutcome(kOrder))
            finish(kitchen()->send(order15(), QStringLiteral("Gọi thêm"), {addedDish()}, printedTicket()));
        if (DishCancellation::awaitsOutcome(kOrder))
            finish(dishCancellation().cancel(order15(), kOwnReason, {oneBowlCancelled()}, true, printedTicket()));
    }

    // The cashier's "Complete payment", pressed until the bill went, taking the way each refusal offers: the added
    // dishes cancelled where offered, else a moment later. True once posted.
    bool postPaid() {
        for (int press = 0; press < 4; ++press) {
            const std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
            if (!postFrom(*checkout))
                return checkout->isPaid() || checkout->state().billPosted;
            if (!checkout->addedSinceReport().isEmpty()) {
                const auto cancelled = finish(checkout->cancelAddedSinceReport(printedTicket()));
                if (!checkout->state().messageError.isEmpty())
                    qInfo().noquote() << "cancel added dishes:" << checkout->state().messageError;
                if (!postFrom(*checkout))
                    return true;
            }
            timePasses();
        }
        return false;
    }

private Q_SLOTS:
    void init() {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        startOnServers(m_fixture, m_clock, m_servers);
        restaurant().takeCheckouts(backend());
        m_fixture.selection->changeOrderSelect(order15());
    }
    void cleanup() {
        m_page.cancel();
        stopServers(m_fixture, m_servers);
        m_clock.reset();
    }

    void aPaidOrderReachesOneBill_data() {
        QTest::addColumn<BackEnd>("backEnd");
        QTest::addColumn<Road>("road");
        const struct {
            const char* name;
            BackEnd backEnd;
        } backEnds[] = {{"line kept at 0", BackEnd::keptAtZero},
                        {"line removed", BackEnd::removed},
                        {"told in quantity_cancel", BackEnd::toldApart},
                        {"applied late", BackEnd::appliedLate}};
        const struct {
            const char* name;
            Road road;
        } roads[] = {{"dish added elsewhere", Road::addedElsewhere},
                     {"dish cancelled elsewhere", Road::cancelledElsewhere},
                     {"pending send lands after", Road::pendingSend},
                     {"pending cancellation lands after", Road::pendingCancellation},
                     {"bill found posted, page closed", Road::postedWithPageClosed}};
        for (const auto& backEnd : backEnds)
            for (const auto& road : roads)
                QTest::addRow("%s, %s", backEnd.name, road.name) << backEnd.backEnd << road.road;
    }
    void aPaidOrderReachesOneBill() {
        QFETCH(BackEnd, backEnd);
        QFETCH(Road, road);
        restaurant().model().setOptions(optionsOf(backEnd));
        restaurant().sendRoundElsewhere(Json::array({{{"item_id", kPaidDish}, {"quantity", 2}, {"notes", ""}}}));
        // The units added since the payment, and the cancellations this device meant before it.
        qint64 added = 0;
        int ownCancellations = 0;

        if (road == Road::pendingSend) {
            proxy().inject(Fault::lateDelivery, FaultScope::firstRequest, kKitchenPath);
            finish(kitchen()->send(order15(), QStringLiteral("Gọi thêm"), {addedDish()}, printedTicket()));
            QVERIFY(KitchenSend::awaitsOutcome(kOrder));
            moneyIsRefused();
            if (QTest::currentTestFailed())
                return;
            added = 1;
        }
        if (road == Road::pendingCancellation) {
            proxy().inject(Fault::lateDelivery, FaultScope::firstRequest, kKitchenPath);
            finish(dishCancellation().cancel(order15(), kOwnReason, {oneBowlCancelled()}, true, printedTicket()));
            QVERIFY(DishCancellation::awaitsOutcome(kOrder));
            moneyIsRefused();
            if (QTest::currentTestFailed())
                return;
            ownCancellations = 1;
        }
        proxy().inject(Fault::none, FaultScope::everyRequest);
        reportPayment();

        if (road == Road::addedElsewhere) {
            restaurant().model().sendElsewhere(
                kOrder, Json::array({{{"menuItem_id", kAddedDish}, {"quantity", 1}, {"note", ""}}}), QString());
            added = 1;
        }
        if (road == Road::cancelledElsewhere)
            QVERIFY(restaurant().model().cancelElsewhere(kOrder, kPaidDish, 1, QStringLiteral("Hết món")));
        if (road == Road::pendingSend || road == Road::pendingCancellation) {
            // The change is still unsettled after the payment: still no bill.
            moneyIsRefused();
            timePasses();
        }
        if (road == Road::postedWithPageClosed) {
            proxy().inject(Fault::lateDelivery, FaultScope::firstRequest, kBillPath);
            std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
            QVERIFY(postFrom(*checkout).has_value());
            QVERIFY(BillPost::hasPending(kOrder));
            moneyIsRefused();
            // The bill reaches the back end; the answer's read of the open orders is held while the page closes.
            proxy().deliverLate();
            QTRY_COMPARE(billsOf15().size(), qsizetype(1));
            proxy().inject(Fault::none, FaultScope::everyRequest);
            proxy().addScript({.fault = Fault::slowReply, .times = 1, .methods = FaultMethods::reads});
            auto answer = std::make_shared<Settled<AnswerOutcome>>();
            auto answering = detail::settleInto(checkout->answerPendingBill(true, confirmedByWaiter()), answer);
            m_page.cancel();
            checkout.reset();
            QTRY_VERIFY(answer->done || proxy().heldReplies() == 1);
            proxy().releaseHeld();
            QTRY_VERIFY(answer->done);
            QVERIFY(answer->value);
            QVERIFY(answer->value->end == AnswerEnd::foundArrived || answer->value->end == AnswerEnd::written);
        }

        // A way to post in every row, after at most one cancellation per added unit; a bill found posted is paid.
        if (road == Road::postedWithPageClosed) {
            const std::shared_ptr<CheckoutNotifier> reopened = openCheckout();
            QVERIFY(reopened->state().billPosted || reopened->isPaid() || !restaurant().isOpen(kOrder));
        } else {
            QVERIFY(postPaid());
        }
        QVERIFY(cancellationsSent() - ownCancellations <= added);
        QCOMPARE(cancellationsSent() - ownCancellations, added);
        // Exactly one bill, with the amount taken.
        const QList<Json> bills = billsOf15();
        QCOMPARE(bills.size(), qsizetype(1));
        QCOMPARE(bills.first()["total_payment_completed"].get<double>(), kCharged);
        QVERIFY(!BillPost::hasPending(kOrder));
        // A checkout opened again posts nothing more.
        const std::shared_ptr<CheckoutNotifier> again = openCheckout();
        postFrom(*again);
        QCOMPARE(billsOf15().size(), qsizetype(1));
    }

    // The checkout's "cancel added dishes" road on each back end: one dish paid through the gateway, another device
    // adds a dish; the one cancellation goes, then one bill with the amount taken.
    void cancelAddedDishesRoad_data() {
        QTest::addColumn<BackEnd>("backEnd");
        QTest::newRow("line kept at 0") << BackEnd::keptAtZero;
        QTest::newRow("line removed") << BackEnd::removed;
        QTest::newRow("told in quantity_cancel") << BackEnd::toldApart;
        QTest::newRow("applied late") << BackEnd::appliedLate;
    }
    void cancelAddedDishesRoad() {
        QFETCH(BackEnd, backEnd);
        restaurant().model().setOptions(optionsOf(backEnd));
        restaurant().sendRoundElsewhere(Json::array({{{"item_id", kPaidDish}, {"quantity", 2}, {"notes", ""}}}));
        reportPayment();
        restaurant().model().sendElsewhere(
            kOrder, Json::array({{{"menuItem_id", kAddedDish}, {"quantity", 1}, {"note", ""}}}), QString());

        std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        QVERIFY(postFrom(*checkout).has_value());
        QCOMPARE(checkout->addedSinceReport().size(), qsizetype(1));
        QCOMPARE(checkout->addedSinceReport().first().id, kAddedDish);
        QVERIFY(billsOf15().isEmpty());
        finish(checkout->cancelAddedSinceReport(printedTicket()));
        QCOMPARE(cancellationsSent(), 1);
        std::optional<OperationFailure> failure = postFrom(*checkout);
        if (backEnd == BackEnd::appliedLate) {
            // The read still shows the added dish: not offered again, nothing posted until it applies.
            QVERIFY(failure.has_value());
            QVERIFY(billsOf15().isEmpty());
            checkout = openCheckout();
            QVERIFY(postFrom(*checkout).has_value());
            // Pressed again where offered: the units already cancelled are not cancelled a second time.
            if (!checkout->addedSinceReport().isEmpty())
                finish(checkout->cancelAddedSinceReport(printedTicket()));
            QCOMPARE(cancellationsSent(), 1);
            restaurant().applyLate();
            checkout = openCheckout();
            failure = postFrom(*checkout);
        }
        QVERIFY2(!failure, failure ? qPrintable(failure->text) : "");
        QCOMPARE(cancellationsSent(), 1);
        const QList<Json> bills = billsOf15();
        QCOMPARE(bills.size(), qsizetype(1));
        QCOMPARE(bills.first()["total_payment_completed"].get<double>(), kCharged);
        QCOMPARE(bills.first()["status_payment_completed"].get<int>(), 1);
        QCOMPARE(restaurant().billsOf15(), (QList<QMap<qint64, qint64>>{{{kPaidDish, 2}}}));
    }

    // The payment server reports the payment again after another device added a dish and the page loaded it: what
    // was charged stays the first report's bill, so the added dish still goes first and the bill posts as charged.
    void aSecondReportKeepsTheBillFirstCharged() {
        restaurant().sendRoundElsewhere(Json::array({{{"item_id", kPaidDish}, {"quantity", 2}, {"notes", ""}}}));
        reportPayment();
        restaurant().model().sendElsewhere(
            kOrder, Json::array({{{"menuItem_id", kAddedDish}, {"quantity", 1}, {"note", ""}}}), QString());
        std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        QVERIFY(checkout->state().priceDataBill.totalPriceFinal.toDouble() > kCharged);
        checkout->updatePaymentGatewayInfo(JsonNumber(kCharged), true);
        QCOMPARE(checkout->reportedPayment()->chargedTotal->toDouble(), kCharged);

        QVERIFY(postFrom(*checkout).has_value());
        QCOMPARE(checkout->addedSinceReport().size(), qsizetype(1));
        QCOMPARE(checkout->addedSinceReport().first().id, kAddedDish);
        finish(checkout->cancelAddedSinceReport(printedTicket()));
        const std::optional<OperationFailure> failure = postFrom(*checkout);
        QVERIFY2(!failure, failure ? qPrintable(failure->text) : "");
        QCOMPARE(billsOf15().size(), qsizetype(1));
        QCOMPARE(billsOf15().first()["total_payment_completed"].get<double>(), kCharged);
    }

    // After the added dish's cancellation applied, another device adds two more and cancels one: the unit left is
    // offered again (the units let through are the first one's, not this one's), and one bill follows.
    void cancelAddedDishesRoadAfterMoreAddedElsewhere_data() { cancelAddedDishesRoad_data(); }
    void cancelAddedDishesRoadAfterMoreAddedElsewhere() {
        QFETCH(BackEnd, backEnd);
        restaurant().model().setOptions(optionsOf(backEnd));
        restaurant().sendRoundElsewhere(Json::array({{{"item_id", kPaidDish}, {"quantity", 2}, {"notes", ""}}}));
        reportPayment();
        const auto addElsewhere = [this](qint64 units) {
            restaurant().model().sendElsewhere(
                kOrder, Json::array({{{"menuItem_id", kAddedDish}, {"quantity", units}, {"note", ""}}}), QString());
        };
        addElsewhere(1);
        std::shared_ptr<CheckoutNotifier> checkout = openCheckout();
        QVERIFY(postFrom(*checkout).has_value());
        finish(checkout->cancelAddedSinceReport(printedTicket()));
        QCOMPARE(cancellationsSent(), 1);
        restaurant().applyLate();
        addElsewhere(2);
        restaurant().cancelElsewhere(kAddedDish, 1, kOwnReason);

        checkout = openCheckout();
        QVERIFY(postFrom(*checkout).has_value());
        QCOMPARE(checkout->addedSinceReport().size(), qsizetype(1));
        QCOMPARE(checkout->addedSinceReport().first().id, kAddedDish);
        QCOMPARE(checkout->addedSinceReport().first().quantityCancel, qint64(-1));
        finish(checkout->cancelAddedSinceReport(printedTicket()));
        QCOMPARE(cancellationsSent(), 2);
        restaurant().applyLate();
        checkout = openCheckout();
        const std::optional<OperationFailure> failure = postFrom(*checkout);
        QVERIFY2(!failure, failure ? qPrintable(failure->text) : "");
        QCOMPARE(cancellationsSent(), 2);
        const QList<Json> bills = billsOf15();
        QCOMPARE(bills.size(), qsizetype(1));
        QCOMPARE(bills.first()["total_payment_completed"].get<double>(), kCharged);
        QCOMPARE(restaurant().billsOf15(), (QList<QMap<qint64, qint64>>{{{kPaidDish, 2}}}));
    }
};

ZANTHOR_TEST(PaidOrderBackEndsTest)
#include "tst_paid_order_back_ends.moc"
