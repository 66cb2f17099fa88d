#include "support/repository_fixture.h"
#include "support/test_main.h"

#include "core/network/repositories/coupon_repository_impl.h"
#include "core/network/repositories/customer_repository_impl.h"

using zanthor::test::appExceptionText;
using zanthor::test::FakeReply;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

Q_DECLARE_METATYPE(FakeReply)

namespace {

OrderModel sampleOrder() {
    OrderModel order;
    order.id = 15;
    return order;
}

} // namespace

// The customer and coupon repositories.
class TestCustomerCoupon : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    CustomerRepositoryImpl customers;
    CouponRepositoryImpl coupons;

private slots:
    void initTestCase() { fx.initTestCase(); }
    void cleanupTestCase() { fx.cleanupTestCase(); }
    void init() { fx.init(); }
    void cleanup() { fx.cleanup(); }

    void applyPolicyBody() {
        fx.backend().routeJson("POST", "/v1/mock-api-policy", R"({"data":{"status":200,"data":[]}})");
        ProductCheckoutModel whole;
        whole.id = 101;
        whole.quantity = 1;
        whole.quantityPromotion = 1;
        ProductCheckoutModel partly;
        partly.id = 301;
        partly.quantity = 3;
        partly.quantityPromotion = 1;
        CustomerPolicyModel plain;
        plain.id = QStringLiteral("c1");
        CustomerPolicyModel owned = plain;
        owned.id = QStringLiteral("c2");
        CustomerModel ha;
        ha.id = Json(77);
        ha.phoneNumber = QStringLiteral("0903123456");
        owned.customer = ha;

        QVERIFY(
            settle(customers.applyPolicy(sampleOrder(), {whole, partly}, {plain, owned}, {}, std::nullopt, 5, 2, 20))
                .value);

        const Json sent = parseJson(fx.backend().lastRequest("/v1/mock-api-policy")->body);
        QCOMPARE(toQString(sent["list_customer_policy"].get<std::string>()), QStringLiteral("[]"));
        const Json food = parseJson(QByteArray::fromStdString(sent["list_food"].get<std::string>()));
        QCOMPARE(food.size(), std::size_t(1));
        QCOMPARE(food[0]["quantity"].get<qint64>(), 2);
        const Json points = parseJson(QByteArray::fromStdString(sent["point_use"].get<std::string>()));
        QCOMPARE(points["type"].get<qint64>(), 16);
        QCOMPARE(points["discount"][0]["type"].get<qint64>(), 2);
        QCOMPARE(points["discount"][0]["amount"].get<qint64>(), 5);
        QCOMPARE(toQString(sent["phone"].get<std::string>()), QStringLiteral("0903123456"));
        QCOMPARE(sent["customer_crm_id"].get<qint64>(), 77);
        QCOMPARE(toQString(sent["total_order"].dump()), QStringLiteral("20.0"));
    }

    void applyPolicyFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("message and retry") << FakeReply{.status = 400, .body = R"({"message":"Hết hạn","retry":false})"}
                                           << QStringLiteral("kIgnoreRetryApplyPolicy Hết hạn");
        QTest::newRow("message alone") << FakeReply{.status = 400, .body = R"({"message":"Hết hạn"})"}
                                       << QStringLiteral("Hết hạn");
        QTest::newRow("no message") << FakeReply{.status = 400, .body = "{}"} << AppException::statusText(400);
    }

    void applyPolicyFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        fx.backend().route("POST", "/v1/mock-api-policy", reply);

        const auto done = settle(customers.applyPolicy(sampleOrder(), {}, {}, {}, std::nullopt, 0, 1, 0));

        QCOMPARE(appExceptionText(done.failure), text);
        const QString report = fx.waitForReports(1).value(0);
        QVERIFY(!report.contains(QStringLiteral("kIgnoreRetryApplyPolicy")));
    }

    void couponAndRelease() {
        fx.backend().routeJson("POST", "/v1/mock-api-coupon", R"({"data":{"status":200,"data":[]}})");
        fx.backend().routeJson("POST", "/v1/mock-api-block-coupon", R"({"status":200})");
        QVERIFY(settle(coupons.getCouponByCode(QStringLiteral("TET2026"), sampleOrder(), 2, 20)).value);
        QCOMPARE(fx.lastBody("/v1/mock-api-coupon"),
                 QStringLiteral(
                     R"({"code":"TET2026","restaurant":12,"order_id":15,"total_order":20.0,"numberOfAdults":2})"));
        QCOMPARE(settle(coupons.unblockCouponCode(QStringLiteral("c1"), sampleOrder())).value, true);
        QCOMPARE(fx.lastBody("/v1/mock-api-block-coupon"), QStringLiteral(R"({"id":"c1","order_id":15})"));
    }

    void zaloLink() {
        fx.backend().routeJson("GET", "/v1/get-link-zalo-oa", R"({"data":{"data":""}})");
        QCOMPARE(appExceptionText(settle(customers.getLinkZaloOA()).failure),
                 QStringLiteral("Không tìm thấy link đăng ký"));
        fx.backend().routeJson("GET", "/v1/get-link-zalo-oa",
                               "{\"data\":{\"data\":\"https:\\/\\/zalo.me\\/oa\\/12\"}}");
        QCOMPARE(settle(customers.getLinkZaloOA()).value, QStringLiteral("https://zalo.me/oa/12"));
    }
};

ZANTHOR_TEST_MAIN(TestCustomerCoupon)
#include "tst_customer_coupon.moc"
