/*
 * Takes an order's bill through two changes that are still open, a kitchen send whose reply is
 * held back and a dish cancellation recorded as pending, and follows each until it is settled.
 * Each test opens the checkout page, lets its dialogs settle, brings the change about, tries to
 * pay and compares the refusal with the text of unsettled_bill. Then the back end supplies what
 * was lacking, and the test checks that the change no longer holds the bill. The fake back end's
 * request lists prove what was sent and what was not.
 */
#include "checkout_page_fixture.h"
#include "support/kitchen_send_data.h"
#include "support/test_registry.h"

#include "base/async/clock_provider.h"
#include "core/changes/pending_changes.h"
#include "core/changes/unsettled_bill.h"
#include "core/services/dish_cancellation.h"
#include "core/services/kitchen_send.h"
#include "models/pending_dish_cancellation.h"
#include "ui/session/menu_id_notifier.h"

#include <QCheckBox>

using namespace zanthor::test;

namespace {

// Stands both in the pending record and in the notes of the round that the history later shows, so
// the two describe the same cancellation.
const QString kUnsettledReason = QStringLiteral("Khách đổi món");

// The sample order's history, with a round after the first that carries `round`.
QByteArray historyWithRound(Json round) {
    Json order = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
    order["data"][0]["order_history"].push_back(std::move(round));
    return QByteArray::fromStdString(order.dump());
}

} // namespace

// "Continue" on the Invoice tab while a change of the order's bill has no known outcome: the cashier is told which
// change holds the payment back and which control checks it again, and that control is there to press.
class CheckoutUnsettledChangeTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;
    // Answers the questions of the send through answerAtOnce(). The test object lives through all
    // its tests, so cleanup() puts a fresh value here.
    PrintQuestions m_questions;

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() {
        f.cleanup();
        m_questions = PrintQuestions{};
    }

    void continueWaitsForAKitchenSend_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << QStringLiteral("vi");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void continueWaitsForAKitchenSend() {
        QFETCH(QString, language);
        f.open(language);
        f.openCheckout();
        f.settleDialogs();
        // The held reply keeps the send open: the request arrives, but its answer waits until
        // releaseHeldReplies(). This is the state in which the outcome is unknown.
        f.fx.backend().route(
            "POST", kConfirmPath,
            FakeReply{.body = R"({"status":200,"message":"Đã gửi bếp","times_order":2})", .held = true});
        ProductModel pho = kitchenPho();
        pho.numberSelecting = 1;
        // The result is shared between the running send and the test, which looks at it only after
        // the reply is released.
        auto sent = std::make_shared<Settled<KitchenSendOutcome>>();
        auto sending = detail::settleInto(f.app->container()
                                              .read(kitchenSendProvider)
                                              ->send(kitchenOrder15(), QString(), {pho}, m_questions.answerAtOnce()),
                                          sent);
        // The button may be pressed only once the request has reached the back end. Pressed
        // earlier, it could meet an order with no send under way.
        QTRY_COMPARE(f.fx.backend().heldCount(), 1);

        f.clickOnPage(QStringLiteral("payButton"));
        const QString refusal =
            unsettled_bill::refusalText(unsettled_bill::Change::kitchenSend, f.checkout()->state().order);
        QTRY_COMPARE(f.dialogText(QStringLiteral("messageDialogMessage")), refusal);
        // The expected text above comes from refusalText() itself, so comparing with it can't show
        // that a name is lacking. This check does: the text must name both the change and the
        // control.
        QVERIFY2(refusal.contains(S::current().pending_kitchen_send()) && refusal.contains(S::current().check_again()),
                 qPrintable(refusal));
        f.shot(QStringLiteral("checkout_unsettled_send_") + language);
        f.click(QStringLiteral("messageDialogButton"));
        f.settleDialogs();
        QVERIFY(f.payments.isEmpty());

        // Its reply comes: the payment goes on.
        f.fx.backend().releaseHeldReplies();
        QTRY_VERIFY(sent->done);
        QCOMPARE(sent->value->kind, KitchenSendOutcome::Kind::sent);
        // The same button now leads through two dialogs, left by confirmCancelButton and
        // confirmActionButton, and exactly one payment comes out at the end.
        f.clickOnPage(QStringLiteral("payButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmCancelButton")));
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.payments.size(), 1);
    }

    // After the guest paid, the dishes of the order are no longer cancelled here; a cancellation still pending is
    // still checked again from "Cancel dish" and "Confirm cancel dish", as the refusal names them, and nothing new
    // goes.
    void aPendingCancellationIsCheckedAgainOnAPaidBill() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        ProductCheckoutModel line = f.checkout()->state().products.first();
        // One portion of the line is taken off. The round in the history below carries the same
        // -1.
        line.quantityCancel = -1;
        // Writing the record directly leaves the page as if a cancellation had been sent and its
        // answer never came, with no request made. The key is the order's id as text, the same
        // order that hasPending(15) and changeOf(15) ask about at the end.
        PendingChanges<PendingDishCancellation>(QStringLiteral("dish cancellation"))
            .record(QStringLiteral("15"),
                    PendingDishCancellation{.orderId = 15,
                                            .reason = kUnsettledReason,
                                            .lines = {line},
                                            .lastRoundBefore = 1,
                                            .sentAt = f.app->container().read(clockProvider)->now()});
        QCOMPARE(f.checkout()->changePaymentMethod(cash()), std::optional<QString>());
        // Enters the full final price as paid, which freezes the bill. The pending record has to
        // exist before this, as the test is about a cancellation older than the payment.
        f.checkout()->updatePaymentGatewayInfo(f.checkout()->state().priceDataBill.totalPriceFinal, true);
        QVERIFY(f.checkout()->billFrozen());

        // "Complete payment" names the cancellation; the box it names is there to press.
        const auto posted = settle(f.checkout()->postBill(f.checkout()->bill().orderLineItems, std::nullopt));
        // Two layers are unwrapped: the outer value says that postBill() finished, the inner one
        // that it came back with a refusal. An empty inner value would mean that nothing held the
        // bill back.
        QVERIFY(posted.value && posted.value->has_value());
        QCOMPARE((*posted.value)->text,
                 unsettled_bill::refusalText(unsettled_bill::Change::dishCancellation, f.checkout()->state().order));
        QVERIFY(f.fx.backend().requestsTo(kBillPath).isEmpty());
        QTRY_VERIFY(f.page()->findChild<QCheckBox*>(QStringLiteral("checkoutCancelDish"))->isEnabled());
        // Lets the press act without asking for the waiter code first.
        f.app->container().read(menuIdProvider)->changeIgnoreCheckCodeWaiter();
        f.clickOnPage(QStringLiteral("checkoutCancelDish"));
        QTRY_VERIFY(f.checkout()->state().isCancelDish);

        // The back end shows the cancellation: the press finds it and sends nothing.
        f.fx.backend().routeJson("GET", kOrdersForTablePath,
                                 historyWithRound({{"id", 2},
                                                   {"created_at", "2026-03-05 11:50:00"},
                                                   {"times_order", 2},
                                                   {"notes", kUnsettledReason.toStdString()},
                                                   {"line_items", Json::array({{{"id", 2},
                                                                                {"item_id", line.id},
                                                                                {"quantity", -1},
                                                                                {"quantity_cancel", -1},
                                                                                {"cancel", true}}})}}));
        f.clickOnPage(QStringLiteral("checkoutConfirmCancel"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("paymentCancelDialog"));
        f.click(QStringLiteral("paymentCancelConfirm"));
        // The pending record goes once the history has been read. The round there is number 2,
        // above the lastRoundBefore of 1, and has the same reason, item and quantity as the
        // record.
        QTRY_VERIFY(!DishCancellation::hasPending(15));
        QVERIFY(f.fx.backend().requestsTo(kConfirmPath).isEmpty());
        QCOMPARE(unsettled_bill::changeOf(15), std::nullopt);
    }
};

ZANTHOR_GUI_TEST(CheckoutUnsettledChangeTest)
#include "tst_checkout_unsettled_change.moc"
