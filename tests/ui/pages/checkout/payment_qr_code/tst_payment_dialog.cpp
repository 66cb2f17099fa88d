/*
 * Drives the payment dialog through a test window against a fake HTTP backend and checks what it
 * shows, what it posts and when it refuses to act. A test first opens the fixture with its
 * options, then sets up any special replies, and then, in most tests, opens the payment dialog.
 * From there it either clicks widgets by object name or changes the checkout and payment objects
 * directly, and reads the result from labels, from their state and from the requests the backend
 * recorded. The dialogs react asynchronously, so most steps wait with the QTRY macros before the
 * next click. The single fixture is shared by the tests and closed after each one.
 */
#include "payment_dialog_fixture.h"
#include "payment_road_backend.h"
#include "support/fault_proxy.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/kit/network_image.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/checkout/payment_qr_code/info_bank_qr_widget.h"
#include "ui/pages/checkout/payment_qr_code/pqc_tab_info_order.h"
#include "ui/pages/checkout/payment_qr_code/pqc_title_bar.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTableWidget>

using namespace zanthor::test;

namespace {

// A method that needs no bank: isBank keeps its default, so tests can reach the confirmation
// without choosing an account or asking for a QR code.
PaymentMethod cash() {
    PaymentMethod method;
    method.key = 1;
    method.name = QStringLiteral("Tiền mặt");
    return method;
}

} // namespace

// The payment dialog on screen: its title bar, its progress and messages, the bill tabs and the e-invoice block.
class PaymentDialogTest : public QObject {
    Q_OBJECT
private:
    // One instance serves the whole class, so counters, routes and dialogs belong to the current
    // test just as long as open() and close() frame it.
    PaymentDialogFixture m_fixture;

    // The bill's total as the dialog shows it.
    QString shownTotal() const {
        // Several labels share the name pqcTotalValue, and the amount to pay is the last of them:
        // for the sample bill the labels read 180.000, 0, 15.400 and 195.400, so this returns the
        // 195.400 one. A missing panel or an empty one gives an empty string, which lets a
        // QTRY_COMPARE keep polling while the panel is being rebuilt.
        QWidget* totals = m_fixture.find(QStringLiteral("pqcTotals"));
        const QList<QLabel*> values =
            totals ? totals->findChildren<QLabel*>(QStringLiteral("pqcTotalValue")) : QList<QLabel*>();
        return values.isEmpty() ? QString() : values.last()->text();
    }

    // Gives an empty string while no message dialog is open, so it can be polled until the
    // expected text turns up.
    QString messageText() const {
        auto* label = m_fixture.window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"));
        return label ? label->text() : QString();
    }
    // Waits for the code dialog before touching it, because inDialog() is dereferenced straight
    // away and the dialog opens some time after the click that asked for it.
    void enterWaiterCode(const QString& code) {
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmCodeDialog>());
        m_fixture.window->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlCode"))->setText(code);
        m_fixture.window->click(QStringLiteral("confirmCodeConfirm"));
    }

private Q_SLOTS:
    // Qt Test runs this after each test function and after each data row, also when a check has
    // failed, so dialogs left open by one case don't reach the next.
    void cleanup() { m_fixture.close(); }

    void showsTheBillWithItsTotalsAndLines() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        auto* table = m_fixture.find<QTableWidget>(QStringLiteral("pqcBillLines"));
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Phở bò tái"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("2"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("8%"));
        // Line amounts end in the currency sign ₫ while the totals below end in the letter đ. Both
        // have a no-break space (U+00A0) before the mark, so an ordinary space in the expected
        // text would fail.
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("130.000") + QChar(0x00A0) + QStringLiteral("₫"));
        QStringList totals;
        for (QLabel* value :
             m_fixture.find(QStringLiteral("pqcTotals"))->findChildren<QLabel*>(QStringLiteral("pqcTotalValue")))
            totals << value->text();
        const QString d = QChar(0x00A0) + QStringLiteral("đ");
        // The order of the labels matters as well as their text. The last figure follows from the
        // others: 180.000 with 0 taken off and 15.400 added gives 195.400.
        QCOMPARE(totals, (QStringList{"180.000" + d, "0" + d, "15.400" + d, "195.400" + d}));
        QVERIFY(m_fixture.find<QLabel>(QStringLiteral("pqcBillTitle"))->text().contains(QStringLiteral("HK-0015")));
        // The sample invoice has a company: the guest gets one.
        QVERIFY(m_fixture.checkout->state().flagInvoice);
        QVERIFY(m_fixture.find<QCheckBox>(QStringLiteral("invoiceCheck"))->isChecked());
        QVERIFY(m_fixture.find(QStringLiteral("invoiceSummary")));
        m_fixture.window->saveShot(QStringLiteral("payment_dialog_invoice"));
    }

    // The invoice box starts checked for the sample order, so one click turns it off. The method
    // set just before must go with it, and the dialog must return to its "not selected" view.
    void togglingTheInvoiceClearsTheMethod() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        // Set on the checkout directly, which skips the method dialog and any waiter code it would
        // ask for.
        m_fixture.checkout->changePaymentMethod(cash());
        m_fixture.clickTop(QStringLiteral("invoiceCheck"));
        QVERIFY(!m_fixture.checkout->state().flagInvoice);
        QVERIFY(!m_fixture.checkout->getPaymentMethodSelected());
        QTRY_VERIFY(m_fixture.find(QStringLiteral("paymentMethodNotSelected")));
    }

    // Walks through the two refusals in the order they come. A missing method is refused at once,
    // before any confirmation opens; a missing portrait is refused when the confirmation is
    // accepted.
    void completingNeedsAMethodAndAPortrait() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        QCOMPARE(messageText(), S::current().payment_method_not_select());
        m_fixture.window->click(QStringLiteral("messageDialogButton"));

        m_fixture.checkout->changePaymentMethod(cash());
        // The message has to be gone before the next click, since the complete button is looked
        // for in the dialog on top.
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        QCOMPARE(messageText(), S::current().customer_portrait_has_not_been_selected());
        m_fixture.window->click(QStringLiteral("messageDialogButton"));
        // The confirmation stays; with a portrait it goes on.
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        // Neither refusal may have reached the payment step; the count moves to 1 after a portrait
        // is chosen and the same confirmation is accepted again.
        QCOMPARE(m_fixture.paymentCalls, 0);
        m_fixture.checkout->onChangeCustomerPortraitSelect(CustomerPortrait{QStringLiteral("a"), QStringLiteral("A")});
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(m_fixture.paymentCalls, 1);
    }

    // One tap whose reply is lost: the order read back is no longer open, which a paid bill and an order handed
    // to another waiter look alike in, so the bill is not taken as paid: the dialog stays and says so, and the
    // next tap reads the order back again without posting.
    void aLostBillReplyIsNeverTakenAsPaid() {
        m_fixture.open({});
        FakeBackend& backend = m_fixture.backendFixture.backend();
        // Shared by the two route handlers below: the bill handler sets it and the order handler
        // reads it. Each handler holds its own reference, so the flag lives as long as the routes
        // do.
        auto posted = std::make_shared<bool>(false);
        backend.route("POST", kBillPath, [posted](const RecordedRequest&) {
            *posted = true;
            return FakeReply{.body = "1", .contentType = "text/plain"};
        });
        // Parsed once as the untouched order list; the handler copies it for each request, so
        // removing an entry doesn't add up over repeated reads.
        const Json listed = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        backend.route("GET", kOrdersPath, [posted, listed](const RecordedRequest& request) {
            Json reply = listed;
            // After the post the first order disappears from the list, as it would once it is no
            // longer open. Requests that carry printer_type still get the full list.
            if (*posted && !request.query.hasQueryItem(QStringLiteral("printer_type")))
                reply["data"]["user_using"].erase(0);
            return FakeReply::json(QByteArray::fromStdString(reply.dump()));
        });
        FaultProxy proxy(backend.port());
        // The proxy stands between the client and the backend, so the backend does receive the
        // bill and sets the flag while the client gets no answer. The fault covers every request
        // to this path, so a second post would be lost too and would show in the counts at the
        // end.
        proxy.inject(Fault::lostReply, FaultScope::everyRequest, kBillPath);
        // The address is switched before the dialog opens, so the bill goes through the proxy.
        m_fixture.backendFixture.loginContext.serverAddress = proxy.baseUrl();
        m_fixture.openPaymentDialog();
        m_fixture.checkout->changePaymentMethod(cash());
        m_fixture.checkout->onChangeCustomerPortraitSelect(CustomerPortrait{QStringLiteral("a"), QStringLiteral("A")});
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        // Held as an optional because that is what a payment reports: a failure, or nothing when
        // it succeeded. Whether a report has arrived at all is a separate question, answered by
        // paymentResult itself being set.
        const std::optional<OperationFailure> mayHaveBeenPaid =
            OperationFailure{.text = S::current().bill_may_have_been_posted()};
        for (int tap = 1; tap <= 2; ++tap) {
            // Cleared for each tap, otherwise the wait below would be met at once by the result of
            // the tap before.
            m_fixture.paymentResult.reset();
            // The first pass uses the confirmation opened above the loop. That one has closed by
            // the second pass, so it must be opened again from the payment dialog.
            if (tap > 1) {
                m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
                QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
            }
            m_fixture.window->click(QStringLiteral("confirmActionButton"));
            QTRY_VERIFY(m_fixture.paymentResult);
            QCOMPARE(*m_fixture.paymentResult, mayHaveBeenPaid);
            QVERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
            QVERIFY(!m_fixture.checkout->isPaid());
            // Counts payment attempts, not bill posts: it reaches 2 after the second tap, while
            // the backend below has still seen a single post.
            QCOMPARE(m_fixture.paymentCalls, tap);
        }
        // Two taps, one lost reply and one bill received: the second tap ended with the same
        // message without posting again.
        QCOMPARE(proxy.faulted().size(), 1);
        QCOMPARE(backend.requestsTo(kBillPath).size(), 1);
    }

    void closeAsksForTheWaiterCodeEveryTime_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("confirmed") << false;
    }
    void closeAsksForTheWaiterCodeEveryTime() {
        QFETCH(bool, cancel);
        // Even with skipWaiterCode set, closing must ask for the code; the option doesn't extend
        // to this step.
        m_fixture.open({.skipWaiterCode = true});
        m_fixture.openPaymentDialog();
        m_fixture.checkout->changePaymentMethod(cash());
        m_fixture.clickTop(QStringLiteral("pqcClose"));
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmCodeDialog>());
        if (cancel) {
            m_fixture.window->click(QStringLiteral("confirmCodeCancel"));
            QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
            // Cancelling leaves things as they were: no unlock request goes out and the chosen
            // method is kept.
            QCOMPARE(m_fixture.backendFixture.backend().requestsTo(kUnlockPath).size(), 0);
            QVERIFY(m_fixture.checkout->getPaymentMethodSelected());
            return;
        }
        enterWaiterCode(QStringLiteral("1234"));
        // Depth 1 means both the code dialog and the payment dialog have been popped and just the
        // page beneath is left.
        QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
        QCOMPARE(m_fixture.backendFixture.backend().requestsTo(kUnlockPath).size(), 1);
        // A confirmed close clears the method, so the next opening starts without the old choice.
        QVERIFY(!m_fixture.checkout->getPaymentMethodSelected());
    }

    void aFailedCloseIsShownAndTheDialogStays() {
        m_fixture.open({});
        m_fixture.backendFixture.backend().routeJson("POST", kUnlockPath, R"({"message":"Đơn đang bị khoá"})", 500);
        // The release got no answer that settles it; the slip read back is still open.
        m_fixture.backendFixture.backend().routeJson("GET", kLockPath, R"({"status":423})", 423);
        m_fixture.openPaymentDialog();
        m_fixture.checkout->changePaymentMethod(cash());
        m_fixture.clickTop(QStringLiteral("pqcClose"));
        enterWaiterCode(QStringLiteral("1234"));
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        // The server's own message is shown after the fixed heading, on a second line.
        QCOMPARE(messageText(), QStringLiteral("Đóng thanh toán thất bại!\nSự cố: Đơn đang bị khoá"));
        // The progress dialog must be gone when the failure is shown, or it would go on covering
        // the payment dialog.
        QVERIFY(!m_fixture.window->window()->findChild<QDialog*>(QStringLiteral("processingDialog")));
        m_fixture.window->click(QStringLiteral("messageDialogButton"));
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        // The failed close must not clear the choice, unlike the successful close in the test
        // above.
        QVERIFY(m_fixture.checkout->getPaymentMethodSelected());
    }

    void neitherTheBackKeyNorATapOutsideCloses() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        QTest::keyClick(m_fixture.window->top(), Qt::Key_Escape);
        m_fixture.window->tapOutside();
        // Lets queued events run, so a close that had been scheduled by the key or the tap would
        // take effect before the check.
        QCoreApplication::processEvents();
        QVERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
    }

    // The dialog shows, charges and posts the checkout's bill: a code added while it is open changes what it
    // shows and what the dynamic QR asks for, and a bill gone stale is not posted.
    void aCouponAddedWhileOpenIsShownChargedAndPosted_data() {
        // The language is a column because the totals and the refusal text are compared with
        // localized output, and each run saves its own screenshot.
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << QStringLiteral("vi");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void aCouponAddedWhileOpenIsShownChargedAndPosted() {
        QFETCH(QString, language);
        m_fixture.open({.language = language});
        m_fixture.openPaymentDialog();
        QCOMPARE(shownTotal(), formatBillTotal(Json(195400)));
        servePaymentRoad(m_fixture.backendFixture.backend(), kDynamicQrBanks);
        const auto added = settle(m_fixture.checkout->addCoupon(QStringLiteral("GIAM10")));
        // Two levels are checked: value says that an answer arrived, and error inside it says
        // whether the code was refused. The refusal text is printed if the check fails.
        QVERIFY(added.value);
        QVERIFY2(!added.value->error, qPrintable(added.value->error.value_or(QString())));
        QTRY_VERIFY(m_fixture.checkout->billIsCurrent());
        QCOMPARE(m_fixture.checkout->state().priceDataBill.totalPriceFinal.toDouble(), 176100.0);
        QTRY_COMPARE(shownTotal(), formatBillTotal(Json(176100)));
        // The dialog's own copy must equal the checkout's bill, not just show the same total.
        QCOMPARE(m_fixture.payment->state().dataBill, m_fixture.checkout->bill());
        m_fixture.shot(QStringLiteral("payment_dialog_after_coupon_") + language);

        PaymentMethod transfer;
        transfer.key = 2;
        transfer.isBank = true;
        m_fixture.checkout->changePaymentMethod(transfer);
        const auto qr = settle(m_fixture.payment->getQrDynamicPayment());
        QVERIFY(qr.value);
        // Checks both ends of the request: the total the payment object remembers and the one in
        // the posted body must be the new 176100, not the 195400 the dialog opened with.
        QCOMPARE(qr.value->requestedTotal, 176100.0);
        QCOMPARE(parseJson(m_fixture.backendFixture.lastBody(QStringLiteral("/v2/generate-qr-code")))["total_bill"]
                     .get<double>(),
                 176100.0);

        // A choice that changes the discounts makes the bill on screen stale: it is not posted.
        CustomerPolicyModel policy;
        policy.id = QStringLiteral("K1");
        policy.name = QStringLiteral("VIP");
        m_fixture.checkout->onToggleCustomerPolicy(policy);
        // A portrait is set so that the refusal below can come from the stale bill and not from
        // the missing portrait check.
        m_fixture.checkout->onChangeCustomerPortraitSelect(
            CustomerPortrait{QStringLiteral("family"), QStringLiteral("Gia đình")});
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        // messageText() is empty until the message opens, so this one wait covers both its
        // appearance and its text.
        QTRY_COMPARE(messageText(), S::current().billNotUpdatedForOffer());
        QCOMPARE(m_fixture.paymentCalls, 0);
        m_fixture.window->click(QStringLiteral("messageDialogButton"));
        // Nothing here asks for a recalculation; the bill is expected to become current again by
        // itself.
        QTRY_VERIFY(m_fixture.checkout->billIsCurrent());
    }

    // Two taps on the method button before the first has opened anything start one choice only.
    void aDoubleTapStartsOneMethodChoice() {
        // With the code not skipped, a method choice begins with the waiter code dialog, which
        // gives the test something to count.
        m_fixture.open({.skipWaiterCode = false});
        m_fixture.openPaymentDialog();
        // The button as it stands under whatever the first tap opened.
        const auto chooseButton = [] {
            for (QWidget* widget : QApplication::allWidgets()) {
                if (widget->objectName() == QLatin1String("selectPaymentMethodButton"))
                    return qobject_cast<QAbstractButton*>(widget);
            }
            // The cast is needed for the lambda's return type: both return statements must deduce
            // the same pointer type, which a bare nullptr would not.
            return static_cast<QAbstractButton*>(nullptr);
        };
        QVERIFY(chooseButton());
        // No events are processed between the two clicks, so the second arrives before anything
        // opened later could cover the button. click() also calls the button directly, without
        // going through mouse input that a modal dialog would block.
        chooseButton()->click();
        QVERIFY(chooseButton());
        chooseButton()->click();
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmCodeDialog>());
        int asked = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            // Counts visible dialogs only, so one that is closed but not yet destroyed is left
            // out.
            if (qobject_cast<ConfirmCodeDialog*>(widget) && widget->isVisible())
                ++asked;
        }
        QCOMPARE(asked, 1);
        // Once that choice has ended, the button starts the next one.
        m_fixture.window->click(QStringLiteral("confirmCodeCancel"));
        QTRY_VERIFY(!m_fixture.window->topAs<ConfirmCodeDialog>());
        // startMethodChoice() gives no value while a choice is running, so this waits for the
        // first to end. The returned value is dropped at the end of the expression, and the click
        // below must then be able to start a choice of its own.
        QTRY_VERIFY(m_fixture.payment->startMethodChoice().has_value());
        chooseButton()->click();
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmCodeDialog>());
    }

    void reloadClearsTheChoice() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        m_fixture.checkout->changePaymentMethod(cash());
        // Opening the dialog may already have asked for the bill, so the test compares with the
        // count before the click rather than with a fixed number.
        const auto before =
            m_fixture.backendFixture.backend().requestsTo(QStringLiteral("/v1/get-data-bill-order")).size();
        m_fixture.clickTop(QStringLiteral("pqcReload"));
        // Checked without waiting: the choice is cleared during the click itself, before the new
        // bill arrives.
        QVERIFY(!m_fixture.checkout->getPaymentMethodSelected());
        QTRY_COMPARE(m_fixture.backendFixture.backend().requestsTo(QStringLiteral("/v1/get-data-bill-order")).size(),
                     before + 1);
    }

    // The QR request is answered with status 407 in its JSON body. The dialog must show the
    // server's message and, once that is accepted, treat the order as paid through the gateway.
    void alreadyPaidMarksTheOrderPaid() {
        m_fixture.open({});
        m_fixture.backendFixture.backend().routeJson("POST", QStringLiteral("/v2/generate-qr-code"),
                                                     R"({"status":407,"message":"Đơn bàn đã được thanh toán"})");
        m_fixture.backendFixture.backend().routeJson("GET", QStringLiteral("/v1/get-invoice-information"),
                                                     R"({"status":200,"data":{}})");
        m_fixture.openPaymentDialog();
        m_fixture.clickTop(QStringLiteral("selectPaymentMethodButton"));
        QTRY_VERIFY(m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        auto* list = m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
        const int transfer = list->findText(QStringLiteral("Chuyển khoản"));
        // Emitted by hand because QComboBox sends activated() for a user's choice, not when the
        // index is set from code.
        Q_EMIT list->activated(transfer);
        // The bank is filled in after the method, so confirming before it is there would be too
        // early.
        QTRY_VERIFY(m_fixture.payment->getBankSelect());
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_fixture.window->inDialog<QLabel>(QStringLiteral("confirmActionTitle")));
        QCOMPARE(m_fixture.window->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text(),
                 QStringLiteral("Đơn bàn đã được thanh toán"));
        // The same object name as the button pressed above, but now it belongs to the notice that
        // carries the server's message.
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_fixture.checkout->state().statusPaymentGateway);
        // The server sent no amount, so the paid total is taken from the bill's final price.
        QCOMPARE(m_fixture.checkout->state().totalPaymentGateway,
                 std::optional<JsonNumber>(m_fixture.checkout->state().priceDataBill.totalPriceFinal));
        // The && keeps the wait from dereferencing null while the line has not been created yet.
        QTRY_VERIFY(m_fixture.find(QStringLiteral("pqcPaidLine")) &&
                    m_fixture.find(QStringLiteral("pqcPaidLine"))->isVisible());
        // A paid order can't be changed: the method button is gone, reload is hidden and the
        // invoice box is disabled.
        QVERIFY(!m_fixture.find(QStringLiteral("selectPaymentMethodButton")));
        QVERIFY(!m_fixture.find(QStringLiteral("pqcReload"))->isVisible());
        QVERIFY(!m_fixture.find<QCheckBox>(QStringLiteral("invoiceCheck"))->isEnabled());
    }

    // Enter on the method dialog answers with its cancel button: nothing is chosen and the payment server is not
    // asked for a link.
    void enterOnTheMethodDialogAsksNoLink_data() {
        // Each row pairs a method with the path that would be asked for its link, so the final
        // check looks at the request that fits the method.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("linkPath");
        QTest::newRow("bank with a dynamic QR code")
            << QStringLiteral("Chuyển khoản") << QStringLiteral("/v2/generate-qr-code");
        QTest::newRow("payment gateway") << QStringLiteral("Cổng thanh toán trực tuyến")
                                         << QStringLiteral("/v1/get-payment-gateway");
    }
    void enterOnTheMethodDialogAsksNoLink() {
        QFETCH(QString, method);
        QFETCH(QString, linkPath);
        m_fixture.open({});
        servePaymentRoad(m_fixture.backendFixture.backend(), kDynamicQrBanks);
        m_fixture.openPaymentDialog();
        m_fixture.clickTop(QStringLiteral("selectPaymentMethodButton"));
        QTRY_VERIFY(m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        auto* list = m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
        const int index = list->findText(method);
        // findText() returns -1 for a name that isn't listed; stopping here gives a clearer
        // failure than a timeout further down.
        QVERIFY(index >= 0);
        Q_EMIT list->activated(index);
        // While nothing is selected, the empty method stands in, so the wait compares an empty
        // name instead of reading an empty optional.
        QTRY_COMPARE(m_fixture.checkout->getPaymentMethodSelected().value_or(PaymentMethod{}).name, method);
        if (m_fixture.checkout->getPaymentMethodSelected()->isBank)
            QTRY_VERIFY(m_fixture.payment->getBankSelect());
        // The key below names no widget and so goes to the focused window, as real typing does.
        // Without this wait it could reach another window.
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_fixture.window->topDialog()->windowHandle());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_VERIFY(!m_fixture.window->inDialog<QWidget>(QStringLiteral("selectPaymentMethod")));
        // Waits until the choice has fully ended, so the checks below, which look for things that
        // must not have happened, aren't made too early.
        QTRY_VERIFY(m_fixture.payment->startMethodChoice().has_value());
        QVERIFY(!m_fixture.checkout->getPaymentMethodSelected());
        QVERIFY(!m_fixture.payment->getBankSelect());
        QVERIFY(m_fixture.backendFixture.backend().requestsTo(linkPath).isEmpty());
    }

    void theEndowTabLocksAgainWhenLeft() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        m_fixture.payment->changeTabInfoOrderSelect(1);
        QTRY_VERIFY(m_fixture.find<PQCInfoOrderEndow>(QStringLiteral("pqcInfoOrderEndow")));
        auto* endow = m_fixture.find<PQCInfoOrderEndow>(QStringLiteral("pqcInfoOrderEndow"));
        QVERIFY(!endow->isUnlocked());
        QTest::mouseClick(endow->findChild<QAbstractButton*>(QStringLiteral("pqcEndowLock")), Qt::LeftButton);
        QTRY_VERIFY(endow->isUnlocked());
        m_fixture.window->saveShot(QStringLiteral("payment_dialog_endow"));
        // A QPointer turns null when its widget is destroyed. That tells a rebuilt tab from the
        // old one being hidden and shown again, which the object name alone could not.
        const QPointer<PQCInfoOrderEndow> unlocked(endow);
        m_fixture.payment->changeTabInfoOrderSelect(0);
        m_fixture.payment->changeTabInfoOrderSelect(1);
        // Until the old tab is gone, a search by name could still find it, unlocked.
        QTRY_VERIFY(!unlocked);
        QTRY_VERIFY(m_fixture.find<PQCInfoOrderEndow>(QStringLiteral("pqcInfoOrderEndow")));
        QVERIFY(!m_fixture.find<PQCInfoOrderEndow>(QStringLiteral("pqcInfoOrderEndow"))->isUnlocked());
    }

    void theConfirmationShowsTheNoteTheBillCarries() {
        m_fixture.open({});
        // The note is set before the widget is built, since the test checks what the field holds
        // straight after construction.
        m_fixture.checkout->changeNote(QStringLiteral("Khách quen"));
        ContentConfirmPaymentWidget content(m_fixture.window->container());
        QCOMPARE(content.findChild<TextFieldSimpleWidget*>(QStringLiteral("checkoutNoteField"))->text(),
                 QStringLiteral("Khách quen"));
    }

    void theFixedBankQrIsFetchedEachTime() {
        m_fixture.open({});
        const QString path = QStringLiteral("/bank-qr.png");
        // Serves a plain 16 by 16 picture of one colour. PNG is lossless, so the pixel read back
        // can be compared exactly.
        const auto serve = [&](QColor color) {
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(color);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            m_fixture.backendFixture.backend().route("GET", path, FakeReply{.body = bytes, .contentType = "image/png"});
        };
        const QString address = m_fixture.backendFixture.backend().baseUrl() + path;
        // The colour of a new view of the account's QR picture, once loaded.
        const auto shownColor = [&]() -> QColor {
            auto* qr = new ImageQRWidget(address, m_fixture.window->window());
            qr->show();
            if (!QTest::qWaitFor([qr] { return qr->findChild<FittedImage*>() != nullptr; })) {
                delete qr;
                return QColor();
            }
            auto* image = qr->findChild<FittedImage*>();
            const QColor color = image ? image->image().pixelColor(0, 0) : QColor();
            delete qr;
            return color;
        };
        serve(Qt::red);
        QCOMPARE(shownColor(), QColor(Qt::red));
        // The account's picture is replaced: the next view shows the new one.
        serve(Qt::blue);
        QCOMPARE(shownColor(), QColor(Qt::blue));
        // Two views, two requests: the second was not answered from a cache, though the address
        // was the same.
        QCOMPARE(m_fixture.backendFixture.backend().requestsTo(path).size(), 2);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the .moc include has to follow it here.
ZANTHOR_GUI_TEST(PaymentDialogTest)
#include "tst_payment_dialog.moc"
