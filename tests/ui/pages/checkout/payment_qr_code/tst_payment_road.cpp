/*
 * Drives an order from the payment dialog to its posted bill by clicking through the window,
 * against a fake back end and, for the dynamic QR code, a Redis server that carries the payment
 * result. Each test opens the fixture, installs the back end's routes, adds the coupon and only
 * then opens the dialog. The helpers choose the bank transfer and complete the payment, and they
 * share the one fixture, so they work on whatever dialog is on top at that moment. Screenshots are
 * numbered in the order of the steps, under a prefix that belongs to the test.
 */
#include "payment_dialog_fixture.h"
#include "payment_road_backend.h"
#include "support/redis_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "ui/kit/qr_code_view.h"
#include "ui/pages/payment_gateway/payment_qr_dynamic_gateway_page.h"
#include "ui/pages/payment_gateway/payment_result_listener.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>

using namespace zanthor::test;

// The password column of the test data holds this type, and QTest stores its columns by meta type.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// completePayment replaces the reply of this route, so that the reload after the payment finds no
// order.
const QString kTablesPath = QStringLiteral("/v2/list-table-using");

} // namespace

// The second road: an order through checkout and the payment dialog to its posted bill, by dynamic QR with
// the result from the payment server, and by a plain bank transfer.
class PaymentRoadTest : public QObject {
    Q_OBJECT
private:
    // QTest runs all test functions on one object, so each test opens the fixture anew and cleanup
    // closes it.
    PaymentDialogFixture m_fixture;

    // Adds the coupon through the notifier, without the window. The outer value tells that the
    // call ended and its error whether the coupon was refused; the state is then polled until it
    // holds the coupon.
    void applyCoupon() {
        const auto added = settle(m_fixture.checkout->addCoupon(QStringLiteral("GIAM10")));
        QVERIFY(added.value);
        QVERIFY2(!added.value->error, qPrintable(added.value->error.value_or(QString())));
        QTRY_COMPARE(m_fixture.checkout->state().coupons.size(), 1);
    }

    // Picks the bank transfer in the method dialog.
    void pickBankTransfer() {
        m_fixture.clickTop(QStringLiteral("selectPaymentMethodButton"));
        QTRY_VERIFY(m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList")));
        auto* list = m_fixture.window->inDialog<QComboBox>(QStringLiteral("paymentMethodList"));
        // The list shows translated names, so the text to look for follows the language the window
        // runs in. findText gives -1 for a name that is not there, which the next check catches.
        const int transfer =
            list->findText(m_fixture.window->container().read(languageLocalProvider).languageCode == QLatin1String("vi")
                               ? QStringLiteral("Chuyển khoản")
                               : QStringLiteral("Bank transfer"));
        QVERIFY(transfer >= 0);
        list->setCurrentIndex(transfer);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand.
        Q_EMIT list->activated(transfer);
    }

    // Chooses the bank transfer in the method dialog and confirms it.
    void chooseBankTransfer(const QString& shotPrefix) {
        pickBankTransfer();
        // The waits follow the way of the data: the bank information is loaded, a bank is selected
        // in the state, and the dialog shows it. Confirming before that would act on a choice that
        // is not there yet.
        QTRY_COMPARE(m_fixture.payment->state().bankInfoState, PageStateInitializeCommon::success);
        QTRY_VERIFY(m_fixture.payment->getBankSelect());
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("bankChosen")));
        m_fixture.window->saveShot(shotPrefix + QStringLiteral("_2_method"));
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
    }

    // Completes the payment with a portrait chosen and checks the bill that was posted.
    void completePayment(const QString& shotPrefix, const QString& golden) {
        m_fixture.checkout->onChangeCustomerPortraitSelect(
            CustomerPortrait{QStringLiteral("family"), QStringLiteral("Gia đình")});
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        m_fixture.clickTop(QStringLiteral("pqcCompletePayment"));
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("contentConfirmPayment")));
        m_fixture.window->saveShot(shotPrefix + QStringLiteral("_5_confirm"));
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_fixture.paymentResult);
        // The back end lists the order no more once it is paid.
        m_fixture.backendFixture.backend().routeJson(
            "GET", kTablesPath, R"({"status":200,"data":{"not_use":[],"using":[],"user_using":[]}})");
        // The outer optional is set once the dialog has reported, and the inner one holds a
        // failure, so an empty inner one means success.
        QCOMPARE(*m_fixture.paymentResult, std::optional<OperationFailure>());
        QCOMPARE(m_fixture.paymentCalls, 1);
        QTRY_VERIFY(!m_fixture.window->topAs<PaymentQRCodeDialog>());
        Json body = parseJson(m_fixture.backendFixture.lastBody(kBillPath));
        // The golden files hold the bill without this part.
        body.erase("restaurant");
        // The body as sent is kept beside the screenshots, to compare with the golden file.
        QFile sent(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + golden);
        QVERIFY(sent.open(QIODevice::WriteOnly) && sent.write(dumpJson(body).toUtf8()) > 0);
        sent.close();
        // The comparison is made on text, so the way a number is written counts as well as its
        // value. The file is written before this check, so it is there to look at when the check
        // fails.
        QCOMPARE(dumpJson(body), QString::fromUtf8(fixture(QStringLiteral("golden/") + golden)).trimmed());

        // What the checkout page does after a payment: the home screen reloads its orders.
        QVERIFY(settle(m_fixture.selection->loadingChangeOrderSelect(15)).done);
        // The list is empty by now, so order 15 is not found and the selection must end up
        // cleared.
        QVERIFY(!m_fixture.selection->state().orderSelect);
        m_fixture.shot(shotPrefix + QStringLiteral("_6_done"));
    }

private Q_SLOTS:
    // Runs after every test and every data row, also after a failed one.
    void cleanup() { m_fixture.close(); }

    // Both rows end in the same golden file, so the posted bill may depend neither on the language
    // nor on the Redis password. The language is part of the screenshot names, which keeps the
    // rows from overwriting each other.
    void dynamicQrPaidThroughThePaymentServer_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::optional<QByteArray>>("password");
        QTest::newRow("vi, requirepass") << QStringLiteral("vi") << std::optional<QByteArray>("pay-secret");
        QTest::newRow("en, no password") << QStringLiteral("en") << std::optional<QByteArray>();
    }
    void dynamicQrPaidThroughThePaymentServer() {
        QFETCH(QString, language);
        QFETCH(std::optional<QByteArray>, password);
        RedisFixture redis;
        redis.setPassword(password);
        // The server must run before the fixture opens, because the login handed to the fixture
        // carries its host and port.
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        m_fixture.open({.language = language, .login = [&](LoginResponse& login) {
                            RedisGatewayPayment& server = login.restaurant->redisGatewayPayment;
                            server.host = redis.host();
                            server.port = redis.port();
                            server.password =
                                password ? std::optional<QString>(QString::fromUtf8(*password)) : std::nullopt;
                            login.restaurant->invoiceStatus = true;
                        }});
        servePaymentRoad(m_fixture.backendFixture.backend(), kDynamicQrBanks);
        applyCoupon();
        const QString prefix = QStringLiteral("payment_road_qr_") + language;

        m_fixture.openPaymentDialog();
        // The total with the coupon taken off; the message published below reports the same 176100
        // as paid.
        QCOMPARE(m_fixture.payment->state().dataBill.price.totalPriceFinal.toDouble(), 176100.0);
        QTRY_VERIFY(m_fixture.find(QStringLiteral("pqcBillLines")));
        m_fixture.shot(prefix + QStringLiteral("_1_dialog"));

        chooseBankTransfer(prefix);
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQrDynamicGatewayPage>());
        auto* page = m_fixture.window->topAs<PaymentQrDynamicGatewayPage>();
        QCOMPARE(page->findChild<QrCodeView*>(QStringLiteral("paymentQrCode"))->data(),
                 QStringLiteral("00020101021238570010A000000727"));
        // Redis keeps no published message for later subscribers, so the test waits until the page
        // is connected and subscribed before it publishes. Without the wait the result could be
        // lost and the page would wait on.
        QTRY_VERIFY(page->listener()->isConnected());
        QTRY_COMPARE(redis.subscriberCount(kChannel), 1);
        m_fixture.shot(prefix + QStringLiteral("_3_qr"));

        // publish returns the number of receivers, so 1 shows that the page was listening. The
        // amount in the message becomes totalPaymentGateway in the checkout state.
        QCOMPARE(redis.publish(kChannel, R"({"data":{"data":{"payment_status":1,"amount":176100}}})"), 1);
        QTRY_VERIFY(m_fixture.window->topAs<MessageDialog>());
        // The page gives up its subscription once the result is in.
        QTRY_COMPARE(redis.subscriberCount(kChannel), 0);
        QVERIFY(m_fixture.checkout->state().statusPaymentGateway);
        QCOMPARE(m_fixture.checkout->state().totalPaymentGateway,
                 std::optional<JsonNumber>(JsonNumber(qint64(176100))));
        m_fixture.window->saveShot(prefix + QStringLiteral("_4_paid"));
        m_fixture.window->click(QStringLiteral("messageDialogButton"));
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        QVERIFY(m_fixture.find(QStringLiteral("pqcPaidLine"))->isVisible());
        // Close stays, to leave with the payment kept; the method is no longer chosen.
        QVERIFY(m_fixture.find(QStringLiteral("pqcClose"))->isVisible());
        QVERIFY(!m_fixture.find(QStringLiteral("selectPaymentMethodButton")));

        completePayment(prefix, QStringLiteral("payment_road_qr.txt"));
    }

    // Here no message is published: the user closes the waiting page and declares the order paid.
    // With no amount from the server, the bill's own final total is recorded.
    void aPaymentDeclaredByHandRecordsTheBillTotal() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        m_fixture.open({.login = [&](LoginResponse& login) {
            login.restaurant->redisGatewayPayment.host = redis.host();
            login.restaurant->redisGatewayPayment.port = redis.port();
        }});
        servePaymentRoad(m_fixture.backendFixture.backend(), kDynamicQrBanks);
        applyCoupon();
        m_fixture.openPaymentDialog();
        chooseBankTransfer(QStringLiteral("payment_road_declared"));
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQrDynamicGatewayPage>());
        auto* page = m_fixture.window->topAs<PaymentQrDynamicGatewayPage>();
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("paymentWaitClose")), Qt::LeftButton);
        QTRY_VERIFY(m_fixture.window->inDialog<QRadioButton>(QStringLiteral("closeGatewayPaid")));
        QTest::mouseClick(m_fixture.window->inDialog<QRadioButton>(QStringLiteral("closeGatewayPaid")), Qt::LeftButton);
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_fixture.checkout->state().statusPaymentGateway);
        QCOMPARE(m_fixture.checkout->state().totalPaymentGateway,
                 std::optional<JsonNumber>(m_fixture.checkout->state().priceDataBill.totalPriceFinal));
    }

    void aCouponConflictKeepsThePaymentServerStep() {
        m_fixture.open({});
        servePaymentRoad(m_fixture.backendFixture.backend(), kDynamicQrBanks);
        // The coupon's payment_not_allowed names the bank transfer, key 2, so picking that method
        // raises the conflict.
        m_fixture.backendFixture.backend().routeJson(
            "POST", QStringLiteral("/v1/mock-api-coupon"),
            R"({"data":{"status":1,"data":[{"id":"C10","name":"GIAM10","is_type":1,"discount":[],)"
            R"("payment_not_allowed":[{"key":2,"name":"Chuyển khoản"}]}]}})");
        m_fixture.backendFixture.backend().routeJson("POST", QStringLiteral("/v1/mock-api-block-coupon"),
                                                     R"({"status":200})");
        applyCoupon();
        m_fixture.openPaymentDialog();
        // Only the pick, not chooseBankTransfer: the question about the conflict comes before a
        // bank is chosen, and that helper would wait for the bank first.
        pickBankTransfer();
        // The coupon forbids the transfer; removing it reloads the bill, which rebuilds the dialog's content.
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("paymentMethodConflict")));
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_fixture.checkout->state().coupons.isEmpty());
        QTRY_VERIFY(m_fixture.payment->getBankSelect());
        QTRY_VERIFY(m_fixture.window->inDialog<QWidget>(QStringLiteral("bankChosen")));
        // The second press of the same button name: the first one agreed to drop the coupon, this
        // one confirms the method with its bank.
        m_fixture.window->click(QStringLiteral("confirmActionButton"));
        // The choice still leads to the payment server's QR page.
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQrDynamicGatewayPage>());
    }

    // These banks carry a fixed code, so the payment dialog shows it itself and no page waits for
    // a result. That is why no Redis server is started.
    void bankTransferWithAFixedQrCode() {
        m_fixture.open({});
        servePaymentRoad(m_fixture.backendFixture.backend(), kFixedQrBanks);
        applyCoupon();
        m_fixture.openPaymentDialog();
        chooseBankTransfer(QStringLiteral("payment_road_bank"));
        QTRY_VERIFY(m_fixture.window->topAs<PaymentQRCodeDialog>());
        QTRY_VERIFY(m_fixture.find(QStringLiteral("infoBankQr")));
        // Nobody has reported a payment at this point, and the bill is still posted afterwards.
        QVERIFY(!m_fixture.checkout->state().statusPaymentGateway);
        m_fixture.shot(QStringLiteral("payment_road_bank_3_fixed_qr"));
        completePayment(QStringLiteral("payment_road_bank"), QStringLiteral("payment_road_bank.txt"));
    }
};

// The test class is defined in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
ZANTHOR_GUI_TEST(PaymentRoadTest)
#include "tst_payment_road.moc"
