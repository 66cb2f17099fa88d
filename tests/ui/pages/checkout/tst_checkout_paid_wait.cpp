#include "checkout_page_fixture.h"
#include "support/test_registry.h"

#include "base/async/start_detached.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

// A payment the guest made, while the back end does not answer: the post's press ends within the bound its cover
// states and sends nothing, and no text asks the cashier to take the guest's money again.
class CheckoutPaidWaitTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;

    // The sample order's bill, charged in cash.
    void reportPayment() {
        QCOMPARE(f.checkout()->changePaymentMethod(cash()), std::optional<QString>());
        f.checkout()->updatePaymentGatewayInfo(f.checkout()->state().priceDataBill.totalPriceFinal, true);
        QVERIFY(f.checkout()->billFrozen());
    }

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void theReadBackBeforeThePostEndsWithinItsLimit() {
        f.billWindow = SettleWindow{.beforeSendLimit = 300ms};
        f.open();
        f.openCheckout();
        f.settleDialogs();
        reportPayment();
        f.fx.backend().route(
            "GET", kOrdersForTablePath,
            FakeReply{.body = fixture(QStringLiteral("restaurant/orders_for_table.json")), .held = true});

        // "Complete payment" while the order's read gets no answer.
        const Settled<std::optional<OperationFailure>> pressed =
            settle(f.checkout()->postBill(f.checkout()->bill().orderLineItems, std::nullopt));
        QVERIFY(pressed.done);
        QVERIFY(pressed.value && *pressed.value);
        const QString told = (*pressed.value)->text;
        QVERIFY2(told.startsWith(S::current().paidOrderNotReadBack(QString())), qPrintable(told));
        // The read still runs, nothing went, and the payment stays kept.
        QVERIFY(f.fx.backend().heldCount() > 0);
        QVERIFY(f.fx.backend().requestsTo(kBillPath).isEmpty());
        QVERIFY(f.checkout()->billFrozen());
        QVERIFY(!f.checkout()->isPaid());
        f.fx.backend().releaseHeldReplies();
    }

    // "Cancel added dishes" reads the order again first, within the same limit, while the back end does not answer:
    // the press ends, nothing is cancelled, and the payment stays kept.
    void theReadBeforeCancellingAddedDishesEndsWithinItsLimit() {
        f.billWindow = SettleWindow{.beforeSendLimit = 300ms};
        f.open();
        f.openCheckout();
        f.settleDialogs();
        reportPayment();
        // Another device added a unit of the first dish: the post names it and offers its cancellation.
        Json order = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        Json& first = order["data"][0]["order_item"][0];
        first["quantity"] = first["quantity"].get<qint64>() + 1;
        f.fx.backend().route("GET", kOrdersForTablePath, FakeReply{.body = QByteArray::fromStdString(order.dump())});
        const Settled<std::optional<OperationFailure>> offered =
            settle(f.checkout()->postBill(f.checkout()->bill().orderLineItems, std::nullopt));
        QVERIFY(offered.value && *offered.value);
        QCOMPARE(f.checkout()->addedSinceReport().size(), qsizetype(1));

        f.fx.backend().route("GET", kOrdersForTablePath,
                             FakeReply{.body = QByteArray::fromStdString(order.dump()), .held = true});
        const Settled<CancelDishInOrderStatus> pressed = settle(f.checkout()->cancelAddedSinceReport(
            [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> { co_return PrintRetryAnswer::printed; }));
        QVERIFY(pressed.done);
        QCOMPARE(*pressed.value, CancelDishInOrderStatus::error);
        const QString told = f.checkout()->getMessageError();
        QVERIFY2(told.startsWith(S::current().paidOrderNotReadBack(QString())), qPrintable(told));
        QVERIFY(f.fx.backend().heldCount() > 0);
        QVERIFY(f.fx.backend().requestsTo(kConfirmPath).isEmpty());
        QVERIFY(f.checkout()->billFrozen());
        f.fx.backend().releaseHeldReplies();
    }

    void aBillStillLoadingNeverAsksToPayAgain_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("paid");
        QTest::newRow("vi, paid") << QStringLiteral("vi") << true;
        QTest::newRow("en, paid") << QStringLiteral("en") << true;
        QTest::newRow("vi, not paid") << QStringLiteral("vi") << false;
    }
    void aBillStillLoadingNeverAsksToPayAgain() {
        QFETCH(QString, language);
        QFETCH(bool, paid);
        f.open(language);
        f.openCheckout();
        f.settleDialogs();
        if (paid)
            reportPayment();
        f.fx.backend().route("GET", kDataBillPath,
                             FakeReply{.body = fixture(QStringLiteral("restaurant/data_bill.json")), .held = true});
        startDetached(f.checkout()->refreshBill());
        QTRY_COMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::loading);

        const std::optional<QString> refused = f.checkout()->refuseStaleBill();
        const S& s = S::current();
        QCOMPARE(refused, paid ? s.paidBillReloading(s.complete_payment()) : s.billNotUpdatedForOffer());
        // The reload the refusal started shows the bill.
        f.fx.backend().route("GET", kDataBillPath, FakeReply::json("restaurant/data_bill.json"));
        f.fx.backend().releaseHeldReplies();
        QTRY_COMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::success);
    }
};

ZANTHOR_GUI_TEST(CheckoutPaidWaitTest)
#include "tst_checkout_paid_wait.moc"
