/*
 * Drives a checkout page with clicks and key presses while a fake backend answers its requests,
 * then checks the dialogs, the page state and the requests that went out. The fixture f is the
 * shared state: it opens the app and the page, finds and clicks widgets by object name, and
 * collects in f.payments one callback per payment dialog opened. A test calls such a callback with
 * bill lines to play the finished payment, and the page then posts the bill. Backend routes,
 * stored logins and kept records that shape the opening are set up before the page opens, while
 * later failures are switched on just before the step they should hit.
 */
#include "checkout_page_fixture.h"
#include "support/test_registry.h"

#include "base/async/start_detached.h"
#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "core/changes/pending_record.h"
#include "core/network/reconciled.h"
#include "core/services/bill_post.h"
#include "core/services/coupon_release.h"
#include "core/services/dish_cancellation.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "ui/pages/checkout/checkout_paid.h"
#include "ui/pages/checkout/tab_customer_payment.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/dialogs/payment_cancel/payment_cancel_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>

using namespace zanthor::test;

namespace {

// The bill lines the payment dialog hands over.
QList<LineItemDataBill> billLines() {
    // Only the count is set, and the other fields keep their defaults. The tests look at whether
    // and how often the bill is posted, not at what its lines hold.
    LineItemDataBill line;
    line.count = 2;
    return {line};
}

} // namespace

// The checkout page over the sample restaurant: the road from the menu to the payment dialog, its tabs,
// leaving it, the pay button's refusals, dish cancellation and the retries of a failed policy application.
class CheckoutPageTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;

    // Marks count pieces of the first dish for cancelling. The mark is stored as a negative number
    // in the line's quantityCancel: a count of 2 is read back as -2. Call it after
    // enterCancelMode, as the tests here do.
    void markFirstLine(qint64 count) {
        // The line is copied out of the state, so the argument stays whole while removeDish
        // changes the products it came from.
        const ProductCheckoutModel line = f.checkout()->state().products.first();
        f.checkout()->removeDish(line, count, true);
    }
    // Enters cancel mode, the waiter code switched off.
    void enterCancelMode() {
        f.app->container().read(menuIdProvider)->changeIgnoreCheckCodeWaiter();
        f.clickOnPage(QStringLiteral("checkoutCancelDish"));
        // A failed QTRY check by default returns from this helper only. The test is marked as
        // failed, but the calling test function still runs its next lines.
        QTRY_VERIFY(f.checkout()->state().isCancelDish);
    }
    // Confirms the marked dishes with the reason the dialog has preselected. It does not wait for
    // the dialog to close, because what follows differs by test: a coupon warning, a printer
    // failure, a pending change question or the cancellation itself.
    void confirmReason() {
        f.clickOnPage(QStringLiteral("checkoutConfirmCancel"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("paymentCancelDialog"));
        f.click(QStringLiteral("paymentCancelConfirm"));
    }

    // Opens the checkout and goes through "Continue" to the payment dialog, which records its payment operation.
    void openPayment() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        f.clickOnPage(QStringLiteral("payButton"));
        // This first dialog asks for the customer's details. Its cancel button means going on
        // without a customer, while its action button leads to the Endow tab, so the names of the
        // buttons do not tell what they do here.
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmCancelButton")));
        f.click(QStringLiteral("confirmCancelButton"));
        // Both dialogs have a confirmActionButton. Waiting for a widget that is only looked for in
        // the second one keeps the next click from landing on the customer question, where it
        // would open the Endow tab.
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
        f.click(QStringLiteral("confirmActionButton"));
        // The recorded callback marks the point where the payment dialog is open. Tests that call
        // openPayment rely on payments.first() existing from here on.
        QTRY_COMPARE(f.payments.size(), 1);
        f.settleDialogs();
    }

private Q_SLOTS:
    // Qt Test finds these slots by name on the test class, so the fixture's own methods have to be
    // forwarded. initTestCase runs once, while init and cleanup run around every test function and
    // every data row.
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // One row per interface language. The language also goes into the screenshot names, so the
    // rows do not overwrite each other's pictures.
    void roadFromPaymentNowToPaymentDialog_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << QStringLiteral("vi");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void roadFromPaymentNowToPaymentDialog() {
        QFETCH(QString, language);
        // The menu page is opened in place of the fixture's default start, because this test walks
        // the whole road: from the menu's own payment button to the page, and back to that same
        // menu at the end.
        f.open(language, [](ProviderContainer& container) { return new MenuIdPage(container); });
        auto* menu = f.app->topAs<MenuIdPage>();
        QVERIFY(menu);
        QTRY_COMPARE(f.app->container().read(menuIdProvider)->state().pageState, MenuIdPageState::normal);
        // The named widget is a wrapper. The mouse click has to go to the button inside it.
        auto* pay = menu->findChild<QWidget*>(QStringLiteral("menuPaymentNow"))->findChild<QAbstractButton*>();
        QTest::mouseClick(pay, Qt::LeftButton);
        QTRY_VERIFY(f.page());
        QTRY_COMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::success);
        f.settleDialogs();
        QCOMPARE(f.checkout()->state().pageState, CheckoutPageState::normal);
        QCOMPARE(f.page()->findChildren<QWidget*>(QStringLiteral("checkoutLine")).size(), 2);
        f.shot(QStringLiteral("checkout_invoice_") + language);

        // "Endow" opens behind the waiter code.
        f.tapTab(QStringLiteral("checkoutEndowTab"));
        f.enterWaiterCode();
        // Tab 1 is Endow and tab 0 is Invoice. The qint64 casts are needed because QCOMPARE takes
        // two values of the same type.
        QTRY_COMPARE(f.checkout()->state().tabSelected, qint64(1));
        QTRY_VERIFY(f.page()->findChild<TabCustomerPayment*>());
        f.settleDialogs();
        f.shot(QStringLiteral("checkout_endow_") + language);
        f.tapTab(QStringLiteral("checkoutInvoiceTab"));
        QTRY_COMPARE(f.checkout()->state().tabSelected, qint64(0));

        // Without a customer the cashier goes on, confirms, and the policies are applied to the reloaded order.
        f.clickOnPage(QStringLiteral("payButton"));
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                     S::current().attention_confirm_info_customer());
        f.shot(QStringLiteral("checkout_no_customer_") + language);
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
        f.shot(QStringLiteral("checkout_confirm_bill_") + language);
        // Counted just before the confirmation, since the opening has already read the order. With
        // one read so far, exactly two are expected afterwards: the confirmation reloads the order
        // once before the policies are applied.
        const qsizetype ordersBefore = f.fx.backend().requestsTo(kOrdersForTablePath).size();
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.payments.size(), 1);
        // No waiting is needed here. The payment dialog opens only after the reload and the
        // policies, so both requests are already recorded once f.payments has its entry.
        QCOMPARE(f.fx.backend().requestsTo(kOrdersForTablePath).size(), ordersBefore + 1);
        QVERIFY(!f.fx.backend().requestsTo(kPolicyPath).isEmpty());

        // Completing the payment posts the bill and closes the page with the paid order.
        f.settleDialogs();
        f.payments.first()(billLines());
        QTRY_COMPARE(f.fx.backend().requestsTo(kBillPath).size(), 1);
        // The menu then asks the guest's rating of the paid order.
        QTRY_COMPARE(f.app->top()->objectName(), QStringLiteral("paymentRatingDialog"));
        f.shot(QStringLiteral("checkout_rating_") + language);
        f.click(QStringLiteral("ratingSkip"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmActionButton")));
        f.click(QStringLiteral("confirmActionButton"));
        // The top page is compared by pointer, which shows that the guest's flow ends on the very
        // menu it started from and not on a new one. The cast gives both sides the same type.
        QTRY_COMPARE(f.app->top(), static_cast<QWidget*>(menu));
        QVERIFY(!f.app->container().read(orderSelectionProvider)->getOrderSelect());
    }

    // The payment callback is handed out while one Invoice tab exists and is called after that tab
    // has been destroyed and replaced. The bill must still be posted once and the page closed, so
    // the callback may not depend on the tab that was there when it was made.
    void aPaidBillClosesThePageAfterTheTabWasRebuilt() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        f.clickOnPage(QStringLiteral("payButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmCancelButton")));
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.payments.size(), 1);
        f.settleDialogs();
        // The Invoice tab is built anew under the open payment dialog, as "Go to the Endow tab" and back do.
        const QPointer<TabOrderPayment> before = f.page()->findChild<TabOrderPayment*>();
        // The tab is switched on the controller and not by a tap, which would bring up the waiter
        // code dialog over the open payment dialog.
        f.checkout()->changeTabSelect(1);
        f.checkout()->changeTabSelect(0);
        // The QPointer turns null when the old tab is deleted. Without this wait the callback
        // could run while the old tab is still alive, and the test would pass without covering the
        // rebuilt case.
        QTRY_VERIFY(!before);
        f.payments.first()(billLines());
        QTRY_VERIFY(!f.page());
        QCOMPARE(f.fx.backend().requestsTo(kBillPath).size(), 1);
    }

    // A bill paid after the page closed still refreshes the home: its selected order goes.
    void aBillPaidAfterThePageClosedRefreshesTheHome() {
        openPayment();
        // A held reply keeps the post in flight until releaseHeldReplies, which lets the test
        // close the page between the request and its answer.
        f.fx.backend().route("POST", kBillPath, FakeReply{.body = "1", .contentType = "text/plain", .held = true});
        f.payments.first()(billLines());
        // The request must have reached the backend before the page is closed. Otherwise the test
        // would cover a bill that was never sent.
        QTRY_COMPARE(f.fx.backend().requestsTo(kBillPath).size(), 1);
        // The page goes with whatever covers it, as a return to the home screen takes it.
        f.app->navigator()->popToRoot();
        QTRY_VERIFY(!f.page());
        // The order is still selected while the reply is held. This shows that the later clearing
        // comes from the bill's answer and not from the page closing.
        QVERIFY(f.app->container().read(orderSelectionProvider)->getOrderSelect());
        f.fx.backend().releaseHeldReplies();
        QTRY_VERIFY(!f.app->container().read(orderSelectionProvider)->getOrderSelect());
    }

    // A bill the server cannot tell about, answered "Not paid" by the cashier: the cashier is told to post it again
    // with the payment's own button, nothing says to check again, and the next press posts it again.
    void aBillAnsweredNotPaidIsPostedAgainWithThePaymentsButton() {
        // Time on this clock moves only when the test advances it, so the waits between the reads
        // of the bill cost no real time. It is set before openPayment because that call opens the
        // app.
        f.clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 12, 0));
        openPayment();
        f.fx.backend().routeJson("POST", kBillPath, R"({"message":"Lỗi máy chủ"})", 500);
        f.payments.first()(billLines());
        // The bill is read back first; each wait between its reads passes at once.
        while (f.dialogName() != QStringLiteral("pendingChangeDialog")) {
            // Each turn waits for one of two things, a new wait on the clock or the final
            // question. Waiting for the clock alone would hang on the last turn, when the dialog
            // appears and no further wait is registered.
            QTRY_VERIFY(f.clock->hasWaits() || f.dialogName() == QStringLiteral("pendingChangeDialog"));
            // The dialog may be what ended the wait above, and then there is nothing to advance.
            // One step of the settle window is passed per turn.
            if (f.clock->hasWaits())
                f.clock->advance(std::chrono::microseconds(SettleWindow().step).count());
        }
        const S& s = S::current();
        f.click(QStringLiteral("pendingChangeNotArrived"));
        // Saying that the bill did not arrive needs the waiter code before it takes effect.
        f.enterWaiterCode();
        QTRY_COMPARE(f.dialogName(), QStringLiteral("messageDialog"));
        QCOMPARE(f.dialogText(QStringLiteral("messageDialogMessage")),
                 s.bill_not_paid_post_again(s.complete_payment()));
        // The answer has closed the pending record of order 15. If it stayed, the next press would
        // run into the question again instead of posting.
        QVERIFY(!BillPost::hasPending(15));
        f.click(QStringLiteral("messageDialogButton"));
        f.settleDialogs();

        f.fx.backend().route("POST", kBillPath, FakeReply{.body = "1", .contentType = "text/plain"});
        // The same callback is called a second time, as the button of the still open payment
        // dialog would do. The backend's count includes the failed first post, so the expected
        // total is 2.
        f.payments.first()(billLines());
        QTRY_COMPARE(f.fx.backend().requestsTo(kBillPath).size(), 2);
        QTRY_VERIFY(!f.page());
    }

    // Once the payment server reported the payment, a silent bill printer does not stop the post; the cashier
    // is told to print the bill again.
    void aReportedPaymentIsPostedPastASilentBillPrinter() {
        openPayment();
        // The printer goes silent only after the payment dialog is open, so the steps before it
        // run as usual.
        f.fx.unreachable = {QStringLiteral("192.168.1.52")};
        // This reports the payment as received, which is the condition for posting past the
        // printer. It has to come before the callback, because the post is decided when the
        // callback runs.
        f.checkout()->updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        f.payments.first()(billLines());
        QTRY_VERIFY(!f.page());
        QCOMPARE(f.fx.backend().requestsTo(kBillPath).size(), 1);
        // The guest's rating comes first; the notice waits under it.
        QTRY_COMPARE(f.dialogName(), QStringLiteral("paymentRatingDialog"));
        // The rating dialog lies on top, so it is skipped and confirmed first. Only then is the
        // printer notice the dialog whose text is read.
        f.click(QStringLiteral("ratingSkip"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmActionButton")));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.dialogText(QStringLiteral("messageDialogMessage")),
                     S::current().bill_printer_silent_after_payment(QStringLiteral("Thu ngân (192.168.1.52:9100)")));
        f.shot(QStringLiteral("checkout_paid_bill_printer_silent"));
    }

    // The post past a silent printer ends after the page has closed: the reprint notice still reaches the cashier.
    void theReprintNoticeOutlivesThePage() {
        openPayment();
        f.fx.unreachable = {QStringLiteral("192.168.1.52")};
        f.checkout()->updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        // The reply is held so that the page can close in the middle of the post. The notice is
        // then due when there is no checkout page left to show it.
        f.fx.backend().route("POST", kBillPath, FakeReply{.body = "1", .contentType = "text/plain", .held = true});
        f.payments.first()(billLines());
        QTRY_COMPARE(f.fx.backend().requestsTo(kBillPath).size(), 1);
        f.app->navigator()->popToRoot();
        QTRY_VERIFY(!f.page());
        f.fx.backend().releaseHeldReplies();
        QTRY_COMPARE(f.dialogText(QStringLiteral("messageDialogMessage")),
                     S::current().bill_printer_silent_after_payment(QStringLiteral("Thu ngân (192.168.1.52:9100)")));
    }

    // The coupon that a cancellation voids is released even when the page closed while the cancellation was sent.
    void theCouponsOfACancellationAreReleasedAfterThePageCloses() {
        // The sample order is reused with one coupon added. The coupon is marked as used alone and
        // discounts dish 101, the dish of the first line, so cancelling that dish takes away what
        // the coupon was for.
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        reply["coupons"] = Json::parse(
            R"([{"id":"T10","name":"TET10","only":true,"discount":[{"id":"101","name":"Phở bò tái","type":1,"amount":10}]}])");
        // The route is replaced before the page opens, because the order and its coupons are read
        // on opening.
        f.fx.backend().routeJson("GET", kOrdersForTablePath, dumpJson(reply).toUtf8());
        f.open();
        f.openCheckout();
        f.settleDialogs();
        enterCancelMode();
        // Two pieces are the whole line. The coupon is voided when its dish goes completely.
        markFirstLine(2);
        f.fx.backend().route(
            "POST", QStringLiteral("/v1/confirm-orders"),
            FakeReply{.body = R"({"status":200,"message":"Đã gửi bếp","times_order":2})", .held = true});
        confirmReason();
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmActionButton")));
        f.click(QStringLiteral("confirmActionButton"));
        // The page may close only once the cancellation is on its way. The held reply then arrives
        // with no page left, and the coupon's release has to follow from it all the same.
        QTRY_COMPARE(f.fx.backend().requestsTo(QStringLiteral("/v1/confirm-orders")).size(), 1);
        f.app->navigator()->popToRoot();
        QTRY_VERIFY(!f.page());
        f.fx.backend().releaseHeldReplies();
        QTRY_COMPARE(f.fx.backend().requestsTo(QStringLiteral("/v1/mock-api-block-coupon")).size(), 1);
    }

    // A release that fails once the page has closed is not only logged: the order's next checkout tells it, once.
    void aReleaseThatFailedAfterThePageClosedIsToldAtTheNextOpening() {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        reply["coupons"] = Json::parse(
            R"([{"id":"T10","name":"TET10","only":true,"discount":[{"id":"101","name":"Phở bò tái","type":1,"amount":10}]}])");
        f.fx.backend().routeJson("GET", kOrdersForTablePath, dumpJson(reply).toUtf8());
        // The cancellation itself succeeds and only the release of the coupon is refused. The two
        // requests have separate routes for this reason.
        f.fx.backend().route("POST", QStringLiteral("/v1/mock-api-block-coupon"),
                             FakeReply{.status = 400, .body = R"({"message":"Mã đã khoá"})"});
        f.open();
        f.openCheckout();
        f.settleDialogs();
        enterCancelMode();
        markFirstLine(2);
        f.fx.backend().route(
            "POST", QStringLiteral("/v1/confirm-orders"),
            FakeReply{.body = R"({"status":200,"message":"Đã gửi bếp","times_order":2})", .held = true});
        confirmReason();
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmActionButton")));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.fx.backend().requestsTo(QStringLiteral("/v1/confirm-orders")).size(), 1);
        f.app->navigator()->popToRoot();
        QTRY_VERIFY(!f.page());
        f.fx.backend().releaseHeldReplies();
        QTRY_COMPARE(f.fx.backend().requestsTo(QStringLiteral("/v1/mock-api-block-coupon")).size(), 1);
        // The failed release is kept under order 15. Waiting for the record matters, since the
        // next opening reads it to know what to tell the cashier.
        QTRY_VERIFY(!CouponRelease::unreleasedOf(15).isEmpty());

        f.openCheckout();
        QTRY_VERIFY(f.dialogText(QStringLiteral("messageDialogMessage")).contains(QStringLiteral("TET10")));
        f.click(QStringLiteral("messageDialogButton"));
        f.settleDialogs();
        // Telling the cashier uses the record up: it is gone once the message has been answered,
        // so later openings have nothing to tell.
        QVERIFY(CouponRelease::unreleasedOf(15).isEmpty());
        f.app->navigator()->popToRoot();
        QTRY_VERIFY(!f.page());
        f.openCheckout();
        f.settleDialogs();
    }

    // A payment an earlier version kept by the order's id alone is named to the cashier when the order's checkout
    // opens (order, amount, method, time) and freezes the bill only on the cashier's word.
    void aPaymentKeptWithoutItsServerIsNamedToTheCashier() {
        const ReportedPaymentModel old{.orderId = 15,
                                       .amount = JsonNumber(qint64(195400)),
                                       .method = PaymentMethod{.key = 2, .name = QStringLiteral("Chuyển khoản")},
                                       .reportedAt = DateTime::local(2026, 3, 4, 20, 10)};
        // The record is written before the app opens, under the key that holds the order's id
        // alone. The checkout can therefore find it only as an unscoped payment.
        LocalStorage::writePendingChanges(
            {{settings::reportedPaymentOf(15), QByteArray::fromStdString(recordToJson(old).dump())}});
        f.open();
        f.openCheckout();
        QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                 S::current().unscopedPaymentKept(QStringLiteral("15"), paid_order::paymentText(old)));
        QVERIFY(f.dialogText(QStringLiteral("confirmActionMessage")).contains(QStringLiteral("20:10 04/03/2026")));
        // Finding the record must not freeze the bill by itself. This is checked while the
        // question is still open, before any answer.
        QVERIFY(!f.checkout()->billFrozen());
        f.shot(QStringLiteral("checkout_unscoped_payment"));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(f.checkout()->billFrozen());
        f.settleDialogs();
        // After the confirmation the kept amount, 195400, becomes the order's gateway payment, and
        // the dish cancelling box is disabled.
        QCOMPARE(f.checkout()->state().totalPaymentGateway, old.amount);
        QVERIFY(!f.page()->findChild<QCheckBox*>(QStringLiteral("checkoutCancelDish"))->isEnabled());
        // Accepting moves the record: it is now found as this order's payment and no longer as an
        // unscoped one, so the question is not asked a second time.
        QVERIFY(kept_payment::find(15));
        QVERIFY(!kept_payment::findUnscoped(15));
    }

    // A payment an earlier version kept that the cashier says is not this order's can be forgotten, on the cashier's
    // confirmation only; kept, it is asked about again at the next opening.
    void aPaymentKeptWithoutItsServerCanBeForgotten_data() {
        // Both rows decline the payment in the first dialog. They differ in the answer to the
        // second one, which asks whether to forget it.
        QTest::addColumn<bool>("forget");
        QTest::newRow("forgotten") << true;
        QTest::newRow("kept") << false;
    }
    void aPaymentKeptWithoutItsServerCanBeForgotten() {
        QFETCH(bool, forget);
        const ReportedPaymentModel old{.orderId = 15,
                                       .amount = JsonNumber(qint64(195400)),
                                       .method = PaymentMethod{.key = 2, .name = QStringLiteral("Chuyển khoản")},
                                       .reportedAt = DateTime::local(2026, 3, 4, 20, 10)};
        LocalStorage::writePendingChanges(
            {{settings::reportedPaymentOf(15), QByteArray::fromStdString(recordToJson(old).dump())}});
        f.open();
        f.openCheckout();
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                     S::current().unscopedPaymentKept(QStringLiteral("15"), paid_order::paymentText(old)));
        // Declining leads to a second question and deletes nothing yet. Both dialogs have the same
        // object names, so the test tells them apart by their message before it clicks again.
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                     S::current().forgetEarlierPaymentAsk(QStringLiteral("15"), paid_order::paymentText(old)));
        f.click(forget ? QStringLiteral("confirmActionButton") : QStringLiteral("confirmCancelButton"));
        f.settleDialogs();
        QVERIFY(!f.checkout()->billFrozen());
        // With forget true the record must be gone, so has_value() is expected to be false. With
        // forget false it must still be there, ready for the next opening.
        QTRY_COMPARE(kept_payment::findUnscoped(15).has_value(), !forget);
        // Neither answer may turn the old record into a payment of this order.
        QVERIFY(!kept_payment::find(15));
    }

    // Once the guest has paid, the page shows the controls that would change the bill disabled, with the reason.
    void aReportedPaymentDisablesTheDishControls() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        // The cancel request is put straight into the state, because the sample order is not
        // relied on to bring one. It makes the page build the recall control that is checked
        // below.
        ProductCancelModel request;
        request.id = 44;
        request.quantity = 1;
        f.checkout()->update([&](CheckoutState& next) { next.productCancels = {request}; });
        auto* box = f.page()->findChild<QCheckBox*>(QStringLiteral("checkoutCancelDish"));
        QTRY_VERIFY(f.page()->findChild<QWidget*>(QStringLiteral("requestCancelRecall")));
        // Both controls are checked as enabled first. Without this, the later checks would also
        // pass on controls that had been disabled all along.
        QVERIFY(box->isEnabled());
        QVERIFY(f.page()->findChild<QWidget*>(QStringLiteral("requestCancelRecall"))->isEnabled());
        f.checkout()->updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        const QString frozen = S::current().billFrozenAfterPayment();
        QTRY_VERIFY(!box->isEnabled());
        QCOMPARE(box->toolTip(), frozen);
        // The recall control is looked up again for each check and not held in a pointer, so the
        // test does not depend on whether the row is rebuilt when the state changes.
        QTRY_VERIFY(!f.page()->findChild<QWidget*>(QStringLiteral("requestCancelRecall"))->isEnabled());
        QCOMPARE(f.page()->findChild<QWidget*>(QStringLiteral("requestCancelRecall"))->toolTip(), frozen);
        QVERIFY(f.page()->findChild<QLabel*>(QStringLiteral("checkoutFrozenNote"))->isVisible());
        QCOMPARE(f.page()->findChild<QLabel*>(QStringLiteral("checkoutFrozenNote"))->text(), frozen);
        QCOMPARE(f.page()->findChild<QLabel*>(QStringLiteral("requestCancelFrozen"))->text(), frozen);
        f.shot(QStringLiteral("checkout_frozen_dish_controls"));
    }

    // Enter on the warning that a cancellation voids a coupon keeps the dishes and the coupon.
    void enterOnTheCouponWarningCancelsNothing() {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        reply["coupons"] = Json::parse(
            R"([{"id":"T10","name":"TET10","only":true,"discount":[{"id":"101","name":"Phở bò tái","type":1,"amount":10}]}])");
        f.fx.backend().routeJson("GET", kOrdersForTablePath, dumpJson(reply).toUtf8());
        f.open();
        f.openCheckout();
        f.settleDialogs();
        enterCancelMode();
        markFirstLine(2);
        // Forgets the requests made while opening, so that the empty lists at the end speak only
        // about what Enter caused.
        f.fx.backend().clearRequests();
        confirmReason();
        QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmActionDialog"));
        // A key click without a widget goes to the window that has the focus. If the dialog did
        // not have it yet, Enter would land on the page behind it and the test would prove nothing
        // about the dialog's default button.
        QTRY_COMPARE(QGuiApplication::focusWindow(), f.dialog()->windowHandle());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_VERIFY(f.dialogName() != QLatin1String("confirmActionDialog"));
        QVERIFY(f.fx.backend().requestsTo(QStringLiteral("/v1/confirm-orders")).isEmpty());
        QVERIFY(f.fx.backend().requestsTo(QStringLiteral("/v1/mock-api-block-coupon")).isEmpty());
        // Cancel mode stays on after the refusal, so the cashier can change the marks or try
        // again.
        QVERIFY(f.checkout()->state().isCancelDish);
    }

    // Enter on the reason dialog answers with its cancel button: nothing is cancelled, and a reason confirmed
    // afterwards sends the one cancellation.
    void enterOnTheReasonCancelsNothing() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        enterCancelMode();
        // One piece of a line of two. No coupon is set up in this test, so a confirmed reason goes
        // straight to the cancellation.
        markFirstLine(1);
        f.fx.backend().clearRequests();
        f.clickOnPage(QStringLiteral("checkoutConfirmCancel"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("paymentCancelDialog"));
        QTRY_COMPARE(QGuiApplication::focusWindow(), f.dialog()->windowHandle());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_VERIFY(f.dialogName() != QLatin1String("paymentCancelDialog"));
        QVERIFY(f.checkout()->state().isCancelDish);
        // The mark has survived the refused dialog, so the reason can be confirmed without marking
        // the dish again. The single request counted below belongs to this second round.
        confirmReason();
        QTRY_VERIFY(!f.checkout()->state().isCancelDish);
        QCOMPARE(f.fx.backend().requestsTo(kConfirmPath).size(), 1);
    }

    // Tapping the tab only opens the waiter code dialog. When the code is declined the selection
    // stays on 0 and the Endow tab is not built at all, so its content cannot be seen without the
    // code.
    void endowTabAsksTheWaiterCode() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        f.tapTab(QStringLiteral("checkoutEndowTab"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmCodeDialog"));
        f.click(QStringLiteral("confirmCodeCancel"));
        f.settleDialogs();
        QCOMPARE(f.checkout()->state().tabSelected, qint64(0));
        QVERIFY(!f.page()->findChild<TabCustomerPayment*>());
        QVERIFY(f.page()->findChild<TabOrderPayment*>());
    }

    void leaving_data() {
        QTest::addColumn<bool>("loading");
        QTest::newRow("while loading: asked first") << true;
        QTest::newRow("loaded: at once") << false;
    }
    // The back button depends on the page's state. While the order loads it asks first, and
    // declining keeps the page open with the question ready to be asked again. Once loaded, the
    // page closes without a question.
    void leaving() {
        QFETCH(bool, loading);
        // The reply is delayed by 60 seconds, far longer than the steps below take, so the page
        // stays in its loading state for the whole row.
        if (loading)
            f.fx.backend().route(
                "GET", kOrdersForTablePath,
                FakeReply{.body = fixture(QStringLiteral("restaurant/orders_for_table.json")), .delayMs = 60000});
        f.open();
        // The expected state is passed in, because a loading page would not reach the normal state
        // that the other tests wait for.
        f.openCheckout(loading ? CheckoutPageState::loading : CheckoutPageState::normal);
        if (!loading)
            f.settleDialogs();
        QTest::mouseClick(f.page()->topBar()->backButton(), Qt::LeftButton);
        if (!loading) {
            QTRY_VERIFY(!f.page());
            return;
        }
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                     QStringLiteral("Bạn muốn thoát khỏi thanh toán?"));
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(!f.dialog());
        QVERIFY(f.page());
        QTest::mouseClick(f.page()->topBar()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(f.dialog());
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(!f.page());
    }

    void payButtonStops_data() {
        QTest::addColumn<QString>("stop");
        QTest::newRow("pending cancel request") << QStringLiteral("pending");
        QTest::newRow("add the customer first") << QStringLiteral("customer");
        QTest::newRow("come back") << QStringLiteral("back");
        QTest::newRow("policies refused") << QStringLiteral("refused");
    }
    // Each row presses the pay button and stops at a different point: the notice about a cancel
    // request, the customer question, the bill confirmation or the policy refusal. The two checks
    // at the end hold for all four: no payment dialog was opened and no bill was posted.
    void payButtonStops() {
        QFETCH(QString, stop);
        if (stop == QLatin1String("pending")) {
            // This stop needs two things together, the restaurant's posStatus and an order line
            // group marked with status_cancel. The login is stored before the app opens so that
            // the page starts with it.
            LoginResponse login = sampleLogin(f.fx.backend());
            login.restaurant->posStatus = true;
            f.fx.storeLogin(login);
        }
        // The customer row keeps the plain sample order, since the question about the customer
        // appears only when the order has none. The other rows add a customer, which skips that
        // question.
        if (stop != QLatin1String("customer")) {
            Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
            if (stop == QLatin1String("pending"))
                reply["data"][0]["status_cancel"] = true;
            reply["customer"] = Json::parse(R"({"id":7,"name":"Hà","phoneNumber":"0901"})");
            f.fx.backend().routeJson("GET", kOrdersForTablePath, dumpJson(reply).toUtf8());
        }
        f.open();
        f.openCheckout();
        f.settleDialogs();
        // The policies are refused only after the page has loaded, just before the press that
        // applies them. The retry mark in the reply is what stops further tries, as policyRetries
        // shows.
        if (stop == QLatin1String("refused"))
            f.fx.backend().routeJson("POST", kPolicyPath, R"({"message":"Mã đã hết hạn","retry":true})", 422);
        f.clickOnPage(QStringLiteral("payButton"));
        if (stop == QLatin1String("pending")) {
            QTRY_COMPARE(f.dialogText(QStringLiteral("messageDialogMessage")), S::current().noticeRequestCancel());
        } else if (stop == QLatin1String("customer")) {
            QTRY_VERIFY(f.dialog());
            f.click(QStringLiteral("confirmActionButton"));
            // "Add customer information" goes to the Endow tab, which asks the waiter code.
            QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmCodeDialog"));
        } else {
            QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
            // Coming back uses the cancel button of the bill confirmation. The refused row has to
            // confirm, because the policies are applied only after that.
            f.click(stop == QLatin1String("back") ? QStringLiteral("confirmCancelButton")
                                                  : QStringLiteral("confirmActionButton"));
            if (stop == QLatin1String("refused")) {
                // The refusal is not retried: the attention dialog offers the Endow tab.
                QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")), QStringLiteral("Mã đã hết hạn"));
            } else {
                QTRY_VERIFY(!f.dialog());
            }
        }
        QCOMPARE(f.payments.size(), 0);
        QVERIFY(f.fx.backend().requestsTo(kBillPath).isEmpty());
    }

    // Each row gives the server's refusal, the number of message dialogs to answer and the total
    // number of policy requests. In the second row 4 requests are the first try and three more,
    // while only 2 message dialogs appear, so one of the retries runs without a dialog of its own.
    void policyRetries_data() {
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<int>("tryAgainDialogs");
        QTest::addColumn<int>("requests");
        QTest::newRow("marked refusal: no retry") << QByteArray(R"({"message":"Hết hạn","retry":true})") << 0 << 1;
        QTest::newRow("failure: three more tries") << QByteArray(R"({"message":"Hết hạn"})") << 2 << 4;
    }
    void policyRetries() {
        QFETCH(QByteArray, refusal);
        QFETCH(int, tryAgainDialogs);
        QFETCH(int, requests);
        f.open();
        f.openCheckout();
        f.settleDialogs();
        f.fx.backend().clearRequests();
        f.fx.backend().routeJson("POST", kPolicyPath, refusal, 422);
        // The call is started without waiting for its end. It stops at dialogs that this same
        // function has to click, so waiting for it here would block the test.
        startDetached(f.checkout()->applyCustomerPolicy());
        // With 0 dialogs the loop is skipped and the attention dialog is expected right away. With
        // 2, each message is answered so that the next try can run.
        for (int shown = 0; shown < tryAgainDialogs; ++shown) {
            QTRY_COMPARE(f.dialogName(), QStringLiteral("messageDialog"));
            QCOMPARE(f.dialogText(QStringLiteral("messageDialogMessage")), QStringLiteral("Hết hạn"));
            f.click(QStringLiteral("messageDialogButton"));
        }
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")), QStringLiteral("Hết hạn"));
        // The attention dialog comes after the last try, so the count is final here: 1 for the
        // marked refusal and 4 for the plain failure.
        QCOMPARE(f.fx.backend().requestsTo(kPolicyPath).size(), requests);
        f.shot(QStringLiteral("checkout_policy_refused"));
        // "Go to the Endow tab" asks the waiter code.
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmCodeDialog"));
    }

    // The outcome is the name of the dialog expected after the reason, except for "done" and
    // "coupon", which select their own branches in the test.
    void cancellation_data() {
        QTest::addColumn<qint64>("marked");
        QTest::addColumn<bool>("printerDown");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("nothing marked") << qint64(0) << false << QStringLiteral("messageDialog");
        QTest::newRow("cancelled") << qint64(1) << false << QStringLiteral("done");
        QTest::newRow("printer unreachable") << qint64(1) << true << QStringLiteral("printerConnectFailDialog");
        QTest::newRow("dish with a coupon used alone") << qint64(2) << false << QStringLiteral("coupon");
    }
    // Runs one cancellation from cancel mode to its end. The successful rows leave cancel mode and
    // read the order again, while the stopped rows stay in cancel mode with nothing sent.
    void cancellation() {
        QFETCH(qint64, marked);
        QFETCH(bool, printerDown);
        QFETCH(QString, outcome);
        if (outcome == QLatin1String("coupon")) {
            // A coupon used alone on the dish being cancelled whole; the menu (not loaded) no longer has the dish.
            Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
            reply["coupons"] = Json::parse(
                R"([{"id":"T10","name":"TET10","only":true,"discount":[{"id":"101","name":"Phở bò tái","type":1,"amount":10}]}])");
            f.fx.backend().routeJson("GET", kOrdersForTablePath, dumpJson(reply).toUtf8());
        }
        f.open();
        f.openCheckout();
        f.settleDialogs();
        enterCancelMode();
        if (marked > 0)
            markFirstLine(marked);
        // Both printers used by these dishes are made unreachable after the page has loaded. The
        // cancellation must then stop before its request goes out.
        if (printerDown)
            f.fx.unreachable = {QStringLiteral("192.168.1.50"), QStringLiteral("192.168.1.51")};
        // The opening has read the order already. Clearing the list makes a later read count as
        // the one that follows the cancellation.
        f.fx.backend().clearRequests();
        confirmReason();
        if (outcome == QLatin1String("coupon")) {
            // Warned first; once agreed, the coupon is released and the order read again.
            QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                         QStringLiteral("Nếu huỷ món, mã giảm giá sẽ bị huỷ theo.\nCần nhập lại mã giảm giá này để áp "
                                        "dụng cho món khác (nếu có)."));
            f.click(QStringLiteral("confirmActionButton"));
            QTRY_COMPARE(f.fx.backend().requestsTo(QStringLiteral("/v1/mock-api-block-coupon")).size(), 1);
            QTRY_VERIFY(!f.fx.backend().requestsTo(kOrdersForTablePath).isEmpty());
            QVERIFY(!f.checkout()->state().isCancelDish);
            return;
        }
        if (outcome == QLatin1String("done")) {
            // Cancelled: cancel mode ends and the order is read again.
            QTRY_VERIFY(!f.checkout()->state().isCancelDish);
            QTRY_VERIFY(!f.fx.backend().requestsTo(kOrdersForTablePath).isEmpty());
            QCOMPARE(f.fx.backend().requestsTo(QStringLiteral("/v1/confirm-orders")).size(), 1);
            return;
        }
        QTRY_COMPARE(f.dialogName(), outcome);
        if (marked == 0)
            QCOMPARE(f.dialogText(QStringLiteral("messageDialogMessage")), S::current().quantity_not_selected_yet());
        f.shot(QStringLiteral("checkout_cancel_") + outcome);
        // A stopped cancellation changes nothing: the mode stays on, no request is sent and the
        // marks remain. With 1 piece marked, quantityCancel is still -1, so the cashier can try
        // again without marking anew.
        QVERIFY(f.checkout()->state().isCancelDish);
        QVERIFY(f.fx.backend().requestsTo(QStringLiteral("/v1/confirm-orders")).isEmpty());
        if (marked > 0)
            QCOMPARE(f.checkout()->state().products.first().quantityCancel, -marked);
    }

    // "The dishes were cancelled" on a cancellation whose record does not read: nothing tells which lines went, so
    // the marked lines are not cancelled again; the waiter is told that nothing more was sent.
    void cancelledOnAnUnreadableRecordSendsNothingMore() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        // The pending record is found by the order's id as text, so the id is taken from the
        // loaded order and the record is written after the opening.
        const QString subject = QString::number(f.checkout()->state().order.id);
        // A lone opening brace is not valid JSON. The record is therefore present, which brings up
        // the question, but it cannot be read.
        writePendingRecords(
            {PendingWrite{settings::pendingChangeIn(pendingChangeScope(), QStringLiteral("dish cancellation"), subject),
                          QByteArrayLiteral("{")}});
        enterCancelMode();
        markFirstLine(1);
        f.fx.backend().clearRequests();
        confirmReason();

        QTRY_COMPARE(f.dialogName(), QStringLiteral("pendingChangeDialog"));
        // The answer says that the earlier cancellation went through. It needs the waiter code
        // too, like the opposite answer for a bill.
        f.click(QStringLiteral("pendingChangeArrived"));
        f.enterWaiterCode();
        QTRY_COMPARE(f.dialogName(), QStringLiteral("messageDialog"));
        QCOMPARE(f.dialogText(QStringLiteral("messageDialogMessage")), S::current().cancelled_unread());
        QVERIFY(f.fx.backend().requestsTo(kConfirmPath).isEmpty());
        // The unreadable record is dropped after the answer, and cancel mode ends below. Otherwise
        // the same question would stand in the way of the order's next cancellation.
        QVERIFY(!DishCancellation::hasPending(f.checkout()->state().order.id));
        QTRY_VERIFY(!f.checkout()->state().isCancelDish);
    }

    // The confirm button is disabled while a cancellation runs, so a click cannot start a second
    // one. The test calls the page's handler directly to get past the button and reach the refusal
    // behind it.
    void aRefusedSecondCancellationLeavesTheButtonToTheFirst() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        enterCancelMode();
        markFirstLine(1);
        // The 4 second delay keeps the first cancellation running while the second one is opened,
        // confirmed and refused.
        f.fx.backend().route(
            "POST", kConfirmPath,
            FakeReply{.body = R"({"status":200,"message":"Đã gửi bếp","times_order":2})", .delayMs = 4000});
        confirmReason();
        auto* confirm = f.page()->findChild<QWidget*>(QStringLiteral("checkoutConfirmCancel"));
        // The button is found once and its pointer kept, so the checks before and after the second
        // press look at the same widget.
        auto* button = confirm->findChild<QAbstractButton*>();
        QTRY_VERIFY(f.checkout()->isCancelling());
        QVERIFY(!button->isEnabled());
        // A second press while the first runs is refused and must not hand the button back.
        f.page()->onPressedPaymentCancel();
        QTRY_COMPARE(f.dialogName(), QStringLiteral("paymentCancelDialog"));
        f.click(QStringLiteral("paymentCancelConfirm"));
        QTRY_VERIFY(f.dialogName() != QStringLiteral("paymentCancelDialog"));
        // The end of the refused second call must not clear the state of the first. Both the
        // running flag and the disabled button still belong to the first call.
        QVERIFY(f.checkout()->isCancelling());
        QVERIFY(!button->isEnabled());
        // The default limit of the QTRY macros is 5 seconds, too close to the 4 second reply, so
        // this wait gets 15. The single request counted afterwards shows that the second press
        // sent nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!f.checkout()->isCancelling(), 15000);
        QCOMPARE(f.fx.backend().requestsTo(kConfirmPath).size(), 1);
    }

    // Opens the reason dialog twice. The first time the third reason is picked and the dialog
    // cancelled, the second time it is confirmed untouched. The choice from the first opening must
    // not carry over to the second.
    void reasonDialogStartsOnTheFirstReason() {
        f.open();
        f.openCheckout();
        f.settleDialogs();
        // The list is shared with the callbacks, so it stays valid for as long as a dialog holds
        // one, even if a failed check ends the test early.
        const auto reasons = std::make_shared<QStringList>();
        for (int opening = 0; opening < 2; ++opening) {
            showPaymentCancelDialog(f.page(), [reasons](QString reason) { *reasons << reason; });
            QTRY_COMPARE(f.dialogName(), QStringLiteral("paymentCancelDialog"));
            const auto lines = f.dialog()->findChildren<QAbstractButton*>(QStringLiteral("paymentCancelReason"));
            QCOMPARE(lines.size(), 4);
            QVERIFY(lines.first()->isChecked());
            if (opening == 0) {
                QTest::mouseClick(lines.at(2), Qt::LeftButton);
                f.shot(QStringLiteral("checkout_cancel_reason"));
                f.click(QStringLiteral("paymentCancelCancel"));
            } else {
                f.click(QStringLiteral("paymentCancelConfirm"));
            }
            f.settleDialogs();
        }
        // Exactly one reason is expected: cancelling the first dialog must not call back, and
        // confirming the second gives the preselected first reason.
        QTRY_COMPARE(*reasons, QStringList{QStringLiteral("Khách chọn nhầm")});
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the code that moc generates for it has to
// be included here, after the full class definition. Without that include the test would not link.
ZANTHOR_GUI_TEST(CheckoutPageTest)
#include "tst_checkout_page.moc"
