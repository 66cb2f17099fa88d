/*
 * Runs the user, category, product and order repositories and the waiters provider as the
 * application reaches them, read from a ProviderContainer that is built with the fixture's
 * overrides. A test sets the fake backend's reply where the default does not fit, settles the
 * call, and then looks at the result, at the request the backend recorded and, for logins and
 * waiter codes, at the report that was sent. Routes and login context have to be set before the
 * call that should meet them. Fixture and container are made anew for each test or data row.
 */
#include "support/fake_backend.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/config/enums.h"
#include "base/state/provider_container.h"
#include "core/network/repositories/category_repository.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/product_repository.h"
#include "core/network/repositories/user_repository.h"

using zanthor::test::kUnexpected;

using zanthor::test::appExceptionText;
using zanthor::test::FakeReply;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

namespace {

// The start of a report's text. The closing part after the name is included so that a display name
// which merely begins another one does not match.
QString heading(AppLogAction action) {
    return QStringLiteral("*🐛 ") + appLogActionDisplayName(action) + QStringLiteral("* - ");
}

} // namespace

// The user, category and product repositories and the waiters provider, through their providers.
class TestUserMenu : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Held by pointer so that init can build a new one and cleanup can release it at a chosen
    // moment.
    std::unique_ptr<ProviderContainer> container;

private slots:
    void init() {
        fx.init();
        // Comes after fx.init(), so the overrides are taken from a fixture that is already set up.
        container = std::make_unique<ProviderContainer>(fx.overrides());
    }
    void cleanup() {
        // Released before the fixture is cleaned up, because its providers were created from the
        // fixture's overrides.
        container.reset();
        fx.cleanup();
    }

    void loginSucceedsAndReportsWithoutSecrets() {
        const auto user = container->read(userRepositoryProvider);
        const auto done = settle(user->login(QStringLiteral("lan.nguyen"), QStringLiteral("mat-khau-9")));

        QCOMPARE(done.value->restaurant->id, 12);
        QCOMPARE(done.value->token, QStringLiteral("sample-access-token"));
        // The body is compared as exact text, so the order of the keys and the role being sent as
        // a number are part of the check.
        QCOMPARE(fx.lastBody("/v1/login"),
                 QStringLiteral(R"({"email":"lan.nguyen","password":"mat-khau-9","role":5})"));
        // value(0) gives an empty string when no report has arrived, so the checks below fail
        // instead of reading past the end of the list.
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY(report.startsWith(heading(AppLogAction::loginSuccess)));
        QCOMPARE(RepositoryFixture::reportLine(report, QStringLiteral("*- Error: * ")),
                 QStringLiteral("Đăng nhập mới"));
        const QStringList blocks = RepositoryFixture::codeBlocks(report);
        QVERIFY2(!blocks.value(0).contains(QStringLiteral("mat-khau-9")), qPrintable(blocks.value(0)));
        // Shows that the block really holds the login data. Without this, an empty block would
        // satisfy the password check above.
        QVERIFY(blocks.value(0).contains(QStringLiteral("lan.nguyen")));
        QCOMPARE(blocks.value(1), QStringLiteral("[200]"));
    }

    // A JSON message from the server is shown as it is. An HTML page has no such message, and the
    // expected text is then the general one, not the text AppException has for a bare status 502.
    void loginFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("401 with a message")
            << FakeReply{.status = 401, .body = R"({"message":"Sai mật khẩu"})"} << QStringLiteral("Sai mật khẩu");
        QTest::newRow("502 with html") << FakeReply{.status = 502,
                                                    .body = "<html>Bad gateway</html>",
                                                    .contentType = "text/html"}
                                       << kUnexpected;
    }

    void loginFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        // Has to be set before the call, as it decides the answer to it.
        fx.backend().route("POST", "/v1/login", reply);

        const auto done =
            settle(container->read(userRepositoryProvider)->login("lan.nguyen", QStringLiteral("mat-khau-9")));

        QCOMPARE(appExceptionText(done.failure), text);
        const QString report = fx.waitForReports(1).value(0);
        // A failed login is reported under login, a successful one under loginSuccess.
        QVERIFY(report.startsWith(heading(AppLogAction::login)));
        // Searches the whole report, since the password could also turn up outside the code
        // blocks, for instance in the error line.
        QVERIFY(!report.contains(QStringLiteral("mat-khau-9")));
    }

    void waiterCode() {
        const auto user = container->read(userRepositoryProvider);
        auto done = settle(user->checkCode(QStringLiteral("4821")));
        QVERIFY(done.value->data.checkCode);
        QCOMPARE(fx.lastBody("/v1/qr-code"), QStringLiteral(R"({"code":"4821"})"));

        // Gives the same path a new answer, so the same code is accepted by the first call and
        // refused by the second.
        fx.backend().routeJson("POST", "/v1/qr-code", R"({"message":"Mã không đúng"})", 403);
        done = settle(user->checkCode(QStringLiteral("4821")));
        QCOMPARE(appExceptionText(done.failure), QStringLiteral("Mã không đúng"));
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY(report.startsWith(heading(AppLogAction::checkCodeWaiter)));
        // The first code block is where the login report shows the user name; here it has to be
        // empty, so the code does not appear in it. value(0) also gives an empty string if the
        // report has no code block.
        QCOMPARE(RepositoryFixture::codeBlocks(report).value(0), QString());
    }

    void menu() {
        const auto categories = settle(container->read(categoryRepositoryProvider)->getCategory());
        QCOMPARE(categories.value->data.data.size(), 3);
        QCOMPARE(categories.value->data.data.constFirst().title, QStringLiteral("Phở & Bún"));

        auto products = settle(container->read(productRepositoryProvider)->getProductByCategory());
        QCOMPARE(products.value->data.data->size(), 7);
        // Without a category the parameter is still sent, with nothing after the equals sign.
        QCOMPARE(fx.backend().lastRequest("/v1/make-menu-search")->rawQuery, QStringLiteral("category="));

        fx.backend().routeJson("GET", "/v1/make-menu-search", R"({"data":{"status":200,"data":[]}})");
        products = settle(container->read(productRepositoryProvider)->getProductByCategory());
        // An empty menu counts as a success: there must be a value, and its list must exist and be
        // empty.
        QVERIFY(products.value);
        QVERIFY(products.value->data.data->isEmpty());

        // The argument replaces the empty value of the earlier calls, so 42 gives category=42.
        QVERIFY(settle(container->read(productRepositoryProvider)->getProductByCategory(42)).value);
        QCOMPARE(fx.backend().lastRequest("/v1/make-menu-search")->rawQuery, QStringLiteral("category=42"));
    }

    // The reply column holds either the name of a sample file or the JSON itself; both are handed
    // to routeJson in the same way.
    void waiters_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::newRow("sample") << QByteArray("restaurant/list_table_using.json") << 2;
        // This reply has the table lists but no list of waiters. That has to give an empty list,
        // not an error.
        QTest::newRow("no waiter list") << QByteArray(
                                               R"({"status":200,"data":{"not_use":[],"using":[],"user_using":[]}})")
                                        << 0;
    }

    void waiters() {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        fx.backend().routeJson("GET", "/v2/list-table-using", reply);

        // Kept in a local variable until the end of the test, so the provider has a listener while
        // it loads.
        Subscription watching = container->listen(waitersProvider, [](const AsyncValue<QList<WaiterModel>>&) {});
        // Runs the event loop and checks again until loading is over; the reply could not arrive
        // if the test simply went on.
        QTRY_VERIFY(!container->read(waitersProvider).isLoading());
        QCOMPARE(container->read(waitersProvider).value().size(), count);
    }

    // Each repository provider sends through the container's client: its login context and its ping.
    void repositoriesSendThroughTheGivenClient_data() {
        QTest::addColumn<QString>("repository");
        QTest::addColumn<QString>("path");
        QTest::newRow("user") << QStringLiteral("user") << QStringLiteral("/v1/qr-code");
        QTest::newRow("category") << QStringLiteral("category")
                                  << QStringLiteral("/v1/make-waiter-restaurant-category");
        QTest::newRow("product") << QStringLiteral("product") << QStringLiteral("/v1/make-menu-search");
        QTest::newRow("order") << QStringLiteral("order") << QStringLiteral("/v2/list-table-using");
    }

    void repositoriesSendThroughTheGivenClient() {
        QFETCH(QString, repository);
        QFETCH(QString, path);
        // Set before the call and looked for in the request's headers afterwards. The number has
        // to arrive as text: typeOrder 3 becomes the header value "3".
        fx.loginContext.token = QStringLiteral("token-of-the-context");
        fx.loginContext.deviceId = QStringLiteral("pos-device-7");
        fx.loginContext.typeOrder = 3;

        // A null exception_ptr converts to false, so this line requires success.
        QVERIFY(!callThrough(repository));

        const auto request = fx.backend().lastRequest(path);
        // Checked before the headers are read, because there is nothing to read if the path got no
        // request.
        QVERIFY(request);
        QCOMPARE(request->header("Authorization"), QByteArray("Bearer token-of-the-context"));
        QCOMPARE(request->header("x-device-id"), QByteArray("pos-device-7"));
        QCOMPARE(request->header("x-status-order"), QByteArray("3"));

        // With the server marked as not answering, the second call must fail before it sends
        // anything: the backend still counts one request for the path, the one from the first
        // call.
        fx.serverAnswers = false;
        QVERIFY(callThrough(repository));
        QCOMPARE(fx.backend().requestsTo(path).size(), 1);
    }

private:
    // The failure of one call of the named repository, read from the container.
    std::exception_ptr callThrough(const QString& repository) {
        if (repository == QLatin1String("user"))
            return settle(container->read(userRepositoryProvider)->checkCode(QStringLiteral("4821"))).failure;
        if (repository == QLatin1String("category"))
            return settle(container->read(categoryRepositoryProvider)->getCategory()).failure;
        if (repository == QLatin1String("product"))
            return settle(container->read(productRepositoryProvider)->getProductByCategory()).failure;
        // Reached for "order" and also for any name not compared above, so a new row needs its own
        // branch.
        return settle(container->read(orderRepositoryProvider)->getOrders()).failure;
    }
};

ZANTHOR_TEST(TestUserMenu)
#include "tst_user_menu.moc"
