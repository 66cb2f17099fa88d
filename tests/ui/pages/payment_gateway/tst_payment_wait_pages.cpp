/*
 * Each test pushes a payment wait page in a real window, publishes JSON results on its channel or
 * clicks its buttons, and checks what the page closes with. The page finds its server through the
 * stored login, so storeServer() has to run before the page is pushed. await() runs detached and
 * puts the page's answer in m_result, which stays empty as long as the wait goes on; the tests
 * poll it with QTRY_VERIFY. init() builds settings, back end, server, login and window in that
 * order, and cleanup() takes the window down first.
 */
#include "support/async_test_helpers.h"
#include "support/redis_fixture.h"
#include "support/sample_restaurant.h"
#include "support/screenshot.h"
#include "support/scripted_redis_server.h"
#include "support/shown_text.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/url_launcher.h"
#include "ui/pages/payment_gateway/payment_gateway_page.h"
#include "ui/pages/payment_gateway/payment_qr_dynamic_gateway_page.h"
#include "ui/pages/payment_gateway/payment_result_listener.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>

using namespace zanthor::test;

Q_DECLARE_METATYPE(std::optional<PaymentGatewayResult>)

namespace {

// The total each page here is opened with. A payment of 195400 or more closes the page by itself,
// while 100000 leads to a question to the cashier.
constexpr double kBillTotal = 195400;

// The amount is pasted in as raw JSON, so the caller picks its type: 195400 becomes a number, the
// same digits inside quotes become a text. payment_status is the number 1, which the page takes as
// paid, unlike the text "1".
QByteArray paidMessage(const QByteArray& amount) {
    return R"({"data":{"data":{"payment_status":1,"amount":)" + amount + "}}}";
}

} // namespace

// The two payment-result wait pages over a real redis-server: how they close, by result or by hand.
class PaymentWaitPagesTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<RedisFixture> m_redis;
    std::unique_ptr<WindowFixture> m_window;
    // Addresses the page handed to the launcher, in order, including those whose launch was
    // answered with failure.
    QList<QUrl> m_opened;
    // Read at each launch through the captured this, so a test can change it after init() has
    // built the window.
    bool m_launcherWorks = true;
    // The outer optional is empty until the wait ends; the inner one is what the page returned and
    // may itself be empty. So m_result asks whether the page has answered, *m_result whether there
    // is a result in the answer, and **m_result is that result.
    std::optional<std::optional<PaymentGatewayResult>> m_result;

    // Starts from the sample login at each call, so nothing of an earlier call stays, such as a
    // password. The write is waited for, so a page pushed or reconnected afterwards finds the new
    // server. It needs m_backend to exist.
    void storeServer(const QString& host, quint16 port, std::optional<QString> password = std::nullopt) {
        LoginResponse login = sampleLogin(*m_backend);
        login.restaurant->redisGatewayPayment.host = host;
        login.restaurant->redisGatewayPayment.port = port;
        login.restaurant->redisGatewayPayment.password = std::move(password);
        wait(LocalStorage::setDataLogin(login));
    }

    // Suspended until the page closes, which is why callers start it detached instead of waiting
    // for it. The assignment fills the outer optional of m_result even if the page returned no
    // result.
    QCoro::Task<> await(PaymentWaitPage* page) {
        auto waiting = pushPaymentWaitPage(m_window->window(), page);
        m_result = co_await std::move(waiting);
    }

    OrderModel order() {
        OrderModel order;
        order.id = 15;
        order.misc = QStringLiteral("{\"order_code\":\"HK-0015\"}");
        return order;
    }

    // Pushes a dynamic-QR page, which starts to connect.
    PaymentQrDynamicGatewayPage* showQrPage() {
        UserBankModel bank;
        bank.title = QStringLiteral("Tài khoản chính");
        PaymentMethod method;
        method.name = QStringLiteral("Chuyển khoản");
        auto* page = new PaymentQrDynamicGatewayPage(QStringLiteral("000201"), method, bank, order(), kBillTotal);
        // Returns while the page is still open, so the caller gets the pointer at once. The tests
        // use that pointer but never delete it.
        startDetached(await(page));
        return page;
    }

    // Pushes a dynamic-QR page and waits until it listens.
    PaymentQrDynamicGatewayPage* pushQrPage() {
        auto* page = showQrPage();
        // A timeout warns and does not fail, because anUnsetPaymentServerIsShown() uses this
        // helper for a page that cannot connect. The other tests notice a missing link themselves,
        // by isConnected() or by the receiver count that publish() returns.
        if (!QTest::qWaitFor([&] { return page->listener()->isConnected(); }))
            qWarning("The page did not connect: %s", qPrintable(page->listener()->errorMessage()));
        return page;
    }

    // The window with its page, as a user sees it.
    void pageShot(const QString& name) {
        // Lets pending layout and paint work run, so the image shows the state the test has just
        // checked.
        QCoreApplication::processEvents();
        compositeWindow(m_window->window())
            .save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
    }

    // Opens the confirmation but does not answer it: on return the dialog is up, recognised by its
    // "paid" choice, and the caller picks a choice and a button.
    void closeByHand(PaymentWaitPage* page) {
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("paymentWaitClose")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return m_window->inDialog<QWidget>(QStringLiteral("closeGatewayPaid")); }));
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so every row has its own server, login and
    // window. The server must be started before storeServer(), which needs its host and port.
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_backend = std::make_unique<FakeBackend>();
        m_redis = std::make_unique<RedisFixture>();
        QVERIFY2(m_redis->start(), qPrintable(m_redis->errorString()));
        storeServer(m_redis->host(), m_redis->port());
        auto overrides = vietnameseDeviceOverrides();
        // Stands in for the real launcher, so no browser opens. The address is noted before the
        // answer is given, so a failed launch counts in m_opened too.
        overrides.push_back(override(urlLauncherProvider, [this](Ref&) {
            return UrlLauncher([this](const QUrl& url) {
                m_opened << url;
                return m_launcherWorks;
            });
        }));
        m_window = std::make_unique<WindowFixture>(std::move(overrides));
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        m_window->window()->resize(1280, 800);
    }
    // The window goes first, while the servers its page talks to still exist. The test object
    // lives through all rows, so the recorded values are cleared as well: a leftover m_result
    // would let the next QTRY_VERIFY(m_result) pass at once.
    void cleanup() {
        m_window.reset();
        m_redis.reset();
        m_backend.reset();
        m_settings.reset();
        m_opened.clear();
        m_launcherWorks = true;
        m_result.reset();
    }

    // Each amount covers the bill of 195400: equal, equal with a fraction, above it, and equal but
    // sent as a text, whose quotes are part of the JSON.
    void aCoveringPaymentClosesThePageOnce_data() {
        QTest::addColumn<QByteArray>("amount");
        QTest::newRow("exact") << QByteArray("195400");
        QTest::newRow("as a fraction") << QByteArray("195400.0");
        QTest::newRow("more") << QByteArray("200000");
        QTest::newRow("as a text") << QByteArray("\"195400\"");
    }
    void aCoveringPaymentClosesThePageOnce() {
        QFETCH(QByteArray, amount);
        auto* page = pushQrPage();
        QVERIFY(page->listener()->isConnected());
        // This message must be ignored because its payment_status is the text "1". The return
        // value 1 shows that the page's subscription did receive it. If it closed the page, the
        // row "more" would end with 195400 instead of 200000.
        QCOMPARE(m_redis->publish(kChannel, R"({"data":{"data":{"payment_status":"1","amount":195400}}})"), 1);
        // A channel with another number at its end: no receiver means the page listens neither to
        // it nor to a pattern that covers it.
        QCOMPARE(m_redis->publish("payment_result_12_16", paidMessage("195400")), 0);
        QCOMPARE(m_redis->publish(kChannel, paidMessage(amount)), 1);
        QTRY_VERIFY(m_result);
        QVERIFY(*m_result);
        QVERIFY((*m_result)->status);
        // The amount is handed on in the JSON type it came in, so the row "as a text" expects the
        // text and not the number.
        QCOMPARE((*m_result)->amount->json(), parseJson(amount));
        // The subscription ends on the server some time after the page has closed, hence the
        // polling. Depth 1 then shows that exactly the wait page was removed and the route below
        // it is still there.
        QTRY_COMPARE(m_redis->subscriberCount(kChannel), 0);
        QCOMPARE(m_window->navigator()->depth(), 1);
    }

    // "readable" decides which title the dialog must show and whether the confirmed result carries
    // an amount. 100000 is below 195400 as a number and as a text; "abc" and a missing amount
    // cannot be compared with the bill at all.
    void aLowOrUnreadableAmountAsksTheCashier_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("readable");
        QTest::newRow("low, agreed") << paidMessage("100000") << true << true;
        QTest::newRow("low text, agreed") << paidMessage("\"100000\"") << true << true;
        QTest::newRow("unreadable text, agreed") << paidMessage("\"abc\"") << true << false;
        QTest::newRow("missing, kept waiting")
            << QByteArray(R"({"data":{"data":{"payment_status":1}}})") << false << false;
    }
    // A paid message that does not cover the bill must not close the page by itself. It opens a
    // dialog: agreeing ends the wait, cancelling returns to a page that is still subscribed.
    void aLowOrUnreadableAmountAsksTheCashier() {
        QFETCH(QByteArray, payload);
        QFETCH(bool, agree);
        QFETCH(bool, readable);
        auto* page = pushQrPage();
        QCOMPARE(m_redis->publish(kChannel, payload), 1);
        QTRY_VERIFY(m_window->topAs<ConfirmActionDialog>());
        QCOMPARE(m_window->top()->objectName(), QStringLiteral("paymentLowAmountDialog"));
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmActionTitle"))->text(),
                 readable ? QStringLiteral("Số tiền nhận được chưa đủ")
                          : S::current().payment_amount_unreadable_title());
        m_window->saveShot(QStringLiteral("payment_wait_low_amount"));
        QVERIFY(!m_result);
        if (agree) {
            m_window->click(QStringLiteral("confirmActionButton"));
            QTRY_VERIFY(m_result);
            // What the cashier confirmed is recorded: the short amount as it came; an unreadable one at the bill's
            // total, as one declared by hand.
            const std::optional<JsonValue> confirmed =
                readable ? std::optional(JsonValue(parseJson(payload)["data"]["data"]["amount"])) : std::nullopt;
            // The row "low, agreed" expects the number 100000 here and "unreadable text, agreed"
            // no amount, both with status true. The third member is set to true only for this
            // confirmation; the other tests leave it at its default.
            QCOMPARE(**m_result, (PaymentGatewayResult{confirmed, true, true}));
            return;
        }
        m_window->click(QStringLiteral("confirmCancelButton"));
        QTRY_COMPARE(m_window->top(), static_cast<QWidget*>(page));
        QVERIFY(!m_result);
        // A full payment after that still closes the page.
        QCOMPARE(m_redis->publish(kChannel, paidMessage("195400")), 1);
        QTRY_VERIFY(m_result);
        QVERIFY((*m_result)->status);
    }

    // Only one question is shown at a time: a short payment that arrives while the close
    // confirmation is open is held back, and its dialog comes up once the cashier has cancelled.
    void aShortPaymentDuringTheCloseConfirmationIsAskedAfterIt() {
        auto* page = pushQrPage();
        closeByHand(page);
        // The spy proves that the payment has reached the page while the confirmation is still
        // open. Without that wait, Cancel could be clicked before the message arrives and the
        // holding back would not be tested.
        QSignalSpy received(page->listener(), &PaymentResultListener::paymentReceived);
        QCOMPARE(m_redis->publish(kChannel, paidMessage("100000")), 1);
        QTRY_COMPARE(received.size(), 1);
        m_window->click(QStringLiteral("confirmCancelButton"));
        QTRY_COMPARE(m_window->top()->objectName(), QStringLiteral("paymentLowAmountDialog"));
        QVERIFY(!m_result);
    }

    // A result that arrives while another route lies on top ends the subscription but not the
    // wait. The page closes itself only when it is the top route again, so the covering route is
    // not popped in its place.
    void aResultUnderAnotherRouteClosesThePageOnceOnTop() {
        pushQrPage();
        auto* over = new QWidget;
        over->setObjectName(QStringLiteral("routeOverWaitPage"));
        // Navigator and widget are parameters, not captures: a coroutine copies its parameters
        // into its frame, while the captures of this temporary lambda would be gone after the
        // first suspension.
        startDetached([](Navigator* navigator, QWidget* widget) -> QCoro::Task<> {
            auto pushing = navigator->pushRoute(std::make_unique<Route>(Route::Kind::page, widget, true));
            co_await std::move(pushing);
        }(m_window->navigator(), over));
        QTRY_COMPARE(m_window->top(), over);
        QCOMPARE(m_redis->publish(kChannel, paidMessage("195400")), 1);
        // No subscriber left means the page has taken the result. Only after that does an empty
        // m_result show that it is waiting for its turn.
        QTRY_COMPARE(m_redis->subscriberCount(kChannel), 0);
        QVERIFY(!m_result);
        m_window->navigator()->pop();
        QTRY_VERIFY(m_result);
        QVERIFY((*m_result)->status);
        // pop() removed the covering route and the page removed itself, which leaves the route
        // below both.
        QTRY_COMPARE(m_window->navigator()->depth(), 1);
    }

    void closingByHand_data() {
        QTest::addColumn<bool>("choosePaid");
        QTest::addColumn<bool>("agree");
        QTest::newRow("untouched, agreed") << false << true;
        QTest::newRow("paid, agreed") << true << true;
        QTest::newRow("paid, cancelled") << true << false;
    }
    // An answer by hand has no amount, and its status is the chosen option; with nothing touched
    // it is "not paid". Cancelling goes back to the page and forgets the choice.
    void closingByHand() {
        QFETCH(bool, choosePaid);
        QFETCH(bool, agree);
        auto* page = pushQrPage();
        closeByHand(page);
        if (choosePaid)
            QTest::mouseClick(m_window->inDialog<QRadioButton>(QStringLiteral("closeGatewayPaid")), Qt::LeftButton);
        m_window->saveShot(QStringLiteral("payment_wait_close_by_hand"));
        if (agree) {
            m_window->click(QStringLiteral("confirmActionButton"));
            QTRY_VERIFY(m_result);
            QCOMPARE(**m_result, (PaymentGatewayResult{std::nullopt, choosePaid}));
            return;
        }
        m_window->click(QStringLiteral("confirmCancelButton"));
        QTRY_COMPARE(m_window->top(), static_cast<QWidget*>(page));
        // The next confirmation starts from "not paid" again.
        closeByHand(page);
        QVERIFY(m_window->inDialog<QRadioButton>(QStringLiteral("closeGatewayNotPaid"))->isChecked());
        m_window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_result);
        // "Paid" was chosen in the cancelled dialog, yet confirming the second one untouched gives
        // false.
        QCOMPARE(**m_result, (PaymentGatewayResult{std::nullopt, false}));
    }

    // A full payment closes the open confirmation and the page under it without a click. The
    // result is the message's amount and status, not the choice the dialog showed.
    void aResultDuringTheCloseConfirmationWins() {
        auto* page = pushQrPage();
        closeByHand(page);
        QCOMPARE(m_redis->publish(kChannel, paidMessage("195400")), 1);
        QTRY_VERIFY(m_result);
        QCOMPARE(**m_result, (PaymentGatewayResult{JsonValue(Json(195400)), true}));
        QTRY_COMPARE(m_window->navigator()->depth(), 1);
        QVERIFY(!m_window->topDialog());
    }

    void theBackKeyDoesNothing() {
        auto* page = pushQrPage();
        QTest::keyClick(page, Qt::Key_Escape);
        // There is no change to poll for, so whatever the key may have queued is run before the
        // check. A dialog opened by the key would be the top widget instead of the page.
        QCoreApplication::processEvents();
        QCOMPARE(m_window->top(), static_cast<QWidget*>(page));
        QVERIFY(!m_result);
    }

    // The failure card appears without any action when the link is lost, and goes away once the
    // reconnect button has brought the link back. The payment at the end shows that the channel is
    // subscribed again too.
    void aDroppedConnectionShowsTheFailureCard() {
        auto* page = pushQrPage();
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("paymentWaitFailed"))->isVisible());
        m_redis->stop();
        QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("paymentWaitFailed"))->isVisible());
        pageShot(QStringLiteral("payment_wait_dropped"));
        // The login is not stored again, so this relies on the server coming back at the same host
        // and port. It must be up before the button is clicked.
        QVERIFY2(m_redis->start(), qPrintable(m_redis->errorString()));
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("paymentWaitReconnect")), Qt::LeftButton);
        QTRY_VERIFY(page->listener()->isConnected());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("paymentWaitFailed"))->isVisible());
        QCOMPARE(m_redis->publish(kChannel, paidMessage("195400")), 1);
        QTRY_VERIFY(m_result);
    }

    // Until the payment server confirms the subscription a result would be lost: the QR code to pay with shows
    // only once it is confirmed.
    void theQrCodeShowsOnceTheResultChannelListens() {
        ScriptedRedisServer server;
        // An empty answer leaves SUBSCRIBE without its confirmation, which holds the page between
        // asking and listening until the test sends the confirmation itself.
        server.answer("SUBSCRIBE", [](const QList<QByteArray>&) { return QByteArray(); });
        // Replaces the server that init() stored, so it has to come before showQrPage().
        // pushQrPage() would not do here, since it waits for a connection the test holds back.
        storeServer(QStringLiteral("127.0.0.1"), server.port());
        auto* page = showQrPage();
        QTRY_COMPARE(server.subscribers(), 1);
        auto* qr = page->findChild<QWidget*>(QStringLiteral("paymentQrCode"));
        QVERIFY(qr);
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("paymentWaitConnecting"))->isVisible());
        QVERIFY(!qr->isVisible());
        pageShot(QStringLiteral("payment_wait_before_subscription"));
        // One subscriber gets the confirmation that was held back. Only this step separates the
        // hidden code above from the visible one below.
        QCOMPARE(server.sendToSubscribers(ScriptedRedisServer::confirmations({"SUBSCRIBE", kChannel})), 1);
        QTRY_VERIFY(page->listener()->isConnected());
        QTRY_VERIFY(qr->isVisible());
    }

    // A result sent while the link was down is lost and the back end has no read of it: after a drop the page
    // tells the cashier, also once connected again, and the hand confirmation closes it as paid.
    void aDropTellsTheCashierAResultMayBeLost() {
        auto* page = pushQrPage();
        auto* notice = page->findChild<QWidget*>(QStringLiteral("paymentWaitGapNotice"));
        QVERIFY(!notice->isVisible());
        m_redis->stop();
        QTRY_VERIFY(notice->isVisible());
        QVERIFY2(m_redis->start(), qPrintable(m_redis->errorString()));
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("paymentWaitReconnect")), Qt::LeftButton);
        QTRY_VERIFY(page->listener()->isConnected());
        // Unlike the failure card, the notice stays after the reconnect, because being connected
        // again does not bring back a message sent during the gap.
        QVERIFY(notice->isVisible());
        pageShot(QStringLiteral("payment_wait_after_a_gap"));
        closeByHand(page);
        QTest::mouseClick(m_window->inDialog<QRadioButton>(QStringLiteral("closeGatewayPaid")), Qt::LeftButton);
        m_window->click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_result);
        QCOMPARE(**m_result, (PaymentGatewayResult{std::nullopt, true}));
    }

    // An empty optional stores no password at all, the other row a wrong one. The server demands a
    // password in both.
    void aServerThatRefusesTheLoginShowsTheFailureAtOnce_data() {
        QTest::addColumn<std::optional<QString>>("password");
        QTest::newRow("no password stored") << std::optional<QString>();
        QTest::newRow("wrong password") << std::optional<QString>(QStringLiteral("guess"));
    }
    void aServerThatRefusesTheLoginShowsTheFailureAtOnce() {
        QFETCH(std::optional<QString>, password);
        // init() started the server without a password, so it is stopped, given one and started
        // again, and its address is stored anew with the row's password.
        m_redis->stop();
        m_redis->setPassword("pay-secret");
        QVERIFY2(m_redis->start(), qPrintable(m_redis->errorString()));
        storeServer(m_redis->host(), m_redis->port(), password);
        auto* page = showQrPage();
        auto* failed = page->findChild<QWidget*>(QStringLiteral("paymentWaitFailed"));
        QTRY_VERIFY(failed->isVisible());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("paymentWaitConnecting"))->isVisible());
        const QString error = page->findChild<QLabel*>(QStringLiteral("paymentWaitError"))->text();
        QVERIFY(!error.isEmpty());
        // The text looked for is part of the server's password, which must not turn up in the
        // message on screen.
        QVERIFY(!error.contains(QStringLiteral("secret")));
        QCOMPARE(m_redis->subscriberCount(kChannel), 0);
        pageShot(QStringLiteral("payment_wait_refused"));

        // With the right password stored, "Kết nối lại" gets through.
        storeServer(m_redis->host(), m_redis->port(), QStringLiteral("pay-secret"));
        // The page is still the one opened with the refused login, so getting through shows that
        // the button reads the stored login again.
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("paymentWaitReconnect")), Qt::LeftButton);
        QTRY_VERIFY(page->listener()->isConnected());
        QVERIFY(!failed->isVisible());
        QCOMPARE(m_redis->publish(kChannel, paidMessage("195400")), 1);
        QTRY_VERIFY(m_result);
    }

    // A login without a host is reported with its own text, although a port is stored.
    // pushQrPage() runs into its timeout here and warns, which is expected.
    void anUnsetPaymentServerIsShown() {
        storeServer(QString(), 6379);
        auto* page = pushQrPage();
        QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("paymentWaitFailed"))->isVisible());
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("paymentWaitError"))->text(),
                 QStringLiteral("Máy chủ nhận dạng thanh toán chưa được thiết lập"));
    }

    // Only http and https addresses that name a host may open. The last row has the right scheme
    // but nothing behind it.
    void theGatewayPageOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QStringLiteral("https://pay.example.vn/pay?ref=HK-0015") << true;
        QTest::newRow("http") << QStringLiteral("http://pay.example.vn/x") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("program") << QStringLiteral("C:\\Windows\\System32\\calc.exe") << false;
        QTest::newRow("no host") << QStringLiteral("https://") << false;
    }
    // The page opens its address once by itself and again at each press of the button, so the
    // count goes from 1 to 2. A refused address stays at 0 both times, so the button is no way
    // around the check. In either case the page listens for the result.
    void theGatewayPageOpensOnlyWebAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        PaymentMethod method;
        method.name = QStringLiteral("Cổng thanh toán trực tuyến");
        auto* page = new PaymentGatewayPage(m_window->container(), url, method, order(), kBillTotal);
        startDetached(await(page));
        QTRY_VERIFY(page->listener()->isConnected());
        QCOMPARE(m_opened.size(), opens ? 1 : 0);
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("paymentGatewayOpen")), Qt::LeftButton);
        QCOMPARE(m_opened.size(), opens ? 2 : 0);
        if (opens) {
            QCOMPARE(m_opened.first(), QUrl(url));
            pageShot(QStringLiteral("payment_wait_gateway"));
        }
    }

    void aBrowserThatFailsLeavesThePageWaiting() {
        // Must be set before the page is pushed, because the page launches its address without
        // waiting for a click.
        m_launcherWorks = false;
        PaymentMethod method;
        auto* page = new PaymentGatewayPage(m_window->container(), QStringLiteral("https://pay.example.vn"), method,
                                            order(), kBillTotal);
        startDetached(await(page));
        QTRY_VERIFY(page->listener()->isConnected());
        QCOMPARE(m_opened.size(), 1);
        // The failed launch neither closes the page nor puts a dialog over it, and the payment
        // below still ends the wait.
        QCOMPARE(m_window->top(), static_cast<QWidget*>(page));
        QCOMPARE(m_redis->publish(kChannel, paidMessage("195400")), 1);
        QTRY_VERIFY(m_result);
    }

    // The heading names the method and the bank as the back end spells them.
    void theHeadingShowsNamesAsTyped_data() {
        QTest::addColumn<bool>("gateway");
        QTest::newRow("gateway") << true;
        QTest::newRow("bank QR") << false;
    }
    void theHeadingShowsNamesAsTyped() {
        QFETCH(bool, gateway);
        PaymentMethod method;
        // Method and bank get the same name, so the one check below covers whichever of them the
        // heading shows.
        method.name = kMarkupName;
        UserBankModel bank;
        bank.title = kMarkupName;
        // This page is never pushed on the navigator, so the test owns it and deletes it at the
        // end.
        std::unique_ptr<PaymentWaitPage> page;
        if (gateway)
            page = std::make_unique<PaymentGatewayPage>(m_window->container(), QStringLiteral("https://pay.example.vn"),
                                                        method, order(), kBillTotal);
        else
            page = std::make_unique<PaymentQrDynamicGatewayPage>(QStringLiteral("000201"), method, bank, order(),
                                                                 kBillTotal);
        QCOMPARE(notShownAsTyped(page->findChild<QLabel*>(QStringLiteral("paymentWaitTitle")), kMarkupName),
                 QStringList());
    }
};

// The .moc include below is needed because the class with Q_OBJECT is defined in a .cpp file.
ZANTHOR_GUI_TEST(PaymentWaitPagesTest)
#include "tst_payment_wait_pages.moc"
