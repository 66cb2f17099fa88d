/*
 * Runs the customer and coupon repositories against the fixture's fake backend and pins down what
 * goes over the wire and what comes back. Each test sets a canned reply for a path, runs one
 * repository call to its end with settle, then checks the value or the failure and the request
 * body the backend received. The failure tests also wait for the error report, since a failed call
 * must both reach the caller and be logged. The fixture is shared by both repositories, and its
 * init and cleanup run around each test function and each data row.
 */
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "base/config/enums.h"
#include "core/network/repositories/coupon_repository_impl.h"
#include "core/network/repositories/customer_repository_impl.h"

using zanthor::test::appExceptionText;
using zanthor::test::FakeReply;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

namespace {

// Only the id is set, so an order_id of 15 in a sent body can come from nowhere else in the order.
OrderModel couponOrder() {
    OrderModel order;
    order.id = 15;
    return order;
}

} // namespace

// The customer and coupon repositories.
class TestCustomerCoupon : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Members are built in declaration order, so fx has to stay above the two repositories whose
    // initialisers call it.
    CustomerRepositoryImpl customers{fx.client(), fx.storedData()};
    CouponRepositoryImpl coupons{fx.client(), fx.storedData()};

private slots:
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    // A found guest comes as an object, an unknown phone as a list; both are read, not thrown.
    void findCustomer_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("policies");
        // This row gives routeJson the name of a sample reply, while the next row gives it the
        // JSON text itself through the same argument.
        QTest::newRow("found") << QByteArray("restaurant/find_customer.json") << true << 1;
        QTest::newRow("unknown phone") << QByteArray(R"({"data":{"status":200,"customer":[]}})") << false << 0;
    }

    void findCustomer() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        QFETCH(int, policies);
        fx.backend().routeJson("POST", "/v1/mock-api-promotion", reply);

        const auto done = settle(customers.findCustomer(couponOrder(), QStringLiteral("0903123456")));

        // Checked before the value is read: on a failure the test ends here with the exception's
        // text instead of reading through an empty value.
        QVERIFY2(!done.failure, qPrintable(appExceptionText(done.failure)));
        // The body is compared as text, so the order of the keys is pinned too. The restaurant id
        // 12 is no argument of the call; the repository adds it.
        QCOMPARE(fx.lastBody("/v1/mock-api-promotion"),
                 QStringLiteral(R"({"phone_number":"0903123456","restaurant_id":12,"order_id":15})"));
        // The raw JSON of the customer is kept, so an object and an empty list can still be told
        // apart after reading.
        QCOMPARE(done.value->data.customer.json().is_object(), found);
        // A reply without a policy list counts as 0 policies here, as in the row for the unknown
        // phone.
        QCOMPARE(done.value->data.data.value_or(QList<CustomerPolicyModel>{}).size(), policies);
    }

    void createCustomer_data() {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("sentBirthday");
        QTest::newRow("with birthday") << QStringLiteral("1990-08-15") << QStringLiteral("\"1990-08-15\"");
        // A missing birthday goes out as the string "0", in quotes, not as null and not as a
        // left-out key.
        QTest::newRow("no birthday") << QString() << QStringLiteral("\"0\"");
    }

    void createCustomer() {
        QFETCH(QString, birthday);
        QFETCH(QString, sentBirthday);
        fx.backend().routeJson("POST", "/v1/mock-api-customer", R"({"data":{"status":200,"data":{"id":78}}})");

        const auto done =
            settle(customers.createCustomer(couponOrder(), QStringLiteral("0987654321"), QStringLiteral("Minh"),
                                            QStringLiteral("Trần"), birthday, QStringLiteral("Nam")));

        // Comparing with a filled optional catches both a failed call, which leaves no value, and
        // a call that returned false.
        QCOMPARE(done.value, std::optional<bool>(true));
        // The placeholder takes the birthday with its quotes already on. The id card number and
        // the address are no arguments of the call, yet their keys are sent as null.
        QCOMPARE(fx.lastBody("/v1/mock-api-customer"),
                 QStringLiteral(R"({"phone":"0987654321","first_name":"Minh","last_name":"Trần","birthday":%1,"gender")"
                                R"(:"Nam","id_card_number":null,"address":null,"order_id":15})")
                     .arg(sentBirthday));
    }

    // Failures keep the order in the report; a reply of the wrong shape is a data-format failure.
    void customerFailures_data() {
        QTest::addColumn<bool>("create");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("find without status")
            << false << FakeReply::json(R"({"data":{"customer":[]}})") << QStringLiteral("😭 Lỗi định dạng dữ liệu\n");
        QTest::newRow("find refused") << false << FakeReply::json(R"({"message":"Số điện thoại không hợp lệ"})", 422)
                                      << QStringLiteral("Số điện thoại không hợp lệ");
        QTest::newRow("create without data")
            << true << FakeReply::json(R"({"status":200})") << QStringLiteral("😭 Lỗi định dạng dữ liệu\n");
        // The body has no message to show, so the text falls back to the one for the status code;
        // the refused row above shows the server's own message.
        QTest::newRow("create server error")
            << true << FakeReply{.status = 500, .body = "{}"} << AppException::statusText(500);
    }

    void customerFailures() {
        QFETCH(bool, create);
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        const QString path =
            create ? QStringLiteral("/v1/mock-api-customer") : QStringLiteral("/v1/mock-api-promotion");
        // The same path must serve the call chosen below, so both are picked by the one flag.
        fx.backend().route("POST", path, reply);

        const std::exception_ptr failure =
            create
                ? settle(customers.createCustomer(couponOrder(), QStringLiteral("0987654321"), QStringLiteral("Minh"),
                                                  QStringLiteral("Trần"), QString(), QStringLiteral("Nam")))
                      .failure
                : settle(customers.findCustomer(couponOrder(), QStringLiteral("0903123456"))).failure;

        // Only the start is compared: the data-format text ends with a line break, and details may
        // follow it.
        QVERIFY2(appExceptionText(failure).startsWith(text), qPrintable(appExceptionText(failure)));
        // The report is waited for apart from the call. If none came, value(0) gives an empty
        // string and the check below fails instead of reading out of range.
        const QString report = fx.waitForReports(1).value(0);
        const AppLogAction action = create ? AppLogAction::createCustomer : AppLogAction::findCustomer;
        QVERIFY2(report.startsWith(QStringLiteral("*🐛 ") + appLogActionDisplayName(action)), qPrintable(report));
    }

    // Checks how the policy request is derived from the checkout: which lines still count, whose
    // customer is used, and which parts are sent as JSON text inside the JSON body.
    void applyPolicyBody() {
        fx.backend().routeJson("POST", "/v1/mock-api-policy", R"({"data":{"status":200,"data":[]}})");
        ProductCheckoutModel whole;
        whole.id = 101;
        whole.quantity = 1;
        // All of this line is already on promotion, 1 - 1 = 0, so it must drop out of list_food.
        // The next one keeps 3 - 1 = 2.
        whole.quantityPromotion = 1;
        ProductCheckoutModel partly;
        partly.id = 301;
        partly.quantity = 3;
        partly.quantityPromotion = 1;
        CustomerPolicyModel plain;
        plain.id = QStringLiteral("c1");
        // Copied before a customer is set, so only coupon c2 has an owner. The call gets no
        // customer of its own, which leaves this owner as the source of the phone and the customer
        // id.
        CustomerPolicyModel owned = plain;
        owned.id = QStringLiteral("c2");
        CustomerModel ha;
        ha.id = Json(77);
        ha.phoneNumber = QStringLiteral("0903123456");
        owned.customer = ha;

        QVERIFY(settle(customers.applyPolicy(ApplyPolicyParam{.coupons = {plain, owned},
                                                              .customer = std::nullopt,
                                                              .customerPolicies = {},
                                                              .numberOfAdults = 2,
                                                              .order = couponOrder(),
                                                              .pointsAmount = 5,
                                                              .products = {whole, partly},
                                                              .totalOrder = 20}))
                    .value);

        const Json sent = parseJson(fx.backend().lastRequest("/v1/mock-api-policy")->body);
        // The lists and point_use are strings holding JSON, so they have to be parsed a second
        // time before their contents can be checked.
        QCOMPARE(parseJson(QByteArray::fromStdString(sent["list_coupon"].get<std::string>())).size(), std::size_t(2));
        QCOMPARE(toQString(sent["list_customer_policy"].get<std::string>()), QStringLiteral("[]"));
        const Json food = parseJson(QByteArray::fromStdString(sent["list_food"].get<std::string>()));
        QCOMPARE(food.size(), std::size_t(1));
        QCOMPARE(food[0]["quantity"].get<qint64>(), 2);
        const Json points = parseJson(QByteArray::fromStdString(sent["point_use"].get<std::string>()));
        QCOMPARE(points["type"].get<qint64>(), 16);
        QCOMPARE(points["discount"][0]["type"].get<qint64>(), 2);
        // The 5 points passed in arrive as the amount of the first discount entry.
        QCOMPARE(points["discount"][0]["amount"].get<qint64>(), 5);
        QCOMPARE(toQString(sent["phone"].get<std::string>()), QStringLiteral("0903123456"));
        QCOMPARE(sent["customer_crm_id"].get<qint64>(), 77);
        // Compared as dumped text, because 20 and 20.0 are equal as numbers and only the text
        // shows that the total is sent as a decimal.
        QCOMPARE(toQString(sent["total_order"].dump()), QStringLiteral("20.0"));
        QCOMPARE(sent["numberOfAdults"].get<qint64>(), 2);
        QCOMPARE(sent["order_id"].get<qint64>(), 15);
    }

    void applyPolicyFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("final");
        // A refusal is final only when the reply says "retry": false. The next row has the same
        // status and message without that key and is not final, so the text alone can't tell them
        // apart.
        QTest::newRow("message and retry") << FakeReply{.status = 400, .body = R"({"message":"Hết hạn","retry":false})"}
                                           << QStringLiteral("Hết hạn") << true;
        QTest::newRow("message alone") << FakeReply{.status = 400, .body = R"({"message":"Hết hạn"})"}
                                       << QStringLiteral("Hết hạn") << false;
        QTest::newRow("no message") << FakeReply{.status = 400, .body = "{}"} << AppException::statusText(400) << false;
    }

    void applyPolicyFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        QFETCH(bool, final);
        fx.backend().route("POST", "/v1/mock-api-policy", reply);

        const auto done = settle(customers.applyPolicy(ApplyPolicyParam{.numberOfAdults = 1, .order = couponOrder()}));

        QCOMPARE(appExceptionText(done.failure), text);
        // The answer is read from the exception itself, so the repository has to carry the retry
        // flag along with the message.
        QCOMPARE(isFinalPolicyRefusal(done.failure), final);
        const QString report = fx.waitForReports(1).value(0);
        // The report holds the text alone.
        QCOMPARE(RepositoryFixture::reportLine(report, QStringLiteral("*- Error: * ")), text);
    }

    // Looks a coupon up by its code, then releases one by its id; the two requests name the coupon
    // differently.
    void couponAndRelease() {
        fx.backend().routeJson("POST", "/v1/mock-api-coupon", R"({"data":{"status":200,"data":[]}})");
        fx.backend().routeJson("POST", "/v1/mock-api-block-coupon", R"({"status":200})");
        QVERIFY(settle(coupons.getCouponByCode(QStringLiteral("TET2026"), couponOrder(), 2, 20)).value);
        // The restaurant key is "restaurant" here, not "restaurant_id" as in the customer search,
        // and the total of 20 is again sent as 20.0.
        QCOMPARE(fx.lastBody("/v1/mock-api-coupon"),
                 QStringLiteral(
                     R"({"code":"TET2026","restaurant":12,"order_id":15,"total_order":20.0,"numberOfAdults":2})"));
        QCOMPARE(settle(coupons.unblockCouponCode(QStringLiteral("c1"), couponOrder())).value, true);
        QCOMPARE(fx.lastBody("/v1/mock-api-block-coupon"), QStringLiteral(R"({"id":"c1","order_id":15})"));
    }

    void zaloLink() {
        fx.backend().routeJson("GET", "/v1/get-link-zalo-oa", R"({"data":{"data":""}})");
        QCOMPARE(appExceptionText(settle(customers.getLinkZaloOA()).failure),
                 QStringLiteral("Không tìm thấy link đăng ký"));
        // Replaces the reply for the same path, so the next call reads this one. Its slashes are
        // escaped, which JSON allows, and reading must give them back plain.
        fx.backend().routeJson("GET", "/v1/get-link-zalo-oa",
                               "{\"data\":{\"data\":\"https:\\/\\/zalo.me\\/oa\\/12\"}}");
        QCOMPARE(settle(customers.getLinkZaloOA()).value, QStringLiteral("https://zalo.me/oa/12"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it.
ZANTHOR_TEST(TestCustomerCoupon)
#include "tst_customer_coupon.moc"
