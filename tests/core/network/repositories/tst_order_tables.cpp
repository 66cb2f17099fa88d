/*
 * Checks how the repository reads the table list, creates and updates orders, locks an order and
 * asks whether it is locked. Tests script the fixture's fake back end or drop the login, settle
 * one repository call, and compare the result with the request sent and the report written. The
 * two lock checks share one address but treat status 423 differently: one returns it as an answer,
 * the other as a failure. Because reports are waited for, showing that a call wrote none takes a
 * second call that is known to write one.
 */
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "base/config/enums.h"
#include "core/network/repositories/order_repository_impl.h"

using zanthor::test::appExceptionText;
using zanthor::test::FakeReply;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

// Both optionals are test-data columns below, which Qt Test stores by meta-type. The declarations
// have to stay at global scope.
Q_DECLARE_METATYPE(std::optional<ReservationModel>)
Q_DECLARE_METATYPE(std::optional<WaiterModel>)

namespace {

// The create tests send this order in all rows, so its fields are fixed input for the three golden
// bodies.
OrderModel tableOrder() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    order.misc = QStringLiteral(R"({"order_code":"HK-0015"})");
    return order;
}

} // namespace

// Orders, tables and locks: getOrders, createAndUpdateOrder, lockOrder and the two lock checks.
class TestOrderTables : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Built from fx, so it has to stay below it: members are initialised in declaration order.
    OrderRepositoryImpl repository{fx.client(), fx.storedData(), fx.ping()};

private slots:
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    // Reads the fixture's standard reply and checks each list separately, so a list filled from
    // the wrong key shows up in the counts 3, 2 and 2.
    void getOrdersReadsTablesOrdersAndWaiters() {
        const auto done = settle(repository.getOrders());
        QVERIFY(done.value);
        QCOMPARE(done.value->data.notUse.size(), 3);
        QCOMPARE(done.value->data.using_.size(), 2);
        QCOMPARE(done.value->data.userUsing.constFirst().id, 15);
        QCOMPARE(done.value->data.waiters->size(), 2);
        // The printer lookups use this same address with type_order and printer_type. The plain
        // table list has to go out with no query at all.
        QCOMPARE(fx.backend().lastRequest("/v2/list-table-using")->rawQuery, QString());
        // A successful call leaves no report behind.
        QVERIFY(fx.reports().isEmpty());
    }

    // The scripted reply lacks the "using" list and is expected to fail. The report quotes enough
    // of the reply to show the waiter's name, but the password next to it has to be gone.
    void getOrdersFailureReportLeavesOutWaiterPasswords() {
        fx.backend().routeJson(
            "GET", "/v2/list-table-using",
            R"({"status":200,"data":{"not_use":[],"user_using":[],"waiters":[{"id":1,"name":"Lan","password":"lan-secret-1"}]}})");

        const auto done = settle(repository.getOrders());

        QVERIFY(done.failure);
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(AppLogAction::getOrders)));
        // Shows that the reply really is in the report; without this the password check below
        // would also pass on a report that left the reply out.
        QVERIFY(report.contains(QStringLiteral("Lan")));
        QVERIFY(!report.contains(QStringLiteral("lan-secret-1")));
    }

    // The rows vary login, tables, reservation, sale flag and receiving waiter together, and each
    // has its own golden body. Optional columns need the explicit std::optional type so that the
    // stored type matches the column.
    void createAndUpdateOrderBody_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QList<qint64>>("tableIds");
        QTest::addColumn<std::optional<ReservationModel>>("reservation");
        QTest::addColumn<bool>("withSale");
        QTest::addColumn<std::optional<WaiterModel>>("transfer");
        QTest::addColumn<QString>("body");

        ReservationModel reservation;
        reservation.id = Json("RSV-88");
        reservation.saleName = QStringLiteral("Hoàng Mai");
        reservation.saleCode = QStringLiteral("S01");
        WaiterModel minh;
        minh.id = 32;

        QTest::newRow("new order with a reservation")
            << true << QList<qint64>{3, 7} << std::optional(reservation) << true << std::optional<WaiterModel>()
            << QStringLiteral("golden/create_order_reservation.txt");
        QTest::newRow("sale without a reservation")
            << true << QList<qint64>{5} << std::optional<ReservationModel>() << true << std::optional<WaiterModel>()
            << QStringLiteral("golden/create_order_sale.txt");
        // Passes a reservation while the sale flag is off, and also no tables and no login, so one
        // body covers how all of these are written when absent or switched off.
        QTest::newRow("transfer without sale or login")
            << false << QList<qint64>{} << std::optional(reservation) << false << std::optional(minh)
            << QStringLiteral("golden/create_order_transfer.txt");
    }

    // All arguments come from the row except the order itself, and the body is compared as exact
    // text, so key order counts.
    void createAndUpdateOrderBody() {
        QFETCH(bool, loggedIn);
        QFETCH(QList<qint64>, tableIds);
        QFETCH(std::optional<ReservationModel>, reservation);
        QFETCH(bool, withSale);
        QFETCH(std::optional<WaiterModel>, transfer);
        QFETCH(QString, body);
        if (!loggedIn)
            fx.storeLogin(std::nullopt);

        const auto done =
            settle(repository.createAndUpdateOrder(tableIds, tableOrder(), reservation, withSale, transfer));

        QVERIFY(done.value);
        // The id is taken from the reply: 17, not the 15 of the order that was passed in.
        QCOMPARE(done.value->orderId, 17);
        QCOMPARE(fx.lastBody("/v1/make-dine-in-orders"), QString::fromUtf8(zanthor::test::fixture(body).trimmed()));
    }

    // Locking sends status_lock 0. The device id is read from the stored data when the text is
    // built, so the test holds for whatever id the fixture has.
    void lockOrderSendsStatusLockZero() {
        QVERIFY(settle(repository.lockOrder(15)).value);
        const auto sent = parseJson(fx.backend().lastRequest("/v1/lock-order")->body);
        QCOMPARE(
            toQString(sent.dump()),
            QStringLiteral(R"({"order_id":15,"status_lock":0,"device_id":"%1"})").arg(fx.storedData()->makeDeviceId()));
    }

    // The check column picks the method: true for checkStatusLockOrder, false for
    // getStatusLockOrder. Status 423 gives the first a value of true and no failure, but makes the
    // second fail with the server's message, or with the standard status text when there is none.
    void lockChecks_data() {
        QTest::addColumn<bool>("check");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure"); // empty: no failure
        QTest::addColumn<bool>("locked");

        const QString status423 = AppException::statusText(423);
        QTest::newRow("check 200") << true << FakeReply{.body = "{}"} << QString() << false;
        QTest::newRow("check 423") << true << FakeReply{.status = 423, .body = "{}"} << QString() << true;
        // Only 423 means locked. Another error status such as 404 is still a failure for the
        // checking method.
        QTest::newRow("check 404") << true << FakeReply{.status = 404, .body = "{}"} << AppException::statusText(404)
                                   << false;
        QTest::newRow("status 200") << false << FakeReply{.body = "{}"} << QString() << false;
        QTest::newRow("status 423 with a message")
            << false << FakeReply{.status = 423, .body = R"({"message":"Đơn đang thanh toán"})"}
            << QStringLiteral("Đơn đang thanh toán") << false;
        QTest::newRow("status 423 without a message")
            << false << FakeReply{.status = 423, .body = "{}"} << status423 << false;
    }

    void lockChecks() {
        QFETCH(bool, check);
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        QFETCH(bool, locked);
        fx.backend().route("GET", "/v1/status-lock-order", reply);

        QString failed;
        // Stays false for getStatusLockOrder, whose value is not looked at, so those rows have
        // false in the locked column.
        bool result = false;
        if (check) {
            const auto done = settle(repository.checkStatusLockOrder(15));
            failed = failureText(done);
            // A failed call has no value and counts as not locked, which matches the 404 row.
            result = done.value.value_or(false);
        } else {
            const auto done = settle(repository.getStatusLockOrder(15));
            failed = failureText(done);
        }

        QCOMPARE(failed, failure);
        QCOMPARE(result, locked);
        QCOMPARE(fx.backend().lastRequest("/v1/status-lock-order")->query.queryItemValue("order_id"),
                 QStringLiteral("15"));
        // Absence of a report cannot be waited for, so a lockOrder that is bound to fail is sent
        // afterwards. If the only report is the one for lockOrder, the check before it wrote none.
        // This includes the 423 that means locked.
        if (failure.isEmpty()) {
            // Only the failing call that follows is reported.
            fx.backend().routeJson("POST", "/v1/lock-order", "{}", 500);
            settle(repository.lockOrder(15));
            const QStringList reports = fx.waitForReports(1);
            QCOMPARE(reports.size(), 1);
            QVERIFY(reports[0].startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(AppLogAction::lockOrder)));
            return;
        }
        const QString report = fx.waitForReports(1).value(0);
        // The two methods share an address, so the action name is what tells their reports apart.
        const AppLogAction action = check ? AppLogAction::checkStatusLockOrder : AppLogAction::getStatusLockOrder;
        QVERIFY(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(action)));
        // Underscores in the reported address are escaped with a backslash, so order_id=15 is
        // expected as order\_id=15. The QString wrapper gives replace a modifiable string to work
        // on.
        QCOMPARE(
            RepositoryFixture::reportLine(report, QStringLiteral("*- API: * ")),
            QString(fx.backend().baseUrl() + QStringLiteral("/v1/status-lock-order?order_id=15")).replace("_", "\\_"));
    }
};

ZANTHOR_TEST(TestOrderTables)
#include "tst_order_tables.moc"
