/*
 * Checks the repository's calls for online orders, guest details, request decisions and chat:
 * which address and body they send with and without a login, and how they treat replies of the
 * wrong shape. Tests change the stored login, the scripted replies or the ping on the shared
 * fixture first, then settle the call and inspect the last request and the reports. A reply in the
 * wrong shape has to end as a reported data-format failure, not as an empty list.
 */
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_registry.h"

#include "base/config/app_config.h"
#include "base/config/enums.h"
#include "core/network/repositories/order_repository_impl.h"

using zanthor::test::appExceptionText;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

namespace {

// Only the code and the restaurant's note vary between tests. The name and the quantity of 1 are
// fixed, so the golden request bodies depend on them.
RequestOrderItemModel item(const QString& code, const QString& note) {
    RequestOrderItemModel dish;
    dish.codeProduct = code;
    dish.noteRestaurant = note;
    dish.name = QStringLiteral("Phở bò tái");
    dish.quantity = 1;
    return dish;
}

} // namespace

// Online orders, guests' requests and chat of the order repository.
class TestOrderOnline : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Has to be declared after fx, whose client, stored data and ping are passed to its
    // constructor.
    OrderRepositoryImpl repository{fx.client(), fx.storedData(), fx.ping()};

private slots:
    void init() {
        fx.init();
        // The chat address ends with this id, as in /chat/12/15/pos-device-1, so the routes in the
        // chat tests match only while it has this value.
        fx.storedData()->deviceId = QStringLiteral("pos-device-1");
    }
    void cleanup() { fx.cleanup(); }

    // Without a login the parameter is still sent, but with an empty value. The JSON body in
    // guestsBody uses null for the same case.
    void onlineOrdersOfTheRestaurant_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("query");
        QTest::newRow("logged in") << true << QStringLiteral("restaurant_id=12");
        QTest::newRow("no login") << false << QStringLiteral("restaurant_id=");
    }

    void onlineOrdersOfTheRestaurant() {
        QFETCH(bool, loggedIn);
        QFETCH(QString, query);
        // Drops the stored login before the call, since the restaurant id is taken from it.
        if (!loggedIn)
            fx.storeLogin(std::nullopt);

        const auto done = settle(repository.getOrderToOnline());

        QCOMPARE(fx.backend().lastRequest("/v1/user-order-line-item")->rawQuery, query);
        QVERIFY(done.value);
        QCOMPARE(done.value->size(), 1);
        // The dish sits three levels down: order, item group, then the list of dishes.
        QCOMPARE(done.value->constFirst().items.constFirst().listItem.constFirst().codeProduct, QStringLiteral("101"));
    }

    // Pairs each address with a reply and the number of entries expected. An empty list is a valid
    // answer with count 0, but an object in place of the list, or no data at all, is a failure.
    void listReplies_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count"); // -1: fails as a data-format error

        QTest::newRow("online empty") << "/v1/user-order-line-item" << QByteArray(R"({"data":[]})") << 0;
        QTest::newRow("online object") << "/v1/user-order-line-item" << QByteArray(R"({"data":{}})") << -1;
        QTest::newRow("guests empty") << "/v1/get-customer-info" << QByteArray(R"({"data":[]})") << 0;
        QTest::newRow("guests missing") << "/v1/get-customer-info" << QByteArray(R"({"status":200})") << -1;
        QTest::newRow("chat list") << "/chat/12/15/pos-device-1" << QByteArray("restaurant/chat_messages.json") << 2;
        // Chat differs from the other two: {"data":[]} is an empty result for online orders but a
        // format error here.
        QTest::newRow("chat object") << "/chat/12/15/pos-device-1" << QByteArray(R"({"data":[]})") << -1;
    }

    // The path column decides both the HTTP method to script and the repository method to call, so
    // a new row needs a path starting with one of the prefixes tested below.
    void listReplies() {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        fx.backend().routeJson(path.startsWith("/v1/get") ? "POST" : "GET", path, reply);

        // Starts at -1, the value the rows use for failure, so a call without a value compares
        // equal to the expected count.
        qsizetype got = -1;
        std::exception_ptr failure;
        if (path.startsWith("/v1/user")) {
            const auto done = settle(repository.getOrderToOnline());
            got = done.value ? done.value->size() : -1;
            failure = done.failure;
        } else if (path.startsWith("/v1/get")) {
            const auto done = settle(repository.getO2OCustomerInfo(15));
            got = done.value ? done.value->size() : -1;
            failure = done.failure;
        } else {
            // The order id comes first in the call but second in the address: (15, 12) requests
            // /chat/12/15/pos-device-1.
            const auto done = settle(repository.getChatMessages(15, 12));
            got = done.value ? done.value->size() : -1;
            failure = done.failure;
        }

        QCOMPARE(got, qsizetype(count));
        // Proves that the request reached the scripted path, so an expected failure cannot come
        // from a call that never went out.
        QVERIFY(fx.backend().lastRequest(path));
        if (count < 0) {
            // Checks the start of the text only; the whole text is printed when the check fails.
            QVERIFY2(appExceptionText(failure).startsWith(QStringLiteral("😭 Lỗi định dạng dữ liệu")),
                     qPrintable(appExceptionText(failure)));
            QCOMPARE(fx.waitForReports(1).size(), 1);
        }
    }

    void requestDecisionBody_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("body");
        QTest::newRow("accept") << true << QStringLiteral("golden/request_accept.txt");
        QTest::newRow("no login") << false << QStringLiteral("golden/request_accept_no_login.txt");
    }

    // The decision text, order id, request id, dishes and status number all end up in one body,
    // compared as exact text with the golden file for the login state.
    void requestDecisionBody() {
        QFETCH(bool, loggedIn);
        QFETCH(QString, body);
        if (!loggedIn)
            fx.storeLogin(std::nullopt);

        const auto done = settle(repository.updateStatusRequestOrderO2O(
            QStringLiteral("Ok"), 15, Json("req-501"), {item("101", QStringLiteral("Đã báo bếp"))}, 1));

        QVERIFY(done.value);
        QCOMPARE(fx.lastBody("/v1/update-status-user-order"),
                 QString::fromUtf8(zanthor::test::fixture(body).trimmed()));
    }

    // With the ping failing, the report is the remaining trace of what staff tried to send, so its
    // first code block has to contain the decision text.
    void requestDecisionReportsTheBodyWhenThePingFails() {
        fx.serverAnswers = false;
        const auto done = settle(repository.updateStatusRequestOrderO2O(QStringLiteral("Hết món"), 15, Json("req-501"),
                                                                        {item("101", QString())}, 2));

        QVERIFY(done.failure);
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY(report.startsWith(QStringLiteral("*🐛 ") +
                                  appLogActionDisplayName(AppLogAction::updateStatusRequestOrderO2O)));
        QVERIFY2(RepositoryFixture::codeBlocks(report).value(0).contains(QStringLiteral("Hết món")),
                 qPrintable(report));
    }

    // Without a login restaurant_id stays in the body as null; the key is not left out.
    void guestsBody_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("body");
        QTest::newRow("logged in") << true << QStringLiteral(R"({"restaurant_id":12,"order_id":15})");
        QTest::newRow("no login") << false << QStringLiteral(R"({"restaurant_id":null,"order_id":15})");
    }

    // The fixture's standard reply is used in both rows, so the guest is read the same way with
    // and without a login, and only the body differs.
    void guestsBody() {
        QFETCH(bool, loggedIn);
        QFETCH(QString, body);
        if (!loggedIn)
            fx.storeLogin(std::nullopt);

        const auto done = settle(repository.getO2OCustomerInfo(15));

        QCOMPARE(done.value->constFirst().phone, QStringLiteral("0903123456"));
        QCOMPARE(fx.lastBody("/v1/get-customer-info"), body);
    }

    // Order 345 differs from the 15 used above, which shows that the id in the address follows the
    // argument and is not fixed.
    void chatComesFromTheRestaurantChatServer() {
        fx.backend().routeJson("GET", "/chat/12/345/pos-device-1", "restaurant/chat_messages.json");
        const auto done = settle(repository.getChatMessages(345, 12));
        QCOMPARE(done.value->size(), 2);
        QCOMPARE(done.value->constFirst().message, QStringLiteral("Cho mình xin thêm tương ớt"));
    }
};

ZANTHOR_TEST(TestOrderOnline)
#include "tst_order_online.moc"
