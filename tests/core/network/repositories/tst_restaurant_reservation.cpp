/*
 * Runs the payment-dialog calls and the reservation calls against the fixture's fake backend and
 * checks both directions: the request that went out and the value, error text or report that came
 * back. A test may first replace a route, then passes the repository call to settle, which yields
 * either a value or a failure, and afterwards reads the recorded request from the backend. Failure
 * tests go one step further and wait for the reports the failure causes. The fixture is shared by
 * both repositories, so routes and login data must be changed before the call they are meant for.
 */
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "base/config/enums.h"
#include "base/l10n/l10n.h"
#include "core/network/repositories/reservation_repository_impl.h"
#include "core/network/repositories/restaurant_repository_impl.h"

using zanthor::test::appExceptionText;
using zanthor::test::FakeReply;
using zanthor::test::fixture;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

using QueryPairs = QList<QPair<QString, QString>>;

// The failure tables hold this enum in a column, and QTest moves column values through the
// meta-type system. The macro has to stand at global scope, so it cannot move into the namespace
// below.
Q_DECLARE_METATYPE(AppLogAction)

namespace {

// Only the start of the error text: it ends in a line break and details may follow. Rows that use
// it therefore set exact to false or are compared with startsWith.
const QString kMalformed = QStringLiteral("😭 Lỗi định dạng dữ liệu\n");

// One bill for every call that takes one. The table name has an accented letter and a space, so
// the tests can see both UTF-8 and escaping at work.
ApiBankParam sampleBill() {
    ApiBankParam param;
    param.order.id = 17;
    param.order.code = QStringLiteral("HN-0017");
    param.order.tableName = QStringLiteral("Bàn 3");
    // The half has to survive as 125500.5 in the query and in the JSON body, with no rounding and
    // no exponent form.
    param.totalBill = 125500.5;
    return param;
}

// Pairs come back decoded and in the order sent, so comparing the list also checks parameter order
// and duplicates. Use it only after a call that has requested this path, since the recorded
// request is dereferenced directly.
QueryPairs queryOf(const QString& path, RepositoryFixture& fx) {
    return fx.backend().lastRequest(path)->query.queryItems(QUrl::FullyDecoded);
}

// Start and end are two times on the same day, 09:00 and 21:30. The requests are expected to carry
// 2026-03-05 for both, which shows that the time of day is dropped.
GetReservationParam dayParam() {
    return {.restaurantId = 12, .start = DateTime::local(2026, 3, 5, 9), .end = DateTime::local(2026, 3, 5, 21, 30)};
}

} // namespace

// The payment-dialog calls of the restaurant repository and the reservation repository.
class TestRestaurantReservation : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Members are built in order of declaration, so both repositories have to stay below fx, whose
    // client and stored data they take.
    RestaurantRepositoryImpl restaurant{fx.client(), fx.storedData()};
    ReservationRepositoryImpl reservations{fx.client()};

private slots:
    // QTest runs init and cleanup around each data row, not only around each test function, so a
    // row does not rely on the one before it.
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    void paymentMethods() {
        const auto done = settle(restaurant.getPaymentMethod(17));

        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        const auto request = fx.backend().lastRequest("/v1/get-payment-method");
        QCOMPARE(request->method, QByteArray("GET"));
        // The device id is asked for a second time here, so this holds only while makeDeviceId
        // gives the same id on repeated calls.
        QCOMPARE(queryOf("/v1/get-payment-method", fx),
                 (QueryPairs{{"order_id", "17"}, {"device_id", fx.storedData()->makeDeviceId()}}));
        const QList<PaymentMethod> methods = *done.value;
        QCOMPARE(methods.size(), 3);
        QCOMPARE(methods[0].name, QStringLiteral("Tiền mặt"));
        // A missing VAT flag has to stay distinct from false: the first method has no value, the
        // second has an explicit false.
        QCOMPARE(methods[0].isVat, std::nullopt);
        QCOMPARE(methods[1].isVat, std::optional<bool>(false));
        QVERIFY(methods[1].isBank);
        QCOMPARE(methods[2].key, 5);
        QVERIFY(methods[2].isGateway);
    }

    // The bill's requests carry the stored restaurant, or null without login data.
    void billRequests_data() {
        // The restaurant id is kept as text because it is used twice: as a query value and pasted
        // unquoted into the expected JSON.
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("restaurantId");
        QTest::newRow("logged in") << true << QStringLiteral("12");
        QTest::newRow("no login data") << false << QStringLiteral("null");
    }

    // Sends the same bill through three calls. The first two carry it as query parameters and
    // share one expected list; the QR call carries it as a JSON body and is compared as text.
    void billRequests() {
        QFETCH(bool, loggedIn);
        QFETCH(QString, restaurantId);
        if (!loggedIn)
            fx.storeLogin(std::nullopt);
        // The position of each pair counts in the comparison. Without login data the query holds
        // the word null as the value of restaurant_id; the parameter is not left out.
        const QueryPairs bill{{"restaurant_id", restaurantId},
                              {"order_id", "17"},
                              {"table_name", QStringLiteral("Bàn 3")},
                              {"total_bill", "125500.5"}};

        const auto banks = settle(restaurant.getBanks(sampleBill()));
        QVERIFY2(!banks.failure, qPrintable(appExceptionText(banks.failure)));
        QCOMPARE(queryOf("/v1/get-bank-information", fx), bill);
        // queryOf decodes, so the escaping has to be checked on the raw query: à becomes the two
        // bytes C3 A0, and the space becomes %20 and not a plus sign.
        QVERIFY(fx.backend().lastRequest("/v1/get-bank-information")->rawQuery.contains("B%C3%A0n%203"));
        QCOMPARE(banks.value->size(), 1);
        QCOMPARE(banks.value->at(0).code, std::optional<QString>(QStringLiteral("VCB01")));
        QCOMPARE(banks.value->at(0).bankNumber, QStringLiteral("1023456789"));
        QCOMPARE(banks.value->at(0).listPaymentId, QList<qint64>{2});

        const auto gateway = settle(restaurant.getPaymentGateway(sampleBill(), 5));
        QVERIFY2(!gateway.failure, qPrintable(appExceptionText(gateway.failure)));
        // The payment method goes in front of the bill's pairs, so the expected list is built by
        // prepending it.
        QCOMPARE(queryOf("/v1/get-payment-gateway", fx), (QueryPairs{{"payment_method", "5"}} + bill));
        QCOMPARE(gateway.value->status, std::optional<qint64>(200));
        QCOMPARE(gateway.value->message, std::optional<QString>(QStringLiteral("Thành công")));
        // The link is put together from the running backend's own address, so no host or port is
        // fixed in the test.
        QCOMPARE(gateway.value->url,
                 std::optional<QString>(fx.backend().baseUrl() + QStringLiteral("/pay?order_id=17")));

        const auto qr = settle(restaurant.getQrDynamicPayment(sampleBill(), QStringLiteral("VCB01"), 2));
        QVERIFY2(!qr.failure, qPrintable(appExceptionText(qr.failure)));
        QCOMPARE(fx.backend().lastRequest("/v2/generate-qr-code")->method, QByteArray("POST"));
        // Comparing the body as text pins key order and number format as well as values. The %1
        // has no quotes around it: 12 becomes a JSON number and null becomes a JSON null, not the
        // string "null".
        QCOMPARE(
            fx.lastBody("/v2/generate-qr-code"),
            QStringLiteral(R"({"payment_method":2,"restaurant_id":%1,"order_id":17,"table_name":"Bàn 3","total_bill")"
                           R"(:125500.5,"code":"VCB01"})")
                .arg(restaurantId));
        QCOMPARE(qr.value->qrData, std::optional<QString>(QStringLiteral("00020101021238570010A000000727")));
        // The QR status keeps its JSON type and is compared as a JSON value, whereas the gateway
        // status above is a plain optional integer.
        QCOMPARE(qr.value->status, JsonValue(Json(200)));
    }

    // A reply without data is a record whatever its status; the caller reads 407 as already paid.
    void alreadyPaid() {
        // The 407 stands inside the JSON body. Both calls get this same reply, and each must
        // return a record without its payload instead of throwing.
        const QByteArray paid = R"({"data":null,"message":"Đơn hàng đã được thanh toán","status":407})";
        fx.backend().routeJson("POST", "/v2/generate-qr-code", paid);
        fx.backend().routeJson("GET", "/v1/get-payment-gateway", paid);

        // The code and the method number are passed on as given. The body checks below confirm
        // that the code key is still sent and that -1 is not replaced or dropped.
        const auto qr = settle(restaurant.getQrDynamicPayment(sampleBill(), QString(), -1));
        QVERIFY2(!qr.failure, qPrintable(appExceptionText(qr.failure)));
        QCOMPARE(qr.value->qrData, std::nullopt);
        QCOMPARE(qr.value->message, std::optional<QString>(QStringLiteral("Đơn hàng đã được thanh toán")));
        QCOMPARE(qr.value->status, JsonValue(Json(407)));
        QVERIFY(fx.lastBody("/v2/generate-qr-code").endsWith(QStringLiteral("\"code\":\"\"}")));
        QVERIFY(fx.lastBody("/v2/generate-qr-code").startsWith(QStringLiteral(R"({"payment_method":-1,)")));

        const auto gateway = settle(restaurant.getPaymentGateway(sampleBill(), 5));
        QVERIFY2(!gateway.failure, qPrintable(appExceptionText(gateway.failure)));
        QCOMPARE(gateway.value->url, std::nullopt);
        QCOMPARE(gateway.value->status, std::optional<qint64>(407));
        // An already paid order is an ordinary result here, so neither call may leave a report.
        QVERIFY(fx.reports().isEmpty());
    }

    // The lookup sends the tax code as its only parameter, with no restaurant or device id, and
    // maps the reply to code, company name and address.
    void taxInfo() {
        const auto done = settle(restaurant.getMInvoiceTaxInfo(QStringLiteral("0101234567")));

        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        QCOMPARE(queryOf("/v1/get-information-tax", fx), (QueryPairs{{"tax_code", "0101234567"}}));
        QCOMPARE(done.value->taxCode, QStringLiteral("0101234567"));
        QCOMPARE(done.value->companyName, QStringLiteral("Công ty TNHH Phở Hà Nội"));
        QCOMPARE(done.value->address, QStringLiteral("12 Hàng Bạc, Hoàn Kiếm, Hà Nội"));
    }

    // Every failure is thrown with its own text and reported under its action and address.
    void restaurantFailures_data() {
        // The call column selects the repository method in restaurantFailures, while method and
        // path say which route gets the reply; the two must agree or the prepared reply is not the
        // one served. The exact column chooses between comparing the whole text and only its
        // start.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<AppLogAction>("action");

        // The reply is well formed and names a company, yet the call has to fail with the no-data
        // text.
        QTest::newRow("empty tax code") << "tax" << QByteArray("GET") << "/v1/get-information-tax"
                                        << FakeReply::json(
                                               R"({"status":200,"data":{"ma_so_thue":"","ten_cty":"Công ty ma"}})")
                                        << S::current().no_data() << true << AppLogAction::getInfoByTaxCode;
        QTest::newRow("tax code refused")
            << "tax" << QByteArray("GET") << "/v1/get-information-tax"
            << FakeReply::json(R"({"message":"Mã số thuế không hợp lệ"})", 422)
            << QStringLiteral("Mã số thuế không hợp lệ") << true << AppLogAction::getInfoByTaxCode;
        // A quoted "407" is refused, although the number 407 is accepted in alreadyPaid: the
        // status is not converted from text.
        QTest::newRow("gateway status as text")
            << "gateway" << QByteArray("GET") << "/v1/get-payment-gateway"
            << FakeReply::json(R"({"data":null,"message":"Đã thanh toán","status":"407"})") << kMalformed << false
            << AppLogAction::getPaymentGateway;
        // The payload may be null, as in alreadyPaid, but a number in its place is a format error
        // and is not turned into text.
        QTest::newRow("qr data not a text") << "qr" << QByteArray("POST") << "/v2/generate-qr-code"
                                            << FakeReply::json(R"({"data":12345,"message":null,"status":200})")
                                            << kMalformed << false << AppLogAction::getBankGenerateQrCode;
        // The body has no message to show, so the text falls back to the one for the HTTP status.
        QTest::newRow("qr server error") << "qr" << QByteArray("POST") << "/v2/generate-qr-code"
                                         << FakeReply{.status = 500, .body = "{}"} << AppException::statusText(500)
                                         << true << AppLogAction::getBankGenerateQrCode;
        // The data key is absent altogether. The list of methods has no meaning without it, so
        // this is a format error.
        QTest::newRow("methods without data")
            << "methods" << QByteArray("GET") << "/v1/get-payment-method" << FakeReply::json(R"({"status":200})")
            << kMalformed << false << AppLogAction::getPaymentMethod;
        // A body that is not JSON at all gives the general error text; kMalformed is for JSON
        // whose shape is wrong.
        QTest::newRow("banks not json") << "banks" << QByteArray("GET") << "/v1/get-bank-information"
                                        << FakeReply{.body = "<html>Bad gateway</html>", .contentType = "text/html"}
                                        << QStringLiteral("Có lỗi không mong muốn xảy ra. Vui lòng thử lại!") << true
                                        << AppLogAction::getBankPayment;
        QTest::newRow("banks unauthorised")
            << "banks" << QByteArray("GET") << "/v1/get-bank-information"
            << FakeReply::json(R"({"message":"Phiên đăng nhập đã hết hạn"})", 401)
            << QStringLiteral("Phiên đăng nhập đã hết hạn") << true << AppLogAction::getBankPayment;
    }

    // Each row replaces one route, makes one call and checks two results of the same failure: the
    // text thrown to the caller and the report sent.
    void restaurantFailures() {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(AppLogAction, action);
        fx.backend().route(method, path, reply);

        // The calls return different result types, so only the failure, whose type they share, is
        // kept from each.
        std::exception_ptr failure;
        // The last branch has no test of its own: "banks" ends there, and so would a misspelt or
        // new name. A new kind of call needs its own branch here.
        if (call == QLatin1String("tax"))
            failure = settle(restaurant.getMInvoiceTaxInfo(QStringLiteral("0101234567"))).failure;
        else if (call == QLatin1String("gateway"))
            failure = settle(restaurant.getPaymentGateway(sampleBill(), 5)).failure;
        else if (call == QLatin1String("qr"))
            failure = settle(restaurant.getQrDynamicPayment(sampleBill(), QStringLiteral("VCB01"), 2)).failure;
        else if (call == QLatin1String("methods"))
            failure = settle(restaurant.getPaymentMethod(17)).failure;
        else
            failure = settle(restaurant.getBanks(sampleBill())).failure;

        const QString thrown = appExceptionText(failure);
        if (exact)
            QCOMPARE(thrown, text);
        else
            QVERIFY2(thrown.startsWith(text), qPrintable(thrown));
        // value(0) gives an empty string when no report has arrived, so the next check fails
        // cleanly and does not index past the end.
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY2(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(action)), qPrintable(report));
        // Takes what follows the marker on the address line of the report.
        const QString api = RepositoryFixture::reportLine(report, QStringLiteral("*- API: * "));
        QString address = fx.backend().baseUrl() + path;
        // Underscores are escaped with a backslash in the report, so the expected address gets the
        // same treatment. None of the current paths has one, but a row such as /v1/a_b would need
        // it. Only the start is compared because a query may follow.
        QVERIFY2(api.startsWith(address.replace('_', QStringLiteral("\\_"))), qPrintable(api));
        // A GET carries its parameters in the reported address, so a question mark must be there;
        // a POST has them in the body, so there must be none.
        QCOMPARE(api.contains(QLatin1Char('?')), method == "GET");
    }

    // The list is read after the days are synchronised, whatever the sync's boolean.
    void list_data() {
        // The sync column is the inline reply to the first request. The list column holds either a
        // fixture file name or inline JSON; routeJson is given both forms.
        QTest::addColumn<QByteArray>("sync");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("count");
        QTest::newRow("synced") << QByteArray(R"({"data":{"status":200,"data":true}})")
                                << QByteArray("restaurant/reservations.json") << 2;
        // A false from the sync is no failure: the list is still read and still yields two
        // reservations.
        QTest::newRow("not synced") << QByteArray(R"({"data":{"status":200,"data":false}})")
                                    << QByteArray("restaurant/reservations.json") << 2;
        QTest::newRow("empty list") << QByteArray(R"({"data":{"status":200,"data":true}})")
                                    << QByteArray(R"({"data":{"status":200,"data":[]}})") << 0;
    }

    // One getReservations call makes two requests: a POST that synchronises the days, then a GET
    // for the list. The test checks what each carries, their order, and then the decoded records.
    void list() {
        QFETCH(QByteArray, sync);
        QFETCH(QByteArray, list);
        QFETCH(int, count);
        fx.backend().routeJson("POST", "/v1/reservation/sync", sync);
        fx.backend().routeJson("GET", "/v1/reservation", list);

        const auto done = settle(reservations.getReservations(dayParam()));

        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        const auto syncRequest = fx.backend().lastRequest("/v1/reservation/sync");
        QCOMPARE(
            QString::fromUtf8(syncRequest->body),
            QStringLiteral(
                R"({"restaurant_id":12,"reservation_date_start":"2026-03-05","reservation_date_end":"2026-03-05"})"));
        // The raw query is compared, so the order of the parameters and the unescaped dates are
        // both fixed.
        QCOMPARE(fx.backend().lastRequest("/v1/reservation")->rawQuery,
                 QStringLiteral("restaurant_id=12&reservation_date_start=2026-03-05&reservation_date_end=2026-03-05"));
        QStringList order;
        // Paths are collected in the order the backend recorded them, and the first position of
        // each is compared. The checks above have already read both requests, so both are present.
        for (const auto& request : fx.backend().requests())
            order << request.path;
        QVERIFY(order.indexOf(QStringLiteral("/v1/reservation/sync")) <
                order.indexOf(QStringLiteral("/v1/reservation")));
        QCOMPARE(done.value->size(), count);
        // The checks below read elements 0 and 1, which an empty list does not have.
        if (count == 0)
            return;
        const ReservationModel first = done.value->at(0);
        QCOMPARE(first.id, JsonValue(Json(501)));
        QCOMPARE(first.status, 1);
        QCOMPARE(first.guest, 6);
        QCOMPARE(first.tableId, (QList<qint64>{3, 4}));
        QVERIFY(first.hasBirthday);
        QCOMPARE(first.customer->name, std::optional<QString>(QStringLiteral("Trần Minh Hà")));
        // rawData keeps the object as received. An update sends that object back, so values such
        // as the deposit must still be in it.
        QCOMPARE(first.rawData->json().at("deposit").get<qint64>(), 200000);
        // The second reservation has no table name, which has to stay an absent value.
        QCOMPARE(done.value->at(1).table, std::nullopt);
        QCOMPARE(done.value->at(1).status, 2);
    }

    // A failing sync is reported twice and the list is not asked for; a failing list is reported once.
    void listFailures_data() {
        // The length of the reported column also tells where the failure lies: two actions mean
        // the sync failed, one means the list did. listFailures depends on this.
        QTest::addColumn<QByteArray>("sync");
        QTest::addColumn<FakeReply>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QList<AppLogAction>>("reported");

        // The failure is reported once under the sync's own action and once more under that of the
        // call around it.
        const QList<AppLogAction> twice{AppLogAction::checkReservationSync, AppLogAction::getReservations};
        // This 423 is inside the data object of the reply, and it alone must make the call fail
        // with the matching text.
        QTest::newRow("sync locked") << QByteArray(R"({"data":{"status":423,"data":null}})")
                                     << FakeReply::json("restaurant/reservations.json")
                                     << AppException::fromStatusCode(423).messageError << true << twice;
        // A missing status gives a general retry text, unlike a status of the wrong type, which
        // counts as a format error in the next row.
        QTest::newRow("sync without status")
            << QByteArray(R"({"data":{"data":true}})") << FakeReply::json("restaurant/reservations.json")
            << QStringLiteral("Có lỗi xảy ra, vui lòng thử lại!") << true << twice;
        QTest::newRow("sync status as text")
            << QByteArray(R"({"data":{"status":"200","data":true}})") << FakeReply::json("restaurant/reservations.json")
            << kMalformed << false << twice;
        // 2^32 + 423: narrowed to 32 bits it would read as "locked".
        QTest::newRow("sync status beyond 32 bits")
            << QByteArray(R"({"data":{"status":4294967719,"data":null}})")
            << FakeReply::json("restaurant/reservations.json") << kMalformed << false << twice;
        // Cut to an integer, 423.5 would become 423 and be taken for "locked"; it has to be
        // refused as malformed.
        QTest::newRow("sync status with a fraction")
            << QByteArray(R"({"data":{"status":423.5,"data":null}})") << FakeReply::json("restaurant/reservations.json")
            << kMalformed << false << twice;
        // The outer status of 200 does not stand in for the inner one: without the data object the
        // sync fails.
        QTest::newRow("sync without data")
            << QByteArray(R"({"status":200})") << FakeReply::json("restaurant/reservations.json") << kMalformed << false
            << twice;
        QTest::newRow("list server error")
            << QByteArray(R"({"data":{"status":200,"data":true}})") << FakeReply{.status = 503, .body = "{}"}
            << AppException::statusText(503) << true << QList<AppLogAction>{AppLogAction::getReservations};
        // One bad element fails the whole list; it is not skipped.
        QTest::newRow("list element not an object")
            << QByteArray(R"({"data":{"status":200,"data":true}})")
            << FakeReply::json(R"({"data":{"status":200,"data":[501]}})") << kMalformed << false
            << QList<AppLogAction>{AppLogAction::getReservations};
    }

    // Sets both routes even when the sync is due to fail, so a list request made by mistake would
    // be answered and recorded.
    void listFailures() {
        QFETCH(QByteArray, sync);
        QFETCH(FakeReply, list);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(QList<AppLogAction>, reported);
        fx.backend().routeJson("POST", "/v1/reservation/sync", sync);
        fx.backend().route("GET", "/v1/reservation", list);

        const QString thrown = appExceptionText(settle(reservations.getReservations(dayParam())).failure);

        if (exact)
            QCOMPARE(thrown, text);
        else
            QVERIFY2(thrown.startsWith(text), qPrintable(thrown));
        // Both sides are booleans: with two reported actions the list must not have been
        // requested, with one it must have been. requestsTo has to match the whole path, because
        // the sync's path starts with the same text.
        QCOMPARE(fx.backend().requestsTo(QStringLiteral("/v1/reservation")).isEmpty(), reported.size() == 2);
        const QStringList reports = fx.waitForReports(int(reported.size()));
        // Equal sizes are also what makes indexing reports in the loop below valid.
        QCOMPARE(reports.size(), reported.size());
        // Reports travel on their own requests, so their order is not asserted.
        QStringList heads;
        QStringList expected;
        // The heading is the first line of each report, and its expected start is built from the
        // action's display name.
        for (qsizetype i = 0; i < reported.size(); ++i) {
            heads << reports[i].section(QLatin1Char('\n'), 0, 0);
            expected << QStringLiteral("*🐛 ") + appLogActionDisplayName(reported[i]);
        }
        // Both lists are sorted so that reports are paired by heading and not by arrival. Only the
        // start is compared, as a heading may go on after the name.
        heads.sort();
        expected.sort();
        for (qsizetype i = 0; i < heads.size(); ++i)
            QVERIFY2(heads[i].startsWith(expected[i]), qPrintable(heads[i]));
    }

    // The raw object goes back with the five keys replaced in place; without one only the five are sent.
    void update_data() {
        // fromList decides whether the record has a raw object behind it, idAsText whether the id
        // is a JSON string or number. Either form must lead to the same address ending in 501.
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<bool>("idAsText");
        QTest::newRow("read from the list, id as number") << true << false;
        QTest::newRow("built here, id as text") << false << true;
    }

    // Edits the record, sends it, and compares the body as text, so key order and types are
    // checked too.
    void update() {
        QFETCH(bool, fromList);
        QFETCH(bool, idAsText);
        ReservationModel reservation;
        // Only a record read through the repository has the raw object to send back, so this row
        // fetches the list first.
        if (fromList) {
            const auto listed = settle(reservations.getReservations(dayParam()));
            QVERIFY2(!listed.failure, qPrintable(appExceptionText(listed.failure)));
            reservation = listed.value->at(0);
        }
        reservation.status = 15;
        reservation.statusName = QStringLiteral("Đã huỷ");
        // The record built here has no table and no table ids, which shows that they are sent as
        // null and [] and not left out.
        reservation.table = fromList ? std::optional<QString>(QStringLiteral("Bàn 5")) : std::nullopt;
        reservation.tableId = fromList ? QList<qint64>{5} : QList<qint64>{};
        const JsonValue id = idAsText ? JsonValue(Json("501")) : JsonValue(Json(501));

        const auto done = settle(reservations.updateReservation(id, reservation));

        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        // The call hands back the record it was given, edits included.
        QCOMPARE(*done.value, reservation);
        const auto request = fx.backend().lastRequest("/v1/reservation/status/501");
        QCOMPARE(request->method, QByteArray("PUT"));
        if (!fromList) {
            // The integer status 15 leaves as the text "15", and the id appears only in the
            // address, not in this body.
            QCOMPARE(QString::fromUtf8(request->body),
                     QStringLiteral(
                         R"({"status":"15","status_name":"Đã huỷ","table":null,"table_id":[],"is_update":false})"));
            return;
        }
        // The expected body starts from the same fixture element the record was read from.
        // Assigning to an existing key keeps its place, and the last two checks confirm it: id is
        // still first and deposit still last, so nothing was appended.
        Json expected = parseJson(fixture(QStringLiteral("restaurant/reservations.json")))["data"]["data"][0];
        expected["status"] = "15";
        expected["status_name"] = "Đã huỷ";
        expected["table"] = "Bàn 5";
        expected["table_id"] = Json::array({5});
        expected["is_update"] = false;
        QCOMPARE(QString::fromUtf8(request->body), dumpJson(expected));
        QVERIFY(request->body.startsWith(R"({"id":501,"customer":)"));
        QVERIFY(request->body.endsWith("\"deposit\":200000}"));
    }

    // On a refusal the server's message becomes the thrown text, and one report names the action
    // and the address. That address is compared in full, since this PUT has no query.
    void updateRefused() {
        fx.backend().routeJson("PUT", "/v1/reservation/status/501", R"({"message":"Đặt bàn đã bị huỷ"})", 409);

        const auto done = settle(reservations.updateReservation(JsonValue(Json(501)), ReservationModel{}));

        QCOMPARE(appExceptionText(done.failure), QStringLiteral("Đặt bàn đã bị huỷ"));
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(AppLogAction::updateReservation)));
        QCOMPARE(RepositoryFixture::reportLine(report, QStringLiteral("*- API: * ")),
                 fx.backend().baseUrl() + QStringLiteral("/v1/reservation/status/501"));
    }

    void detail_data() {
        // The failure column holds the expected start of the error text; the row that finds the
        // reservation leaves it out.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("found") << FakeReply::json("restaurant/reservation_detail.json") << QString();
        QTest::newRow("data is a list") << FakeReply::json(R"({"data":{"status":200,"data":[]}})") << kMalformed;
        QTest::newRow("not found") << FakeReply::json(R"({"message":"Không tìm thấy đặt bàn"})", 404)
                                   << QStringLiteral("Không tìm thấy đặt bàn");
    }

    void detail() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        fx.backend().route("GET", "/v1/reservation/detail/501", reply);

        const auto done = settle(reservations.getReservationById(QStringLiteral("501")));

        QCOMPARE(fx.backend().lastRequest("/v1/reservation/detail/501")->method, QByteArray("GET"));
        if (!failure.isEmpty()) {
            // A prefix check serves both kinds of row: the format error, which may have details
            // after it, and the server's own message.
            QVERIFY2(appExceptionText(done.failure).startsWith(failure), qPrintable(appExceptionText(done.failure)));
            // A failed detail request is reported under the same action as the list; it has none
            // of its own.
            QVERIFY(fx.waitForReports(1).value(0).startsWith(QStringLiteral("*🐛 ") +
                                                             appLogActionDisplayName(AppLogAction::getReservations)));
            return;
        }
        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        // Two steps: the outer dereference of done.value gives the call's result, which has to be
        // dereferenced again to reach the record.
        const ReservationModel found = **done.value;
        QCOMPARE(found.status, 3);
        QCOMPARE(found.table, std::optional<QString>(QStringLiteral("Bàn 3")));
        QCOMPARE(found.tableId, QList<qint64>{3});
        QCOMPARE(found.rawData->json().at("deposit").get<qint64>(), 200000);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include after this line is needed for the
// build.
ZANTHOR_TEST(TestRestaurantReservation)
#include "tst_restaurant_reservation.moc"
