/*
 * Tests how messages from a Redis payment channel become payments, and how the listener reports
 * the state of its link. The first tests feed rows straight into readPaymentResult,
 * amountCoversBill and reportedAmount, with no network. The others store a server address with
 * storePaymentServer, build a PaymentResultListener, run connectToServer to its end and then look
 * at the state, the error text and the recorded signals. The address must be stored before
 * connecting, and fresh temporary settings are set up for each row. The peer is a RedisFixture for
 * publishing and refusals, a ScriptedRedisServer for exact reply bytes, or a bare TCP server that
 * accepts and says nothing.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/redis_fixture.h"
#include "support/sample_restaurant.h"
#include "support/scripted_redis_server.h"
#include "support/test_registry.h"
#include "ui/pages/payment_gateway/payment_result_listener.h"

#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <limits>

using namespace zanthor::test;

// QTest::addColumn and QFETCH carry these types through QMetaType, so they are declared here, at
// global scope and ahead of their first use in the class.
Q_DECLARE_METATYPE(std::optional<PaymentReceived>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<JsonNumber>)

namespace {

// The listeners below are built with 15, the last part of this name, and one test checks that
// channel() gives exactly this text.
const QString kPaymentChannel = QStringLiteral("payment_result_12_15");

// Builds the three-part item that Redis pushes to a subscriber: the kind, the channel and the
// payload, each as bytes.
QVariantList message(const QByteArray& channel, const QByteArray& payload) {
    return {QByteArray("message"), channel, payload};
}

// The result is always an engaged optional, which means "this was a payment". An empty optional in
// the expected columns means "not a payment at all".
std::optional<PaymentReceived> paid(const Json& amount) {
    return PaymentReceived{JsonValue(amount)};
}

// A payment whose message named no amount. It still counts as a payment, so it differs from an
// empty std::optional<PaymentReceived>, and a test that mixed up the two would let lost payments
// pass.
std::optional<PaymentReceived> paid(std::nullopt_t) {
    return PaymentReceived{};
}

} // namespace

// The payment-result channel of a wait page: what counts as a payment, and the subscription on a real server.
class PaymentResultListenerTest : public QObject {
    Q_OBJECT
private:
    // Replaced in init() and dropped in cleanup(), which Qt Test runs around each data row, so a
    // server stored by one row does not reach the next.
    std::unique_ptr<TemporarySettings> m_settings;
    // Lives as long as the test object, across all rows; it is used only to build the sample
    // login.
    FakeBackend m_backend;

    // Takes the sample login and replaces only the three payment server fields, then waits for the
    // save to end so that a following connectToServer() finds the new values. A null password
    // means none is stored. The port is a qint64, so a number outside the TCP range can be stored
    // as it is.
    void storePaymentServer(const QString& host, qint64 port, std::optional<QString> password) {
        LoginResponse login = sampleLogin(m_backend);
        login.restaurant->redisGatewayPayment.host = host;
        login.restaurant->redisGatewayPayment.port = port;
        login.restaurant->redisGatewayPayment.password = std::move(password);
        wait(LocalStorage::setDataLogin(login));
    }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }
    void cleanup() { m_settings.reset(); }

    // Each row pairs one raw item with the expected reading: paid(...) for a payment, an empty
    // optional for anything to be ignored.
    void readsOnlyAPaymentOnItsChannel_data() {
        QTest::addColumn<QVariantList>("item");
        QTest::addColumn<std::optional<PaymentReceived>>("expected");
        const QByteArray channel = kPaymentChannel.toUtf8();
        QTest::newRow("status 1") << message(channel, R"({"data":{"data":{"payment_status":1,"amount":250}}})")
                                  << paid(Json(250));
        // The status is the number one, whether written as 1, 1.0 or 1.00.
        QTest::newRow("status 1.0") << message(channel, R"({"data":{"data":{"payment_status":1.0,"amount":250}}})")
                                    << paid(Json(250));
        QTest::newRow("amount as text") << message(channel, R"({"data":{"data":{"payment_status":1,"amount":"250"}}})")
                                        << paid(Json("250"));
        QTest::newRow("no amount") << message(channel, R"({"data":{"data":{"payment_status":1}}})")
                                   << paid(std::nullopt);
        // Text "1" is not the number 1. Amounts are looser: the row "amount as text" keeps "250"
        // as given.
        QTest::newRow("status as text") << message(channel, R"({"data":{"data":{"payment_status":"1"}}})")
                                        << std::optional<PaymentReceived>();
        QTest::newRow("status 0") << message(channel, R"({"data":{"data":{"payment_status":0}}})")
                                  << std::optional<PaymentReceived>();
        QTest::newRow("status 2") << message(channel, R"({"data":{"data":{"payment_status":2}}})")
                                  << std::optional<PaymentReceived>();
        QTest::newRow("status true") << message(channel, R"({"data":{"data":{"payment_status":true}}})")
                                     << std::optional<PaymentReceived>();
        QTest::newRow("no status") << message(channel, R"({"data":{"data":{"amount":250}}})")
                                   << std::optional<PaymentReceived>();
        QTest::newRow("status one level up")
            << message(channel, R"({"data":{"payment_status":1}})") << std::optional<PaymentReceived>();
        // The wanted name, payment_result_12_15, is a prefix of this one, so a check by prefix
        // would take the payment of another channel.
        QTest::newRow("another channel") << message("payment_result_12_150",
                                                    R"({"data":{"data":{"payment_status":1}}})")
                                         << std::optional<PaymentReceived>();
        // A confirmation comes over the same link as the messages and names the right channel;
        // only its first part tells it apart.
        QTest::newRow("subscribe confirmation")
            << QVariantList{QByteArray("subscribe"), channel, qint64(1)} << std::optional<PaymentReceived>();
        // From here to "short item" the input is malformed at a different depth each time: the
        // payload, its top level, the inner data, and the item itself, which lacks its third part.
        // Each must give an empty result rather than a failure.
        QTest::newRow("not JSON") << message(channel, "paid") << std::optional<PaymentReceived>();
        QTest::newRow("list payload") << message(channel, "[1]") << std::optional<PaymentReceived>();
        QTest::newRow("data not an object") << message(channel, R"({"data":[1]})") << std::optional<PaymentReceived>();
        QTest::newRow("short item") << QVariantList{QByteArray("message"), channel} << std::optional<PaymentReceived>();
        QTest::newRow("status 1.00") << message(channel, R"({"data":{"data":{"payment_status":1.00,"amount":250}}})")
                                     << paid(Json(250));
        // A double cannot hold this value: the next one above 1 is about 2.2e-16 away, so
        // 1.0000000000000001 rounds to exactly 1.0. Comparing the parsed number would accept it,
        // so the status has to be judged by how it is written.
        QTest::newRow("fraction above 1 that reads as 1.0")
            << message(channel, R"({"data":{"data":{"payment_status":1.0000000000000001}}})")
            << std::optional<PaymentReceived>();
        // The same from below: doubles just under 1 are about 1.1e-16 apart, so
        // 0.99999999999999999 also rounds to 1.0.
        QTest::newRow("fraction below 1 that reads as 1.0")
            << message(channel, R"({"data":{"data":{"payment_status":0.99999999999999999}}})")
            << std::optional<PaymentReceived>();
        // Equal to one in value, but the exponent form is not among the accepted spellings.
        QTest::newRow("status 1e0") << message(channel, R"({"data":{"data":{"payment_status":1e0}}})")
                                    << std::optional<PaymentReceived>();
        // Many JSON parsers keep the last of two equal keys, which would read this as paid. A
        // payload with a repeated key is refused as a whole.
        QTest::newRow("repeated status, paid last")
            << message(channel, R"({"data":{"data":{"payment_status":0,"payment_status":1}}})")
            << std::optional<PaymentReceived>();
        QTest::newRow("repeated amount") << message(channel,
                                                    R"({"data":{"data":{"payment_status":1,"amount":1,"amount":250}}})")
                                         << std::optional<PaymentReceived>();
        // The repeat is outside the payment data, and the message is still refused.
        QTest::newRow("repeated key elsewhere")
            << message(channel, R"({"data":{"data":{"payment_status":1}},"x":{"a":1,"a":2}})")
            << std::optional<PaymentReceived>();
        // A key counts as repeated only within one object. Here "amount" stands at two levels, and
        // the inner one, 5, is the one read.
        QTest::newRow("same key in two objects")
            << message(channel, R"({"data":{"data":{"payment_status":1,"amount":5},"amount":7}})") << paid(Json(5));
        // The status must sit directly in the inner data object; one found deeper down does not
        // count.
        QTest::newRow("status inside a list")
            << message(channel, R"({"data":{"data":{"list":[{"payment_status":1}]}}})")
            << std::optional<PaymentReceived>();
    }
    void readsOnlyAPaymentOnItsChannel() {
        QFETCH(QVariantList, item);
        QFETCH(std::optional<PaymentReceived>, expected);
        QCOMPARE(readPaymentResult(item, kPaymentChannel), expected);
    }

    // The bill is 195400 in each row, and an equal or larger amount covers it. An amount that
    // cannot be read covers nothing.
    void anAmountCoversTheBillAsANumber_data() {
        QTest::addColumn<std::optional<PaymentReceived>>("received");
        QTest::addColumn<bool>("covers");
        QTest::newRow("equal") << paid(Json(195400)) << true;
        QTest::newRow("more") << paid(Json(200000.5)) << true;
        QTest::newRow("less") << paid(Json(195399)) << false;
        QTest::newRow("numeric text") << paid(Json("195400")) << true;
        // The currency sign makes the whole text unreadable; the digits in front of it are not
        // picked out.
        QTest::newRow("other text") << paid(Json("195.400 đ")) << false;
        QTest::newRow("text with a thousands point") << paid(Json("195.400")) << false;
        QTest::newRow("text with a thousands comma") << paid(Json("195,400")) << false;
        QTest::newRow("text with a decimal comma") << paid(Json("195400,5")) << false;
        QTest::newRow("none") << paid(std::nullopt) << false;
    }
    void anAmountCoversTheBillAsANumber() {
        QFETCH(std::optional<PaymentReceived>, received);
        QFETCH(bool, covers);
        // Reading through the optional without a check is sound because each row is built with
        // paid(), which never gives an empty one. A new row must keep to that.
        QCOMPARE(amountCoversBill(received->amount, 195400), covers);
    }

    // A whole number the app cannot hold is no amount, never a wrapped one.
    // A grouped text could be 195400 or 195.4: it is no amount, so the cashier is asked.
    void aGroupedTextIsNoAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<JsonNumber>>("read");
        // In these rows a point followed by three digits is taken as possible grouping and
        // refused, while one or two digits after it read as decimals: "195.400" gives nothing,
        // "195400.5" gives 195400.5 and "1.50" gives 1.5.
        QTest::newRow("thousands point") << QStringLiteral("195.400") << std::optional<JsonNumber>();
        QTest::newRow("millions") << QStringLiteral("1.195.400") << std::optional<JsonNumber>();
        QTest::newRow("thousands comma") << QStringLiteral("195,400") << std::optional<JsonNumber>();
        // Whole text must come back as a qint64 number, not as a double.
        QTest::newRow("whole") << QStringLiteral("195400") << std::optional(JsonNumber(qint64(195400)));
        QTest::newRow("decimal") << QStringLiteral("195400.5") << std::optional(JsonNumber(195400.5));
        QTest::newRow("two decimals") << QStringLiteral("1.50") << std::optional(JsonNumber(1.5));
    }
    void aGroupedTextIsNoAmount() {
        QFETCH(QString, text);
        QFETCH(std::optional<JsonNumber>, read);
        QCOMPARE(reportedAmount(JsonValue(Json(text.toStdString()))), read);
    }

    void anAmountBeyondSixtyFourBitsIsUnreadable_data() {
        QTest::addColumn<Json>("amount");
        QTest::addColumn<std::optional<JsonNumber>>("read");
        QTest::newRow("largest signed") << Json(std::numeric_limits<qint64>::max())
                                        << std::optional(JsonNumber(std::numeric_limits<qint64>::max()));
        // The sum is done in quint64, where 9223372036854775807 + 1 fits. Done in qint64 it would
        // overflow, which is undefined behaviour.
        QTest::newRow("one past it") << Json(quint64(std::numeric_limits<qint64>::max()) + 1)
                                     << std::optional<JsonNumber>();
        QTest::newRow("largest unsigned") << Json(std::numeric_limits<quint64>::max()) << std::optional<JsonNumber>();
        // reportedAmount only reads the number and does not judge its sign, so -5 comes back as
        // -5.
        QTest::newRow("negative") << Json(qint64(-5)) << std::optional(JsonNumber(qint64(-5)));
    }
    void anAmountBeyondSixtyFourBitsIsUnreadable() {
        QFETCH(Json, amount);
        QFETCH(std::optional<JsonNumber>, read);
        QCOMPARE(reportedAmount(JsonValue(amount)), read);
    }

    // Runs the same exchange with and without a server password, so both ways of logging in lead
    // to a working subscription.
    void receivesThePaymentPublishedOnItsChannel_data() {
        QTest::addColumn<std::optional<QByteArray>>("serverPassword");
        QTest::newRow("no password") << std::optional<QByteArray>();
        QTest::newRow("requirepass") << std::optional<QByteArray>("pay-secret");
    }
    void receivesThePaymentPublishedOnItsChannel() {
        QFETCH(std::optional<QByteArray>, serverPassword);
        RedisFixture redis;
        redis.setPassword(serverPassword);
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        // The fixture takes the password as bytes and the settings as text, hence the UTF-8
        // conversion; a null password stays null on both sides.
        storePaymentServer(redis.host(), redis.port(),
                           serverPassword ? std::optional<QString>(QString::fromUtf8(*serverPassword)) : std::nullopt);
        PaymentResultListener listener(15);
        QSignalSpy received(&listener, &PaymentResultListener::paymentReceived);
        QVERIFY(settle(listener.connectToServer()).done);
        QTRY_VERIFY2(listener.isConnected(), qPrintable(listener.errorMessage()));
        QCOMPARE(listener.channel(), kPaymentChannel);
        // PUBLISH and this count are answered by the server itself, so they prove the subscription
        // exists there and not only in the listener's own state.
        QCOMPARE(redis.subscriberCount(kPaymentChannel.toUtf8()), 1);

        // Redis answers PUBLISH with the number of receivers. Zero shows that the listener is not
        // subscribed to the neighbouring channel, so nothing had to be filtered out.
        QCOMPARE(redis.publish("payment_result_12_16", R"({"data":{"data":{"payment_status":1,"amount":9}}})"), 0);
        // This one does reach the listener, as the 1 shows, and must be dropped for its text
        // status. It is sent before the two real payments, so a wrong signal would show up at
        // index 0 below.
        QCOMPARE(redis.publish(kPaymentChannel.toUtf8(), R"({"data":{"data":{"payment_status":"1","amount":1}}})"), 1);
        QCOMPARE(redis.publish(kPaymentChannel.toUtf8(), R"({"data":{"data":{"payment_status":1,"amount":195400}}})"),
                 1);
        QCOMPARE(redis.publish(kPaymentChannel.toUtf8(), R"({"data":{"data":{"payment_status":1,"amount":7}}})"), 1);
        // Only the payments arrive, in the order published.
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(0).at(0).value<PaymentReceived>(), *paid(Json(195400)));
        QCOMPARE(received.at(1).at(0).value<PaymentReceived>(), *paid(Json(7)));
    }

    // Each failed step shows its own reason: no server, nothing listening, a name that is not found, a port out
    // of range, a server that wants a password (also when the stored one is empty) or refuses it, a peer that
    // never confirms the subscription.
    void failedAttemptsShowTheirText_data() {
        QTest::addColumn<QString>("peer"); // "redis", "stopped" or "silent"
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port"); // 0: the peer's
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<QString>("text");
        const S& s = S::current();
        const QString local = QStringLiteral("127.0.0.1");
        const std::optional<QString> none;
        // An empty host means no payment server is set up. The port 0 is replaced by the peer's in
        // the test, so the host alone decides this row.
        QTest::newRow("no payment server") << "redis" << QString() << qint64(0) << none
                                           << QStringLiteral("Máy chủ nhận dạng thanh toán chưa được thiết lập");
        QTest::newRow("nothing listens") << "stopped" << local << qint64(0) << none
                                         << AppException(QStringLiteral("Connection refused")).messageError;
        // The .invalid ending is reserved and never resolves, so the lookup fails on any network.
        QTest::newRow("unknown name") << "redis" << QStringLiteral("payment.invalid") << qint64(0) << none
                                      << s.payment_server_not_found();
        // TCP ports end at 65535. Cut to 16 bits, 70000 would become 4464 and the listener would
        // try a wrong but valid port; the text must name the number as stored.
        QTest::newRow("port out of range") << "redis" << local << qint64(70000) << none
                                           << AppException(QStringLiteral("Invalid port: 70000")).messageError;
        QTest::newRow("no password stored")
            << "redis" << local << qint64(0) << none << s.payment_server_wants_password();
        QTest::newRow("empty password is no password")
            << "redis" << local << qint64(0) << std::optional<QString>(QString()) << s.payment_server_wants_password();
        QTest::newRow("wrong password") << "redis" << local << qint64(0)
                                        << std::optional<QString>(QStringLiteral("wrong-secret"))
                                        << s.payment_server_password_refused();
        QTest::newRow("subscription never confirmed")
            << "silent" << local << qint64(0) << none
            << AppException(QStringLiteral("Connection timed out")).messageError;
    }
    void failedAttemptsShowTheirText() {
        QFETCH(QString, peer);
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(std::optional<QString>, password);
        QFETCH(QString, text);
        RedisFixture redis;
        // Set for all rows, so a row that reaches this server without the right password must be
        // refused.
        redis.setPassword("pay-secret");
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        if (peer == QLatin1String("stopped"))
            redis.stop();
        QTcpServer silent;
        // Keeps the accepted sockets open, since a closed one would look like a dropped link and
        // not like silence. It is declared after the server on purpose: the sockets are children
        // of the server, so they must be deleted before it, or they would be deleted twice.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                held.emplace_back(socket);
        });
        const quint16 peerPort = peer == QLatin1String("silent") ? silent.serverPort() : redis.port();
        storePaymentServer(host, port ? port : peerPort, password);
        // Only the silent row is meant to run into the time limit, so it gets 300 ms. The others
        // get 5 s, enough for their own error to come first.
        PaymentResultListener listener(15, nullptr,
                                       std::chrono::milliseconds(peer == QLatin1String("silent") ? 300 : 5000));
        QSignalSpy changes(&listener, &PaymentResultListener::stateChanged);
        // The attempt has to end as done even when it fails; the failure is told by the listener's
        // state and text.
        QVERIFY(settle(listener.connectToServer()).done);
        QTRY_VERIFY(!listener.isConnecting());
        QVERIFY(!listener.isConnected());
        QCOMPARE(listener.errorMessage(), text);
        // The server's password and the wrong one both contain "secret", so this one check shows
        // that neither leaks into the text for the user.
        QVERIFY(!listener.errorMessage().contains(QStringLiteral("secret")));
        QVERIFY(changes.size() >= 2);
        // Asked only where the real server was the peer and still runs; a refused login must leave
        // no subscription behind.
        if (peer == QLatin1String("redis"))
            QCOMPARE(redis.subscriberCount(kPaymentChannel.toUtf8()), 0);
    }

    void aDroppedSubscriptionShowsAsFailedAndCanReconnect() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        storePaymentServer(redis.host(), redis.port(), std::nullopt);
        PaymentResultListener listener(15);
        QSignalSpy received(&listener, &PaymentResultListener::paymentReceived);
        QVERIFY(settle(listener.connectToServer()).done);
        QTRY_VERIFY(listener.isConnected());

        // The listener is idle here, so it has to notice the closed connection by itself, without
        // sending a command.
        redis.stop();
        QTRY_VERIFY(!listener.isConnected());
        QVERIFY(!listener.errorMessage().isEmpty());

        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        // The settings are not stored again, so this works only if the fixture comes back on the
        // port it had before. The same listener object is used, which shows that a failed link
        // does not spoil it.
        QVERIFY(settle(listener.connectToServer()).done);
        QTRY_VERIFY(listener.isConnected());
        // Exactly one receiver: the old subscription is gone and the new one was not made twice.
        QCOMPARE(redis.publish(kPaymentChannel.toUtf8(), R"({"data":{"data":{"payment_status":1,"amount":5}}})"), 1);
        QTRY_COMPARE(received.size(), 1);
    }

    // A payment server that stops answering while the guest pays: the link pings it, as the home link does, and
    // drops the subscription once a PING goes unanswered, so the page tells that a result can no longer arrive.
    void aServerThatStopsAnsweringDropsTheLink() {
        ScriptedRedisServer server;
        // The handler gives no bytes back for PING, while the connection stays open. No socket
        // error will tell of the trouble, so only the unanswered ping can.
        server.answer("PING", [](const QList<QByteArray>&) { return QByteArray(); });
        storePaymentServer(QStringLiteral("127.0.0.1"), server.port(), std::nullopt);
        // Short times keep the test quick; the 20 s limit below leaves room for a slow machine.
        PaymentResultListener listener(15, nullptr, std::chrono::seconds(2), std::chrono::milliseconds(100));
        QVERIFY(settle(listener.connectToServer()).done);
        QVERIFY(listener.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!listener.isConnected(), 20000);
        QVERIFY(server.countOf("PING") >= 1);
        QVERIFY(listener.wasInterrupted());
        QVERIFY(!listener.errorMessage().isEmpty());
    }

    // A payment server that breaks the protocol, before or after confirming: the link is dropped and shows as
    // failed, never as connected; the process lives.
    void aBrokenServerShowsAsFailed_data() {
        // A row with bytes in the second column lets the login succeed and breaks the link
        // afterwards. An empty second column means the AUTH answer alone must make the attempt
        // fail.
        QTest::addColumn<QByteArray>("authAnswer");
        QTest::addColumn<QByteArray>("afterConfirmation");
        QTest::newRow("AUTH answered twice") << QByteArray("+OK\r\n+OK\r\n") << QByteArray();
        // A well-formed message array, but sent where a status reply to AUTH is due, before any
        // subscription exists.
        QTest::newRow("AUTH answered by a push item")
            << QByteArray("*3\r\n$7\r\nmessage\r\n$1\r\nx\r\n$1\r\ny\r\n") << QByteArray();
        // The channel part is the integer 5 (":5") and not a bulk string, so reading it as bytes
        // without a check would go wrong.
        QTest::newRow("channel that is not a text")
            << QByteArray("+OK\r\n") << QByteArray("*3\r\n$7\r\nmessage\r\n:5\r\n$2\r\nhi\r\n");
        // A regular unsubscribe item has three parts: kind, channel and remaining count. This one
        // ends after the channel, so reading a third part would run past the end.
        QTest::newRow("unsubscribe of two items")
            << QByteArray("+OK\r\n") << QByteArray("*2\r\n$11\r\nunsubscribe\r\n$1\r\nx\r\n");
        // Only the header comes, with no items behind it. Reserving room for the announced
        // 2147483647 items would exhaust memory before any of them arrived.
        QTest::newRow("array of 2^31 - 1 items") << QByteArray("+OK\r\n") << QByteArray("*2147483647\r\n");
        // The channel is right and 20 bytes long as announced, but the payload header promises
        // 1073741824 bytes that never follow.
        QTest::newRow("bulk of a gigabyte")
            << QByteArray("+OK\r\n")
            << QByteArray("*3\r\n$7\r\nmessage\r\n$20\r\npayment_result_12_15\r\n$1073741824\r\n");
    }
    void aBrokenServerShowsAsFailed() {
        QFETCH(QByteArray, authAnswer);
        QFETCH(QByteArray, afterConfirmation);
        ScriptedRedisServer server;
        server.answer("AUTH", [authAnswer](const QList<QByteArray>&) { return authAnswer; });
        // A password is stored so that the listener sends AUTH at all; without one the scripted
        // answer would never be used.
        storePaymentServer(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("pay-secret"));
        PaymentResultListener listener(15, nullptr, std::chrono::seconds(5));
        QSignalSpy received(&listener, &PaymentResultListener::paymentReceived);
        QVERIFY(settle(listener.connectToServer()).done);
        if (!afterConfirmation.isEmpty()) {
            QVERIFY(listener.isConnected());
            // The 1 is the number of subscribers reached, which makes sure the broken bytes went
            // to this listener.
            QCOMPARE(server.sendToSubscribers(afterConfirmation), 1);
        }
        // A bulk too big to hold ends by the stall timer (5 s), past QTRY's default wait.
        QTRY_VERIFY_WITH_TIMEOUT(!listener.isConnected(), 20000);
        QVERIFY(!listener.isConnecting());
        QVERIFY(!listener.errorMessage().isEmpty());
        // Interrupted means that a working link was lost. Rows that fail during AUTH were never
        // connected, so they must show an error without this mark.
        QCOMPARE(listener.wasInterrupted(), !afterConfirmation.isEmpty());
        QVERIFY(received.isEmpty());
    }

    // A result that comes before the confirmation, or with it in one read, is not lost.
    void aResultSentDuringTheSubscriptionIsReceived_data() {
        QTest::addColumn<bool>("beforeConfirmation");
        QTest::newRow("before the confirmation") << true;
        QTest::newRow("right after it") << false;
    }
    void aResultSentDuringTheSubscriptionIsReceived() {
        QFETCH(bool, beforeConfirmation);
        ScriptedRedisServer server;
        const QByteArray result =
            respMessage(kPaymentChannel.toUtf8(), R"({"data":{"data":{"payment_status":1,"amount":7}}})");
        // Both parts leave as one answer, so the listener may find them in a single read. It has
        // to handle whatever follows the confirmation in the buffer, and keep a message that
        // stands in front of it.
        server.answer("SUBSCRIBE", [&](const QList<QByteArray>& command) {
            const QByteArray confirmation = ScriptedRedisServer::confirmations(command);
            return beforeConfirmation ? result + confirmation : confirmation + result;
        });
        storePaymentServer(QStringLiteral("127.0.0.1"), server.port(), std::nullopt);
        PaymentResultListener listener(15);
        QSignalSpy received(&listener, &PaymentResultListener::paymentReceived);
        QVERIFY(settle(listener.connectToServer()).done);
        // A message ahead of the confirmation must not spoil the attempt: the link still ends up
        // connected.
        QVERIFY(listener.isConnected());
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).value<PaymentReceived>(), *paid(Json(7)));
    }

    void closingDropsTheSubscription() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        storePaymentServer(redis.host(), redis.port(), std::nullopt);
        // Held by pointer so that it can be destroyed in the middle of the test, while the server
        // is still there to be asked.
        auto listener = std::make_unique<PaymentResultListener>(15);
        QVERIFY(settle(listener->connectToServer()).done);
        QTRY_VERIFY(listener->isConnected());
        QCOMPARE(redis.subscriberCount(kPaymentChannel.toUtf8()), 1);
        // Destroying the listener is the only closing step. The server learns of it a little
        // later, so the count is polled until it falls to 0.
        listener.reset();
        QTRY_COMPARE(redis.subscriberCount(kPaymentChannel.toUtf8()), 0);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file; without it the meta-object code would be missing at link time.
ZANTHOR_TEST(PaymentResultListenerTest)
#include "tst_payment_result_listener.moc"
