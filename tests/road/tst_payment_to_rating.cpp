/*
 * Drives the app's widgets with mouse clicks against a fake back end and compares what gets
 * posted. Each test prepares the back end's answers and m_prefix, then runs roadToBankTransfer,
 * completePayment and finishRating in that order, as each leaves the app on the screen where the
 * next begins. The QR test has a wait page in between, closed by a message published on a local
 * Redis server; the other stays in the payment dialog with a fixed QR. Screens and replies arrive
 * asynchronously, so the steps use the retrying QTRY checks before they go on.
 */
#include "support/redis_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "ui/pages/checkout/checkout_page_fixture.h"
#include "ui/pages/checkout/payment_qr_code/payment_road_backend.h"

#include "ui/kit/qr_code_view.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_dialog.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/pages/checkout/tab_customer_payment.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/pages/payment_gateway/payment_qr_dynamic_gateway_page.h"
#include "ui/pages/payment_gateway/payment_result_listener.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QToolButton>

using namespace zanthor::test;

// QTest::addColumn and QFETCH need the type known to Qt's meta-type system; the optional lets a
// data row say "no password" as distinct from an empty one.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// finishRating counts the requests to this path: one after a sent rating, none after a skipped
// one.
const QString kRatingRoute = QStringLiteral("/v1/customer-rating-store");

} // namespace

// The whole paying road on the app's own screens: from the menu's "Payment now" through the checkout page, a
// coupon, the payment dialog and (for a dynamic QR) the wait page, to the posted bill, the guest's rating and
// the order selection without the order.
class PaymentToRatingTest : public QObject {
    Q_OBJECT
    CheckoutPageFixture f;
    // Must be set by a test before its first step, because it starts the name of each screenshot
    // and of the kept bill file; two runs with the same prefix would write to the same names.
    QString m_prefix;

    // With the prefix "road_qr_vi", the step "1_checkout" is passed on as "road_qr_vi_1_checkout".
    void shot(const QString& step) const { f.shot(m_prefix + QLatin1Char('_') + step); }

    std::shared_ptr<PaymentQRCodeNotifier> payment() const { return f.app->container().read(paymentQrCodeProvider); }
    // Looked up anew on each call and null while another page is on top, so a QTRY check on it
    // follows the dialog as it opens and closes.
    PaymentQRCodeDialog* paymentDialog() const { return f.app->topAs<PaymentQRCodeDialog>(); }
    // Whether the whole of the widget shows inside its ancestors up to top.
    static bool shownWhole(QWidget* widget, QWidget* top) {
        // Everything is compared in top's coordinates, so top has to be an ancestor of the widget.
        const QRect area(widget->mapTo(top, QPoint()), widget->size());
        // Clipping to top and then to each parent between leaves the part that can be seen. A
        // widget 200 wide at x 300 in a top 400 wide keeps 100 of its 200, so the rectangles
        // differ and the result is false.
        QRect shown = area & top->rect();
        for (QWidget* parent = widget->parentWidget(); parent && parent != top; parent = parent->parentWidget())
            shown &= QRect(parent->mapTo(top, QPoint()), parent->size());
        return shown == area;
    }
    // Clicks the named button (or the button inside the named widget) under root.
    static void press(QWidget* root, const QString& name) {
        // A null root counts as "not found", so the step fails with the button's name instead of
        // crashing.
        QWidget* found = root ? root->findChild<QWidget*>(name) : nullptr;
        QVERIFY2(found, qPrintable(name));
        // The name may belong to a wrapper widget; then its first button descendant takes the
        // click, since a click on the wrapper would not press the button.
        auto* button = qobject_cast<QAbstractButton*>(found);
        if (!button)
            button = found->findChild<QAbstractButton*>();
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Clicks the named button of the payment dialog, which may not be on top.
    void clickInPayment(const QString& name) const { press(paymentDialog(), name); }

    // The menu of order 15 ("Bàn 1"), its checkout opened by "Payment now".
    void openCheckoutFromMenu(const QString& language) {
        f.realPaymentDialog = true;
        f.open(language, [](ProviderContainer& container) { return new MenuIdPage(container); });
        // The id 15 comes back at the end of the road: finishRating expects it as order_id in the
        // posted rating.
        OrderModel order;
        order.id = 15;
        order.name = QStringLiteral("Bàn 1");
        order.misc = QStringLiteral("{\"order_code\":\"HK-0015\"}");
        f.app->container().read(orderSelectionProvider)->changeOrderSelect(order);
        auto* menu = f.app->topAs<MenuIdPage>();
        QVERIFY(menu);
        // The click on "Payment now" waits until the menu has left its loading states.
        QTRY_COMPARE(f.app->container().read(menuIdProvider)->state().pageState, MenuIdPageState::normal);
        QTest::mouseClick(menu->findChild<QWidget*>(QStringLiteral("menuPaymentNow"))->findChild<QAbstractButton*>(),
                          Qt::LeftButton);
        QTRY_VERIFY(f.page());
        // The prices load after the page appears, so the page alone is not enough to go on.
        QTRY_COMPARE(f.checkout()->state().priceDataBillState, PageStateInitializeCommon::success);
        f.settleDialogs();
        shot(QStringLiteral("1_checkout"));
    }

    // The coupon typed on the Endow tab, which opens behind the waiter code.
    void applyCoupon() {
        f.tapTab(QStringLiteral("checkoutEndowTab"));
        f.enterWaiterCode();
        QTRY_VERIFY(f.page()->findChild<TabCustomerPayment*>());
        f.settleDialogs();
        f.clickOnPage(QStringLiteral("addCouponButton"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("confirmInputDialog"));
        // The text is put straight into the field without key events; the confirm click then hands
        // it over.
        qobject_cast<ConfirmInputDialog*>(f.dialog())->ctrlInput()->setText(QStringLiteral("GIAM10"));
        f.click(QStringLiteral("confirmInputAction"));
        QTRY_COMPARE(f.checkout()->state().coupons.size(), 1);
        f.settleDialogs();
        QTRY_VERIFY(f.page()->findChild<QWidget*>(QStringLiteral("couponInfo")));
        shot(QStringLiteral("2_coupon"));
    }

    // "Continue" without a customer, the bill confirmed: the payment dialog with the discounted bill.
    void continueToPaymentDialog() {
        f.tapTab(QStringLiteral("checkoutInvoiceTab"));
        // The coupon was entered on another tab, so the switch back to tab 0 has to be done before
        // the pay button is looked for.
        QTRY_COMPARE(f.checkout()->state().tabSelected, qint64(0));
        f.clickOnPage(QStringLiteral("payButton"));
        // Two questions come one after the other. Cancelling the first one declines to enter a
        // customer but does not stop the payment; confirming the second opens the payment dialog.
        QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionMessage")),
                     S::current().attention_confirm_info_customer());
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmRatingToPayment")));
        f.click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(paymentDialog());
        // The notifier loads the bill, the payment methods and the invoice under separate states.
        // All three are awaited because the total below is compared once, without a retry.
        QTRY_COMPARE(payment()->state().pageState, PageStateInitializeCommon::success);
        QTRY_COMPARE(payment()->state().paymentMethodState, PageStateInitializeCommon::success);
        QTRY_COMPARE(payment()->state().orderInvoiceState, PageStateInitializeCommon::success);
        QCOMPARE(payment()->state().dataBill.price.totalPriceFinal.toDouble(), 176100.0);
        QTRY_VERIFY(paymentDialog()->findChild<QWidget*>(QStringLiteral("pqcBillLines")));
        shot(QStringLiteral("3_payment"));
    }

    // The bank transfer chosen behind the waiter code, with the restaurant's only account.
    void chooseBankTransfer() {
        clickInPayment(QStringLiteral("selectPaymentMethodButton"));
        f.enterWaiterCode();
        QTRY_VERIFY(f.app->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        auto* list = f.app->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
        // The entry is found by its shown text, which depends on the app's language; findText
        // gives -1 when it is missing.
        const int transfer =
            list->findText(f.app->container().read(languageLocalProvider).languageCode == QLatin1String("vi")
                               ? QStringLiteral("Chuyển khoản")
                               : QStringLiteral("Bank transfer"));
        QVERIFY(transfer >= 0);
        list->setCurrentIndex(transfer);
        // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand to let the dialog react as to a real choice.
        Q_EMIT list->activated(transfer);
        // The chosen method leads to a bank without a further click; confirming before the bank is
        // set would go on without an account.
        QTRY_VERIFY(payment()->getBankSelect());
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("bankChosen")));
        shot(QStringLiteral("4_method"));
        f.click(QStringLiteral("confirmActionButton"));
    }

    // From the menu to the bank transfer chosen in the payment dialog; false once a step has failed.
    bool roadToBankTransfer(const QString& language) {
        // A failed QVERIFY or QCOMPARE returns from its own helper only, not from the caller. The
        // failure flag is therefore asked between the steps, so that a later step doesn't click on
        // a screen that never opened.
        openCheckoutFromMenu(language);
        if (!QTest::currentTestFailed())
            applyCoupon();
        if (!QTest::currentTestFailed())
            continueToPaymentDialog();
        if (!QTest::currentTestFailed())
            chooseBankTransfer();
        return !QTest::currentTestFailed();
    }

    // "Complete payment" with a portrait chosen in its confirmation; the bill posted is the golden one, and the
    // checkout page closes into the rating of the paid order.
    void completePayment(const QString& golden) {
        // The dialog may come back on top a moment after the previous step, and clickInPayment
        // itself does not wait.
        QTRY_VERIFY(paymentDialog());
        clickInPayment(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        auto* portraits = f.app->inDialog<QComboBox>(QStringLiteral("checkoutPortraitChoice"));
        QVERIFY(portraits);
        const int family = portraits->findText(QStringLiteral("Gia đình"));
        QVERIFY(family >= 0);
        portraits->setCurrentIndex(family);
        // Sent by hand for the same reason as in chooseBankTransfer: setting the index from code
        // does not count as a user's choice.
        Q_EMIT portraits->activated(family);
        QTRY_VERIFY(f.checkout()->getCustomerPortraitSelect());
        // The confirmation shows its fields whole within its card, once its wrapped lines are laid out.
        for (const char* name : {"checkoutChildrenStepper", "checkoutPortraitChoice", "checkoutNoteField"}) {
            // The widget is fetched again on each try, and its null check comes first because
            // shownWhole dereferences it.
            QTRY_VERIFY2(f.app->inDialog<QWidget>(QString::fromLatin1(name)) &&
                             shownWhole(f.app->inDialog<QWidget>(QString::fromLatin1(name)), f.dialog()),
                         name);
        }
        shot(QStringLiteral("6_confirm"));
        f.click(QStringLiteral("confirmActionButton"));
        // Waits for the bill to arrive before its body is read.
        QTRY_COMPARE(f.fx.backend().requestsTo(kBillPath).size(), 1);
        Json body = parseJson(f.fx.lastBody(kBillPath));
        // The restaurant member is left out of the comparison, so the golden files must not
        // contain it.
        body.erase("restaurant");
        // The body as sent is kept beside the screenshots, to compare with the golden file.
        QFile sent(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + m_prefix + QStringLiteral("_bill.txt"));
        // Written before the comparison, so the file is there to look at when the comparison
        // fails.
        QVERIFY(sent.open(QIODevice::WriteOnly) && sent.write(dumpJson(body).toUtf8()) > 0);
        sent.close();
        // The comparison is on text, so the golden file has to match dumpJson's formatting too;
        // trimming just forgives blank space at its ends, such as a final newline.
        QCOMPARE(dumpJson(body), QString::fromUtf8(fixture(QStringLiteral("golden/") + golden)).trimmed());

        QTRY_VERIFY(!f.page());
        QVERIFY(!paymentDialog());
        QTRY_COMPARE(f.app->top()->objectName(), QStringLiteral("paymentRatingDialog"));
        QTRY_VERIFY(f.app->top()->findChild<QWidget*>(QStringLiteral("ratingQuestion")));
        shot(QStringLiteral("7_rating"));
    }

    // The rating answered with full stars and sent, or skipped; then the menu is back without the order.
    void finishRating(bool submit) {
        // Taken once while the rating is on top, because the confirmation opened later covers it.
        QWidget* rating = f.app->top();
        if (submit) {
            for (QWidget* question : rating->findChildren<QWidget*>(QStringLiteral("ratingQuestion"))) {
                const auto stars = question->findChildren<QToolButton*>(QStringLiteral("ratingStar"));
                // A question may have no stars and is then left unanswered; otherwise the last
                // star is clicked, which stands for the full score.
                if (!stars.isEmpty())
                    QTest::mouseClick(stars.last(), Qt::LeftButton);
            }
            press(rating, QStringLiteral("ratingSubmit"));
            QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmActionButton")));
            f.click(QStringLiteral("confirmActionButton"));
            QTRY_COMPARE(f.fx.backend().requestsTo(kRatingRoute).size(), 1);
            const Json sent = parseJson(f.fx.lastBody(kRatingRoute));
            // The same id that openCheckoutFromMenu selected, so the rating belongs to the order
            // just paid.
            QCOMPARE(sent["order_id"].get<qint64>(), qint64(15));
            QVERIFY(!sent["customer_rating"].empty());
            // The thanks close the rating.
            QTRY_COMPARE(f.dialogText(QStringLiteral("confirmActionTitle")), S::current().thank_for_rating());
            shot(QStringLiteral("8_thanks"));
            f.click(QStringLiteral("confirmActionButton"));
        } else {
            // Skipping also asks for a confirmation, but ends without a request to the rating
            // route.
            press(rating, QStringLiteral("ratingSkip"));
            QTRY_VERIFY(f.app->inDialog<QWidget>(QStringLiteral("confirmActionButton")));
            shot(QStringLiteral("8_skip"));
            f.click(QStringLiteral("confirmActionButton"));
            QVERIFY(f.fx.backend().requestsTo(kRatingRoute).isEmpty());
        }
        QTRY_VERIFY(f.app->topAs<MenuIdPage>());
        // A paid order must not stay selected, or the menu would go on adding to it.
        QVERIFY(!f.app->container().read(orderSelectionProvider)->getOrderSelect());
        shot(QStringLiteral("9_menu"));
    }

private Q_SLOTS:
    void initTestCase() { f.initTestCase(); }
    // Qt Test calls init and cleanup around each data row, so the two rows of the QR test both
    // pass through them, with the same fixture object f.
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void dynamicQrPaidThroughThePaymentServer_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::optional<QByteArray>>("password");
        // The first row makes both the server and the login use a password, the second leaves it
        // out on both sides; the language changes along with it.
        QTest::newRow("vi, requirepass") << QStringLiteral("vi") << std::optional<QByteArray>("pay-secret");
        QTest::newRow("en, no password") << QStringLiteral("en") << std::optional<QByteArray>();
    }
    void dynamicQrPaidThroughThePaymentServer() {
        QFETCH(QString, language);
        QFETCH(std::optional<QByteArray>, password);
        RedisFixture redis;
        // The password is given before the start, so the server runs with it from its first
        // connection.
        redis.setPassword(password);
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        LoginResponse login = sampleLogin(f.fx.backend());
        // The app takes the Redis address from the stored login, so host, port and password are
        // filled in before storeLogin and before any page opens.
        RedisGatewayPayment& server = login.restaurant->redisGatewayPayment;
        server.host = redis.host();
        server.port = redis.port();
        server.password = password ? std::optional<QString>(QString::fromUtf8(*password)) : std::nullopt;
        login.restaurant->invoiceStatus = true;
        f.fx.storeLogin(login);
        servePaymentRoad(f.fx.backend(), kDynamicQrBanks);
        // The language in the prefix keeps the files of the two rows apart.
        m_prefix = QStringLiteral("road_qr_") + language;

        if (!roadToBankTransfer(language))
            return;

        PaymentQrDynamicGatewayPage* wait = nullptr;
        // The assignment inside the check keeps the page pointer found by the successful try.
        QTRY_VERIFY((wait = f.app->topAs<PaymentQrDynamicGatewayPage>()));
        QCOMPARE(wait->findChild<QrCodeView*>(QStringLiteral("paymentQrCode"))->data(),
                 QStringLiteral("00020101021238570010A000000727"));
        QTRY_VERIFY(wait->listener()->isConnected());
        // Redis does not store published messages for later subscribers, so the message may go out
        // only once the subscription is counted.
        QTRY_COMPARE(redis.subscriberCount(kChannel), 1);
        shot(QStringLiteral("5_qr"));
        // publish returns the number of receivers, here the one wait page. The amount equals the
        // discounted total of 176100 checked in continueToPaymentDialog.
        QCOMPARE(redis.publish(kChannel, R"({"data":{"data":{"payment_status":1,"amount":176100}}})"), 1);
        // The page closes paid and unsubscribes; the dialog asks to complete the payment.
        QTRY_VERIFY(f.app->topAs<MessageDialog>());
        // Searches the whole window, not just the top page, so a wait page left underneath would
        // be noticed.
        QVERIFY(!f.app->window()->findChild<PaymentQrDynamicGatewayPage*>());
        QTRY_COMPARE(redis.subscriberCount(kChannel), 0);
        // The published payment has reached the checkout state; in the test without a gateway this
        // flag stays false.
        QVERIFY(f.checkout()->state().statusPaymentGateway);
        shot(QStringLiteral("5_paid"));
        f.click(QStringLiteral("messageDialogButton"));
        QTRY_VERIFY(paymentDialog());
        QVERIFY(paymentDialog()->findChild<QWidget*>(QStringLiteral("pqcPaidLine"))->isVisible());

        completePayment(QStringLiteral("payment_road_qr.txt"));
        if (QTest::currentTestFailed())
            return;
        finishRating(true);
    }

    void bankTransferWithoutAGateway() {
        // The login is left without Redis settings here, and the banks served have a fixed QR.
        servePaymentRoad(f.fx.backend(), kFixedQrBanks);
        m_prefix = QStringLiteral("road_bank_vi");
        if (!roadToBankTransfer(QStringLiteral("vi")))
            return;
        QTRY_VERIFY(paymentDialog());
        QTRY_VERIFY(paymentDialog()->findChild<QWidget*>(QStringLiteral("infoBankQr")));
        // Choosing the transfer leads back to the payment dialog with the bank's QR, with no wait
        // page anywhere in the window.
        QVERIFY(!f.app->window()->findChild<PaymentQrDynamicGatewayPage*>());
        QVERIFY(!f.checkout()->state().statusPaymentGateway);
        shot(QStringLiteral("5_fixed_qr"));
        completePayment(QStringLiteral("payment_road_bank.txt"));
        if (QTest::currentTestFailed())
            return;
        // Takes the skipping branch, so that the two tests together cover both ends of the rating.
        finishRating(false);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
ZANTHOR_GUI_TEST(PaymentToRatingTest)
#include "tst_payment_to_rating.moc"
