/*
 * Plays the payment dialog against a fake back end around the moment the guest's payment is
 * reported, and checks what is sent, what is kept and what the cashier can still do. A test opens
 * m_fixture, sets routes or faults, opens the dialog and feeds amounts in through the checkout
 * notifier, as report() does. Results are read from the dialogs and from the requests that the
 * back end recorded. Lost replies come from a proxy in between, so a request can count at the back
 * end while the app gets no answer. A route or fault must be set before the request it is meant
 * for, and a later route replaces an earlier one.
 */
#include "payment_dialog_fixture.h"
#include "payment_road_backend.h"
#include "support/fault_proxy.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/kept_payment.h"
#include "core/changes/pending_record.h"
#include "core/changes/unsettled_bill.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/checkout/checkout_paid.h"
#include "ui/pages/checkout/payment_qr_code/pqc_tab_info_order.h"
#include "ui/pages/checkout/payment_qr_code/pqc_title_bar.h"
#include "ui/pages/checkout/tab_customer_payment.h"
#include "ui/pages/payment_gateway/payment_result_message.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QComboBox>
#include <QGuiApplication>

using namespace zanthor::test;

namespace {

// Requests to this path are counted at the back end, so one whose reply was lost counts as sent.
const QString kDynamicQrPath = QStringLiteral("/v2/generate-qr-code");

// Sets just the key and the name; the key is what the kept payment is compared by later.
PaymentMethod paidInCash() {
    PaymentMethod method;
    method.key = 1;
    method.name = QStringLiteral("Tiền mặt");
    return method;
}

// The sample order's printer listing with these bill printers.
Json listedWithPrinters(const char* printers) {
    // Replaces the printers alone, so the order in the listing stays that of the sample. "[]"
    // gives an order without a bill printer.
    Json listed = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
    listed["data"]["ip_order"] = Json::parse(printers);
    return listed;
}

} // namespace

// The payment dialog once the payment server has reported the guest's payment: the bill stays as it was charged,
// every state has a control that moves on, the payment stays with the order until its bill is posted, and
// questions that send money or release codes open on their safe button.
class PaymentAfterReportTest : public QObject {
    Q_OBJECT
private:
    PaymentDialogFixture m_fixture;
    // Null in the tests that lose no reply. It must outlive the dialog, whose requests go through
    // it.
    std::unique_ptr<FaultProxy> m_proxy;

    FakeBackend& backend() { return m_fixture.backendFixture.backend(); }
    // Gives an empty text when no message dialog is open.
    QString messageText() const {
        auto* label = m_fixture.window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"));
        return label ? label->text() : QString();
    }
    // Waits for the code dialog first, since it opens some time after the click that asks for it.
    void enterWaiterCode(const QString& code) {
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmCodeDialog>());
        m_fixture.window->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlCode"))->setText(code);
        m_fixture.window->click(QStringLiteral("confirmCodeConfirm"));
    }
    // Requests to the back end go through a proxy that loses the replies of the changes under the path.
    void loseRepliesTo(const QString& path) {
        // The proxy forwards to the fake back end, so requestsTo() still sees the requests whose
        // replies are lost.
        m_proxy = std::make_unique<FaultProxy>(backend().port());
        m_proxy->inject(Fault::lostReply, FaultScope::everyRequest, path);
        // Sends the app to the proxy instead of the back end. The tests do this after open() and
        // before the payment dialog is opened.
        m_fixture.backendFixture.loginContext.serverAddress = m_proxy->baseUrl();
    }
    // The payment server reports the guest's payment of the bill by cash.
    void report() {
        // The method is chosen before the amount arrives, as the kept payment carries both. 195400
        // is the total of the sample bill, so this report by itself leaves no difference.
        m_fixture.checkout->changePaymentMethod(paidInCash());
        m_fixture.checkout->updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        m_fixture.checkout->onChangeCustomerPortraitSelect(
            CustomerPortrait{QStringLiteral("family"), QStringLiteral("Gia đình")});
        // The paid line shows that the dialog has taken the report in; a click before that could
        // meet the state from before the payment.
        QTRY_VERIFY(m_fixture.find(QStringLiteral("pqcPaidLine")) &&
                    m_fixture.find(QStringLiteral("pqcPaidLine"))->isVisible());
    }
    // Waits until the top dialog has the keyboard, then presses Enter.
    void pressEnterOnTopDialog() {
        QTRY_VERIFY(m_fixture.window->topDialog());
        // Enter goes to the window that has the keyboard, so without this wait it could land in
        // the window below the dialog.
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_fixture.window->topDialog()->windowHandle());
        // With a null widget Qt Test picks the receiver itself, so the button that the dialog has
        // made its default answers. The cast is needed to choose between the widget and the window
        // overload.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    }
    // A control that does not exist counts as not enabled, so a missing button fails the check
    // instead of crashing it.
    bool enabledOnScreen(const QString& name) const {
        QWidget* widget = m_fixture.find(name);
        return widget && widget->isVisible() && widget->isEnabled();
    }

private Q_SLOTS:
    // The dialog is closed before the proxy is destroyed, so no request is left that still needs
    // it.
    void cleanup() {
        m_fixture.close();
        m_proxy.reset();
    }

    // posted tells whether the bill counts as paid in the end. The look-up and printer faults come
    // after a post that succeeded; the other three leave the post without a success.
    void everyStateAfterAReportedPaymentHasAWayForward_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("posted");
        QTest::newRow("bill reply lost") << QStringLiteral("bill reply lost") << false;
        QTest::newRow("look-up fails") << QStringLiteral("look-up fails") << true;
        QTest::newRow("look-up empty") << QStringLiteral("look-up empty") << true;
        QTest::newRow("post refused") << QStringLiteral("post refused") << false;
        QTest::newRow("post unknown") << QStringLiteral("post unknown") << false;
        QTest::newRow("printer silent") << QStringLiteral("printer silent") << true;
    }
    void everyStateAfterAReportedPaymentHasAWayForward() {
        QFETCH(QString, fault);
        QFETCH(bool, posted);
        m_fixture.open({});
        if (fault == QLatin1String("bill reply lost")) {
            loseRepliesTo(kBillPath);
        } else if (fault == QLatin1String("look-up fails") || fault == QLatin1String("look-up empty")) {
            // Both look-up rows use a listing without printers; they differ in the status, 500
            // against 200.
            const Json listed = listedWithPrinters("[]");
            const int status = fault == QLatin1String("look-up fails") ? 500 : 200;
            // One path serves two uses. A plain listing is answered normally, so the dialog can
            // work, and just a request with "printer_type" gets the faulty answer.
            backend().route("GET", kOrdersPath, [listed, status](const RecordedRequest& request) {
                const QByteArray body = QByteArray::fromStdString(listed.dump());
                if (!request.query.hasQueryItem(QStringLiteral("printer_type")))
                    return FakeReply::json(body);
                return FakeReply{.status = status, .body = body};
            });
        } else if (fault == QLatin1String("post refused")) {
            // A 400 with a message is a refusal, while the 500 of the next case leaves open
            // whether the bill was posted.
            backend().routeJson("POST", kBillPath, R"({"message":"Bàn đang khoá"})", 400);
        } else if (fault == QLatin1String("post unknown")) {
            backend().routeJson("POST", kBillPath, "{}", 500);
        } else if (fault == QLatin1String("printer silent")) {
            // The listing names a bill printer and the same address is marked as unreachable, so
            // the post succeeds and the printing does not.
            backend().routeJson(
                "GET", kOrdersPath,
                dumpJson(listedWithPrinters(R"([{"ip":"10.0.0.1","port":9100,"type":1,"name":"Thu ngân"}])")).toUtf8());
            m_fixture.backendFixture.unreachable = {QStringLiteral("10.0.0.1")};
        }
        m_fixture.openPaymentDialog();
        report();
        // Completing asks for a confirmation first; the bill is posted from the button of that
        // form.
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        // A post without an answer is read back over the engine's window before it is told.
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture.paymentResult, 60000);

        // paymentResult has two levels: the outer optional is filled once the payment has ended,
        // and the inner one holds the failure, so an empty inner value is success.
        if (posted) {
            // The way forward was the post itself, with a notice to print the bill again.
            QCOMPARE(*m_fixture.paymentResult, std::optional<OperationFailure>());
            QVERIFY(m_fixture.checkout->isPaid());
            // Exactly one post: a failed look-up or a silent printer must not send the bill a
            // second time.
            QCOMPARE(backend().requestsTo(kBillPath).size(), 1);
            QCOMPARE(dumpJson(parseJson(m_fixture.backendFixture.lastBody(kBillPath))["total_payment_completed"]),
                     QStringLiteral("195400"));
            QVERIFY(afterPaymentNotice(*m_fixture.checkout));
            // The kept payment has served its purpose once the bill is posted, so it is removed.
            QVERIFY(!kept_payment::find(15));
            return;
        }
        // A filled inner value is a failure. The payment was taken all the same, so the checks
        // below ask for the kept payment and for two controls that move on.
        QVERIFY(m_fixture.paymentResult->has_value());
        QVERIFY(!m_fixture.checkout->isPaid());
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        QVERIFY(enabledOnScreen(QStringLiteral("pqcClose")));
        QVERIFY(enabledOnScreen(QStringLiteral("pqcCompletePayment")));
        const std::optional<ReportedPaymentModel> kept = kept_payment::find(15);
        QVERIFY(kept);
        QCOMPARE(kept->amount, std::optional(JsonNumber(qint64(195400))));
        QCOMPARE(kept->method->key, paidInCash().key);
        // replace() changes the string in place, so it works on a copy of the name. "post unknown"
        // gives payment_after_report_post_unknown.
        m_fixture.shot(QStringLiteral("payment_after_report_") + QString(fault).replace(QLatin1Char(' '), '_'));

        // Close, behind the waiter code, leaves with the payment kept and says what to do next.
        m_fixture.clickTop(QStringLiteral("pqcClose"));
        enterWaiterCode(QStringLiteral("1234"));
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        // Asks for visibility, not existence, because a closed dialog may still be a child of the
        // window for a while.
        const auto dialogShown = [this] {
            const QList<PaymentQRCodeDialog*> dialogs =
                m_fixture.window->window()->findChildren<PaymentQRCodeDialog*>();
            return std::any_of(dialogs.begin(), dialogs.end(), [](QWidget* dialog) { return dialog->isVisible(); });
        };
        QTRY_VERIFY(!dialogShown());
        // The expected text is built with an empty argument, so just its first 20 characters are
        // compared; the amount is checked by itself in the next step.
        QVERIFY(messageText().startsWith(S::current().reportedPaymentKept(QString()).left(20)));
        QVERIFY2(messageText().contains(formatBillTotal(Json(195400))), qPrintable(messageText()));
        // Leaving the dialog must not open the bill for changes again, since the guest has already
        // paid this total.
        QVERIFY(m_fixture.checkout->billFrozen());
        // The kept payment is the same as before the close, so the next visit can complete it.
        QCOMPARE(kept_payment::find(15), kept);
    }

    // A reported payment locks every input of the bill, in the Endow tab too, and the guests of the confirmation.
    void aReportedPaymentLocksTheBill() {
        m_fixture.open({.language = QStringLiteral("en")});
        m_fixture.openPaymentDialog();
        // Tab 1 shows the Endow view, which the next step waits for.
        m_fixture.payment->changeTabInfoOrderSelect(1);
        QTRY_VERIFY(m_fixture.find<PQCInfoOrderEndow>(QStringLiteral("pqcInfoOrderEndow")));
        auto* endow = m_fixture.find<PQCInfoOrderEndow>(QStringLiteral("pqcInfoOrderEndow"));
        // The view is unlocked first, so that the report has something to lock; otherwise the
        // later check would pass without it.
        QTest::mouseClick(endow->findChild<QAbstractButton*>(QStringLiteral("pqcEndowLock")), Qt::LeftButton);
        QTRY_VERIFY(endow->isUnlocked());
        report();
        QTRY_VERIFY(!endow->isUnlocked());
        // The lock button is disabled as well, so the cashier cannot unlock the inputs again after
        // the payment.
        QVERIFY(!endow->findChild<QAbstractButton*>(QStringLiteral("pqcEndowLock"))->isEnabled());
        QTRY_VERIFY(!endow->findChild<QWidget*>(QStringLiteral("checkoutGuestsStepper"))->isEnabled());
        QCOMPARE(m_fixture.find<QLabel>(QStringLiteral("pqcPaidLine"))->text(), S::current().order_paid_by_guest());
        // Pins the English wording, which is why this test opens the fixture in English.
        QCOMPARE(S::current().order_paid_by_guest(),
                 QStringLiteral("The guest has paid the order, please complete the payment!"));

        // The coupon route would accept the code, so the error and the missing request together
        // show that the checkout refuses before it asks the back end.
        servePaymentRoad(backend(), kDynamicQrBanks);
        const auto added = settle(m_fixture.checkout->addCoupon(QStringLiteral("GIAM10")));
        QCOMPARE(added.value->error, std::optional(S::current().billFrozenAfterPayment()));
        QVERIFY(backend().requestsTo(QStringLiteral("/v1/mock-api-coupon")).isEmpty());

        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        QVERIFY(!m_fixture.window->inDialog<QWidget>(QStringLiteral("checkoutAdultsStepper"))->isEnabled());
        QVERIFY(!m_fixture.window->inDialog<QWidget>(QStringLiteral("checkoutChildrenStepper"))->isEnabled());
        // Leaves the form with its cancel button, so nothing is posted.
        m_fixture.window->click(QStringLiteral("confirmCancelButton"));
    }

    // Enter on a question whose yes posts the bill or releases codes answers with the safe button.
    void enterNeverSendsMoney_data() {
        QTest::addColumn<QString>("question");
        QTest::newRow("complete payment") << QStringLiteral("complete payment");
        QTest::newRow("release codes for the method") << QStringLiteral("release codes for the method");
    }
    void enterNeverSendsMoney() {
        QFETCH(QString, question);
        m_fixture.open({});
        // There is no report in this case; the method and the guest type are set directly, and
        // Enter then meets the completion form.
        if (question == QLatin1String("complete payment")) {
            m_fixture.openPaymentDialog();
            m_fixture.checkout->changePaymentMethod(paidInCash());
            m_fixture.checkout->onChangeCustomerPortraitSelect(
                CustomerPortrait{QStringLiteral("family"), QStringLiteral("Gia đình")});
            m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
            QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
            pressEnterOnTopDialog();
            QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
            // The payment was not started at all, which is more than a post that failed.
            QCOMPARE(m_fixture.paymentCalls, 0);
            QVERIFY(backend().requestsTo(kBillPath).isEmpty());
            return;
        }
        servePaymentRoad(backend(), kDynamicQrBanks);
        // Replaces the coupon route set just before with one whose code may not be paid with the
        // method of key 2, which brings up the conflict question.
        backend().routeJson("POST", QStringLiteral("/v1/mock-api-coupon"),
                            R"({"data":{"status":1,"data":[{"id":"C10","name":"GIAM10","is_type":1,"discount":[],)"
                            R"("payment_not_allowed":[{"key":2,"name":"Chuyển khoản"}]}]}})");
        // The release would succeed if it were asked for, so the empty request list at the end
        // shows that Enter did not ask.
        backend().routeJson("POST", QStringLiteral("/v1/mock-api-block-coupon"), R"({"status":200})");
        const auto added = settle(m_fixture.checkout->addCoupon(QStringLiteral("GIAM10")));
        QVERIFY(added.value && !added.value->error);
        m_fixture.openPaymentDialog();
        m_fixture.clickTop(QStringLiteral("selectPaymentMethodButton"));
        QTRY_VERIFY(m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        auto* list = m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
        const int transfer = list->findText(QStringLiteral("Chuyển khoản"));
        // QComboBox sends activated when a user chooses an entry but not when the index is set by
        // code, so the test sends the signal itself.
        Q_EMIT list->activated(transfer);
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("paymentMethodConflict")));
        pressEnterOnTopDialog();
        QTRY_VERIFY(!m_fixture.window->inDialog<QWidget>(QStringLiteral("paymentMethodConflict")));
        // The safe answer keeps the code on the bill, with no release sent.
        QCOMPARE(m_fixture.checkout->state().coupons.size(), 1);
        QVERIFY(backend().requestsTo(QStringLiteral("/v1/mock-api-block-coupon")).isEmpty());
    }

    // The codes that a chosen method may not pay are all released, and the policies applied again, even when the
    // method view goes while the first release runs.
    void theCodesOfAMethodChangeAreReleasedWhenTheViewGoes() {
        m_fixture.open({});
        servePaymentRoad(backend(), kDynamicQrBanks);
        backend().routeJson(
            "POST", QStringLiteral("/v1/mock-api-coupon"),
            R"({"data":{"status":1,"data":[)"
            R"({"id":"C10","name":"GIAM10","is_type":1,"discount":[],"payment_not_allowed":[{"key":2}]},)"
            R"({"id":"C20","name":"GIAM20","is_type":1,"discount":[],"payment_not_allowed":[{"key":2}]})"
            R"(]}})");
        const QString release = QStringLiteral("/v1/mock-api-block-coupon");
        // A held reply waits for releaseHeldReplies(), which gives the test the time to destroy
        // the view while the release runs.
        backend().route("POST", release, FakeReply{.body = R"({"status":200})", .held = true});
        const auto added = settle(m_fixture.checkout->addCoupon(QStringLiteral("GIAM10")));
        QVERIFY(added.value && !added.value->error);
        // One call brings in two codes, because the answer lists both; both forbid the method of
        // key 2.
        QCOMPARE(m_fixture.checkout->state().coupons.size(), 2);
        m_fixture.openPaymentDialog();
        m_fixture.clickTop(QStringLiteral("selectPaymentMethodButton"));
        QTRY_VERIFY(m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        auto* list = m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
        Q_EMIT list->activated(list->findText(QStringLiteral("Chuyển khoản")));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("paymentMethodConflict")));
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(backend().requestsTo(release).size(), 1);
        // Counted while the first release is still held, so the later comparison sees just the
        // policy runs that follow the releases.
        const qsizetype applied = backend().requestsTo(kPolicyPath).size();
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("selectPaymentMethod")));
        // Deletes at once instead of with deleteLater(), so the view is surely gone when the reply
        // arrives.
        delete m_fixture.window->inDialog<QWidget>(QStringLiteral("selectPaymentMethod"));
        backend().releaseHeldReplies();
        // The second release starts after the first has its reply. It is held too, so the replies
        // must be let go a second time.
        QTRY_COMPARE(backend().requestsTo(release).size(), 2);
        backend().releaseHeldReplies();
        QTRY_VERIFY(m_fixture.checkout->state().coupons.isEmpty());
        // The policies are applied once after both releases, not once per code.
        QTRY_COMPARE(backend().requestsTo(kPolicyPath).size(), applied + 1);
    }

    // The guest paid 195.400 đ; a code added on another device after the report makes the bill 176.100 đ: the
    // completion form names both amounts, and that bill is posted once with the amount taken.
    void aBillThatFellAfterTheReportIsPostedWithTheAmountTaken() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        servePaymentRoad(backend(), kDynamicQrBanks);
        // The report comes first with 195400, and the lower total is served after it, as a change
        // from another device would arrive.
        report();
        QByteArray bill = fixture(QStringLiteral("restaurant/data_bill.json"));
        // The text must match the sample file exactly, the space after the colon included. If
        // nothing were replaced, the wait for 176100 below would time out.
        bill.replace("\"total_price_final\": 195400", "\"total_price_final\": 176100");
        backend().routeJson("GET", kDataBillPath, bill);
        // Loads the bill again, which a frozen bill still allows: the freeze stops changes made
        // here, not reading.
        QVERIFY(settle(m_fixture.checkout->loadPriceDataBill()).done);
        QTRY_COMPARE(m_fixture.payment->state().dataBill.price.totalPriceFinal.toDouble(), 176100.0);
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        auto* named = m_fixture.window->inDialog<QLabel>(QStringLiteral("pqcPaidAmountDiffers"));
        QVERIFY(named);
        // The amount taken comes first and the bill second: 195400 against 176100, a difference of
        // 19300 in the guest's favour.
        const QString owed =
            S::current().paymentAmountDiffers(formatReportedAmount(195400.0), formatReportedAmount(176100.0));
        QCOMPARE(named->text(), owed);
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_fixture.paymentResult);
        QCOMPARE(*m_fixture.paymentResult, std::optional<OperationFailure>());
        QCOMPARE(backend().requestsTo(kBillPath).size(), 1);
        // The post carries the amount that was taken, not the new total of the bill.
        QCOMPARE(dumpJson(parseJson(m_fixture.backendFixture.lastBody(kBillPath))["total_payment_completed"]),
                 QStringLiteral("195400"));
        QVERIFY(m_fixture.checkout->isPaid());
        // Once posted, what the guest is owed is named again.
        QCOMPARE(afterPaymentNotice(*m_fixture.checkout), std::optional(owed));
    }

    // An amount taken that is not the bill's total is named on the completion form, above the bill or short.
    void anAmountThatIsNotTheBillIsNamedBeforeThePost_data() {
        // Against the sample bill of 195400 the rows lie at 0, 14600 above and 5400 below.
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("named");
        QTest::newRow("the bill") << qint64(195400) << false;
        QTest::newRow("above the bill") << qint64(210000) << true;
        QTest::newRow("short and confirmed") << qint64(190000) << true;
    }
    void anAmountThatIsNotTheBillIsNamedBeforeThePost() {
        QFETCH(qint64, amount);
        QFETCH(bool, named);
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        m_fixture.checkout->changePaymentMethod(paidInCash());
        m_fixture.checkout->updatePaymentGatewayInfo(JsonNumber(amount), true, false, true);
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        auto* label = m_fixture.window->inDialog<QLabel>(QStringLiteral("pqcPaidAmountDiffers"));
        // With equal amounts the label does not exist at all, so its absence is checked and not an
        // empty text.
        QCOMPARE(label != nullptr, named);
        if (named)
            QCOMPARE(label->text(), S::current().paymentAmountDiffers(formatReportedAmount(double(amount)),
                                                                      formatReportedAmount(195400.0)));
        m_fixture.window->click(QStringLiteral("confirmCancelButton"));
        // Opening the form and cancelling it must leave the back end without a post.
        QVERIFY(backend().requestsTo(kBillPath).isEmpty());
    }

    // A release of the payment slip whose reply is lost is read back: released closes, still open says so, and a
    // read-back that fails says the outcome is not known.
    void aCloseWithoutAReplyIsReadBack_data() {
        // lockStatus is the status of the read-back that follows the lost reply. 200 closes the
        // dialog, 423 says that it is still open, and 500 leaves the outcome unknown.
        QTest::addColumn<int>("lockStatus");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("text");
        QTest::newRow("released") << 200 << true << QString();
        QTest::newRow("still open") << 423 << false << QStringLiteral("Đóng thanh toán thất bại!");
        QTest::newRow("read fails") << 500 << false << S::current().closePaymentUnknown();
    }
    void aCloseWithoutAReplyIsReadBack() {
        QFETCH(int, lockStatus);
        QFETCH(bool, closes);
        QFETCH(QString, text);
        m_fixture.open({});
        // The body is the same in the three rows, so the status alone decides the outcome.
        backend().routeJson("GET", kLockPath, R"({"status":0})", lockStatus);
        // The release still reaches the back end; only its reply is lost, so the app has to read
        // the lock to learn what happened.
        loseRepliesTo(kUnlockPath);
        m_fixture.openPaymentDialog();
        m_fixture.clickTop(QStringLiteral("pqcClose"));
        enterWaiterCode(QStringLiteral("1234"));
        if (closes) {
            // A depth of 1 means that the dialog has left the navigator and the page below it is
            // what remains.
            QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
            return;
        }
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        QVERIFY(messageText().startsWith(text));
        // The message must not invite another try, as the outcome has just been read back or is
        // unknown.
        QVERIFY(!messageText().contains(S::current().tryAgain()));
        m_fixture.window->click(QStringLiteral("messageDialogButton"));
        // After the message the cashier is back in the dialog and can use Close again.
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        QVERIFY(enabledOnScreen(QStringLiteral("pqcClose")));
    }

    // A dynamic QR request whose reply is lost may have made a payment code: it is not asked again blindly, also by
    // the next account on the server.
    void aLostPaymentRequestIsNotRepeatedBlindly_data() {
        QTest::addColumn<bool>("anotherAccount");
        QTest::newRow("the dialog opened again") << false;
        QTest::newRow("opened again by another account after a log-out") << true;
    }
    void aLostPaymentRequestIsNotRepeatedBlindly() {
        QFETCH(bool, anotherAccount);
        m_fixture.open({.skipWaiterCode = true});
        servePaymentRoad(backend(), kDynamicQrBanks);
        loseRepliesTo(kDynamicQrPath);
        m_fixture.openPaymentDialog();
        // The lambda reads m_fixture.payment at the time of the call, so it also works with the
        // new notifier after the dialog has been opened again.
        const auto choose = [&] {
            // The choice before has ended.
            QTRY_VERIFY(m_fixture.payment->startMethodChoice().has_value());
            m_fixture.clickTop(QStringLiteral("selectPaymentMethodButton"));
            QTRY_VERIFY(m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
            auto* list = m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
            Q_EMIT list->activated(list->findText(QStringLiteral("Chuyển khoản")));
            QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("bankChosen")));
            m_fixture.window->click(QStringLiteral("confirmActionButton"));
        };
        choose();
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        QCOMPARE(messageText(), S::current().paymentLinkUnknown());
        // The request did arrive once, so a payment code may exist although the app has no answer.
        QCOMPARE(backend().requestsTo(kDynamicQrPath).size(), 1);
        m_fixture.window->click(QStringLiteral("messageDialogButton"));

        // The request is kept with its order where staff leave, and a dialog opened again still knows it.
        const QList<PendingChangeEntry> pending = pendingChangesHere();
        // The entry is found by its kind and by the order id written as text, without relying on
        // its place in the list.
        QVERIFY(std::any_of(pending.begin(), pending.end(), [](const PendingChangeEntry& entry) {
            return entry.kind == QStringLiteral("payment link") && entry.subject == QStringLiteral("15");
        }));
        // This reference keeps the old notifier in memory after the dialog is gone, so it can be
        // asked whether it was disposed, and a new one cannot get the same address.
        const std::shared_ptr<PaymentQRCodeNotifier> first = m_fixture.payment;
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        m_fixture.window->navigator()->pop();
        QTRY_VERIFY(first->isDisposed());
        if (anotherAccount) {
            // The log-out is finished before the next login is stored. The colleague is the sample
            // user with a different id, on the same back end.
            wait(LocalStorage::logout());
            LoginResponse colleague = sampleLogin(backend());
            colleague.user->id = 32;
            m_fixture.backendFixture.storeLogin(colleague);
        }
        m_fixture.openPaymentDialog();
        QVERIFY(m_fixture.payment != first);
        // Known before any bank is chosen again: another bank, method or total is asked about too.
        QVERIFY(m_fixture.payment->paymentRequestUnknown());

        // The same bill again: the cashier is asked first, and Enter keeps the earlier request.
        choose();
        // The question comes before a request is sent, so the count is still 1 after Enter has
        // answered it.
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmActionDialog>());
        QTRY_COMPARE(m_fixture.window->inDialog<QLabel>(QStringLiteral("confirmActionMessage"))->text(),
                     S::current().paymentLinkAgain());
        pressEnterOnTopDialog();
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        QCOMPARE(backend().requestsTo(kDynamicQrPath).size(), 1);

        // The cashier's answer that the guest has not paid asks for a new one.
        choose();
        QTRY_VERIFY(m_fixture.window->topAs<ConfirmActionDialog>());
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        // The proxy loses every reply of this path, so the second request ends in a message again,
        // which the last step closes.
        QTRY_COMPARE(backend().requestsTo(kDynamicQrPath).size(), 2);
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        m_fixture.window->click(QStringLiteral("messageDialogButton"));
    }

    // A request that got its reply forgets only a lost request of the same bill, method and account: one lost for
    // another account may have made a code the guest can still pay.
    void aReplyForgetsOnlyTheLostRequestOfItsAccount() {
        m_fixture.open({.skipWaiterCode = true});
        servePaymentRoad(backend(), kDynamicQrBanks);
        m_proxy = std::make_unique<FaultProxy>(backend().port());
        // Just the first request loses its reply; the second one, for the other account, is
        // answered.
        m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kDynamicQrPath);
        m_fixture.backendFixture.loginContext.serverAddress = m_proxy->baseUrl();
        m_fixture.openPaymentDialog();
        PaymentMethod transfer;
        transfer.key = 2;
        transfer.name = QStringLiteral("Chuyển khoản");
        // The method and the bank are set on the notifiers directly, so no dialog for choosing
        // them takes part.
        m_fixture.checkout->changePaymentMethod(transfer);
        const auto requestFor = [this](const QString& account) {
            UserBankModel bank;
            bank.code = account;
            m_fixture.payment->changeBankSelect(bank);
            // Waits for the request to finish, so that the state is final when the next check
            // reads it.
            QVERIFY(settle(m_fixture.payment->getQrDynamicPayment()).done);
        };
        // The reply for VCB01 is lost, so the outcome of that request stays unknown.
        requestFor(QStringLiteral("VCB01"));
        QVERIFY(m_fixture.payment->paymentRequestUnknown());
        m_fixture.payment->changeBankSelect(std::nullopt);
        requestFor(QStringLiteral("ACB02"));
        QCOMPARE(backend().requestsTo(kDynamicQrPath).size(), 2);
        // The answered request was for ACB02, so it must not clear the lost one for VCB01.
        QVERIFY(m_fixture.payment->paymentRequestUnknown());
    }

    // While a bill of the order is pending, neither a QR code nor a gateway address is asked for.
    void noMoneyIsAskedWhileABillIsPending() {
        m_fixture.open({});
        loseRepliesTo(kBillPath);
        m_fixture.openPaymentDialog();
        m_fixture.checkout->changePaymentMethod(paidInCash());
        // Posts straight through the checkout. The reply is lost, so the returned value holds a
        // failure and the bill stays pending for the order.
        const auto paid = settle(m_fixture.checkout->postBill(m_fixture.payment->state().dataBill.orderLineItems));
        QVERIFY(paid.value && paid.value->has_value());
        QVERIFY(BillPost::hasPending(15));
        // The expected text comes from the shared rule for unsettled bills, so both requests below
        // must refuse with the same words.
        const std::optional<QString> waits =
            unsettled_bill::refusalText(unsettled_bill::Change::bill, m_fixture.payment->state().order);
        const auto qr = settle(m_fixture.payment->getQrDynamicPayment());
        QCOMPARE(qr.value->error, waits);
        const auto gateway = settle(m_fixture.payment->getPaymentGateway());
        QCOMPARE(gateway.value->error, waits);
        // Both calls ended with an error of the app itself; the empty lists show that neither
        // reached the back end.
        QVERIFY(backend().requestsTo(kDynamicQrPath).isEmpty());
        QVERIFY(backend().requestsTo(QStringLiteral("/v1/get-payment-gateway")).isEmpty());
    }
};

ZANTHOR_GUI_TEST(PaymentAfterReportTest)
#include "tst_payment_after_report.moc"
