/*
 * Drives the session's account operations against the fixture's back end and judges them by their
 * traces: the stored login values, the event in the session events, the selection and the request
 * bodies received. Every test starts from the state init() builds, with a stored token, order 15
 * selected at table 1, a product in the cart and a clock at 8:00. A test then routes a reply or
 * moves the clock, runs one operation until it settles, and compares those traces.
 */
#include "home_fixture.h"
#include "support/test_registry.h"
#include "ui/session/menu_reload.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "support/manual_clock.h"

using namespace zanthor::test;

namespace {

const QString kLoginPath = QStringLiteral("/v1/login");

// The username is what a switch sends as "email". The password differs from the ones the tests
// type, so the request body shows which of the two was used.
WaiterModel waiterMinh() {
    WaiterModel waiter;
    waiter.id = 32;
    waiter.name = QStringLiteral("Minh");
    waiter.username = QStringLiteral("minh.tran");
    // What the orders reply carries; never sent.
    waiter.password = QStringLiteral("minh-secret-2");
    return waiter;
}

} // namespace

// Logout, account switch, the waiter-code check and the daily menu reload.
class WaiterSessionTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    // Counts calls of the function that stands for the menu reload. Qt Test runs all tests on one
    // object, so init() sets it back to zero.
    int m_menuReloads = 0;
    std::shared_ptr<ManualClock> m_clock;
    // These accessors go through the fixture's pointers on each call, so they follow whatever
    // objects the fixture holds at that moment.
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    CartSelection& cart() { return *m_fixture.cart; }
    WaiterSession& session() { return *m_fixture.session; }

private Q_SLOTS:
    void init() {
        m_menuReloads = 0;
        // Made before the fixture starts, because the override built by clockAt takes this
        // pointer. The tests keep it to move the time later.
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 8, 0));
        // The provider's value is itself a function: reading the provider counts nothing, only
        // calling what it returns does.
        m_fixture.init(
            {override(menuReloadProvider, [this](Ref&) { return std::function<void()>([this] { ++m_menuReloads; }); }),
             clockAt(m_clock)});
        // Waited for, so that the token is stored before the test body begins.
        wait(LocalStorage::setToken(QStringLiteral("old-token")));
        selection().setTables({tableNamed(1, QStringLiteral("Bàn 1"))});
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        // Gives logout a stored selection to remove. If this comparison fails, Qt Test skips the
        // test function, so no test runs on a half-built state.
        QCOMPARE(cart().addProductToOrder(ProductModel{}), std::nullopt);
    }
    void cleanup() { m_fixture.cleanup(); }

    void logoutForgetsTheLoginAndTheSelection() {
        // The check began while a token was stored; only a check made anew sees it gone.
        const Subscription checking = m_fixture.container->listen(checkLoginProvider, [](const auto&) {});
        QList<HomeEvent> events;
        const Subscription listening =
            sessionEvents().listen(&SessionEventState::event, [&events](HomeEvent event) { events << event; });

        QVERIFY(settle(session().logout()).done);
        // Both the order and the number of events count: the start of the logout is announced
        // once, then its success.
        QCOMPARE(events, (QList<HomeEvent>{HomeEvent::onLogout, HomeEvent::logoutSuccess}));
        QCOMPARE(LocalStorage::getToken(), QString());
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
        QCOMPARE(selection().state().orderSelect, std::nullopt);
        // The login check is asynchronous and may still be running when the logout settles, so the
        // test polls until it has a value.
        QTRY_VERIFY(m_fixture.container->read(checkLoginProvider).hasValue());
        QCOMPARE(m_fixture.container->read(checkLoginProvider).value(), false);
    }

    void switchingLogsInWithTheTypedPassword() {
        // Starts at 1 so that the 2 expected below can only come from the switch.
        LocalStorage::setTypeOrderWaiter(1);
        // Taken before the switch, to show that the provider gives the new account's data
        // afterwards and not the earlier value.
        const LoginResponse before = m_fixture.container->read(userInfoProvider);
        m_fixture.backend().routeJson("POST", kLoginPath,
                                      R"({"status":200,"token":"minh-token","data":{"id":32,"name":"Minh"},)"
                                      R"("restaurant":{"id":12,"name":"Phở Hà Nội"},"waiter_id":32})");

        QVERIFY(settle(session().switchAccount(waiterMinh(), QStringLiteral("typed-by-minh"))).done);
        const Json sent = parseJson(m_fixture.lastBody(kLoginPath).toUtf8());
        QCOMPARE(QString::fromStdString(sent["email"].get<std::string>()), QStringLiteral("minh.tran"));
        // The typed text, not the password the waiter model carries.
        QCOMPARE(QString::fromStdString(sent["password"].get<std::string>()), QStringLiteral("typed-by-minh"));
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("minh-token"));
        QCOMPARE(LocalStorage::getTypeOrderWaiter(), 2);
        QVERIFY(m_fixture.container->read(userInfoProvider) != before);
        QCOMPARE(m_fixture.container->read(userInfoProvider).waiterId, 32);
        QCOMPARE(sessionEvents().state().event, HomeEvent::switchAccountSuccess);
        QCOMPARE(selection().state().orderSelect, std::nullopt);
    }

    // A refused switch, or a reply that carries no token, leaves the working login and the selection as they were.
    void aRefusedSwitchKeepsTheSelection_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // The text expected after the fixed opening of the error message: the server's own message
        // in the first row, the app's wording in the second.
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << QByteArray(R"({"status":401,"message":"Sai mật khẩu"})") << 401
                                        << QStringLiteral("Sai mật khẩu");
        // Answers with status 200 and full account data, so only the absent token marks it as a
        // refusal.
        QTest::newRow("no token") << QByteArray(R"({"status":200,"data":{"id":32,"name":"Minh"},)"
                                                R"("restaurant":{"id":12,"name":"Phở Hà Nội"},"waiter_id":32})")
                                  << 200 << S::current().login_without_token();
    }
    void aRefusedSwitchKeepsTheSelection() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, reason);
        // The whole stored login is captured, so a change to any compared part of it by the failed
        // switch would show.
        const auto before = LocalStorage::getDataLogin();
        m_fixture.backend().routeJson("POST", kLoginPath, reply, status);
        // The operation settles normally even when refused; the refusal is reported through the
        // event and its message.
        QVERIFY(settle(session().switchAccount(waiterMinh(), QStringLiteral("wrong"))).done);
        QCOMPARE(sessionEvents().state().event, HomeEvent::errorInfo);
        QCOMPARE(sessionEvents().getMessageError(), QStringLiteral("Chuyển tài khoản thất bại.\nSự cố: ") + reason);
        QCOMPARE(selection().state().orderSelect->id, 15);
        QCOMPARE(LocalStorage::getToken(), QStringLiteral("old-token"));
        QCOMPARE(LocalStorage::getDataLogin(), before);
    }

    void waiterCodeCheck_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // Empty means the code was accepted; otherwise it holds the text explaining why not.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("accepted") << QByteArray(R"({"data":{"checkCode":true}})") << 200 << std::optional<QString>();
        // A wrong code also comes with status 200; the flag in the data decides, and the text is
        // the app's own. In the next row the text comes from the server's message.
        QTest::newRow("refused") << QByteArray(R"({"data":{"checkCode":false}})") << 200
                                 << std::optional<QString>(S::current().verificationCodeIsIncorrect());
        QTest::newRow("server fails") << QByteArray(R"({"message":"Máy chủ bận"})") << 500
                                      << std::optional<QString>("Máy chủ bận");
    }
    void waiterCodeCheck() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, answer);
        m_fixture.backend().routeJson("POST", "/v1/qr-code", reply, status);
        const auto checked = settle(session().checkCode(QStringLiteral(" 1234 ")));
        // There are two optionals here: the outer one tells that the check finished with a value,
        // the inner one is the answer, empty when accepted.
        QVERIFY(checked.value);
        QCOMPARE(*checked.value, answer);
        // The result goes to the caller only; no event is raised, even when the server fails.
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
        // The code is sent as typed, with its surrounding spaces.
        QVERIFY(m_fixture.lastBody(QStringLiteral("/v1/qr-code")).contains(QStringLiteral(" 1234 ")));
    }

    void theMenuReloadsOnceADayFromFivePastNine_data() {
        QTest::addColumn<std::optional<DateTime>>("lastReload");
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<int>("reloads");
        const auto yesterday = std::optional<DateTime>(DateTime::local(2026, 3, 4, 20, 0));
        QTest::newRow("before nine") << yesterday << DateTime::local(2026, 3, 5, 8, 59) << 0;
        QTest::newRow("at 9:05") << yesterday << DateTime::local(2026, 3, 5, 9, 5) << 1;
        // The minute matters after nine o'clock too: 10:03 expects no reload, while 10:05 with the
        // same last reload expects one.
        QTest::newRow("at 10:03") << yesterday << DateTime::local(2026, 3, 5, 10, 3) << 0;
        QTest::newRow("at 10:05") << yesterday << DateTime::local(2026, 3, 5, 10, 5) << 1;
        // The last reload was at 7:00 on the same day, so the date alone rules out another,
        // although the time of day would allow it.
        QTest::newRow("loaded today") << std::optional<DateTime>(DateTime::local(2026, 3, 5, 7, 0))
                                      << DateTime::local(2026, 3, 5, 10, 5) << 0;
        // With no stored time there is nothing to compare with, and no reload is expected.
        QTest::newRow("never loaded") << std::optional<DateTime>() << DateTime::local(2026, 3, 5, 10, 5) << 0;
    }
    void theMenuReloadsOnceADayFromFivePastNine() {
        QFETCH(std::optional<DateTime>, lastReload);
        QFETCH(DateTime, now);
        QFETCH(int, reloads);
        // Skipped for the "never loaded" row, which needs the value to stay unset.
        if (lastReload)
            LocalStorage::setLastReloadMenu(*lastReload);
        // Must come before the check, which would otherwise see the 8:00 set in init().
        m_clock->set(now);
        session().checkReloadMenu();
        QCOMPARE(m_menuReloads, reloads);
    }
};

ZANTHOR_TEST(WaiterSessionTest)
#include "tst_waiter_session.moc"
