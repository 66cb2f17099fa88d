/*
 * Exercises how the checkout state sends chosen policies and coupons to the back end and takes in
 * the answer. A test usually shapes the sample order, loads it through the fixture, swaps in a
 * canned reply, drives the notifier, and then checks both the resulting state and the bodies the
 * fake back end recorded. The order of those steps matters: loading an order that has lines
 * already sends a policy request of its own, so replies meant for a later call are served after
 * the load, and request counts include that first one. The coupon builders at the top feed both
 * the order replies and the models handed to the notifier.
 */
#include "checkout_fixture.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"

using namespace zanthor::test;

namespace {

// Serves both as the customer of an order and as the customer attached to a coupon. Tests that
// need the two to match rely on the shared id 7, and the phone number is what they look for in the
// policy request.
const Json kCustomer = Json::parse(R"({"id":7,"name":"Nguyễn Hà","phoneNumber":"0901234567"})");

// Leaves the customer key out altogether when none is given, so a coupon without a customer
// differs from one whose customer is null. The discount list starts empty, and callers that need
// dish choices overwrite it.
Json couponJson(const QString& id, const QString& name, qint64 isType, const Json& customer = Json()) {
    Json coupon = {
        {"id", id.toStdString()}, {"name", name.toStdString()}, {"is_type", isType}, {"discount", Json::array()}};
    if (!customer.is_null())
        coupon["customer"] = customer;
    return coupon;
}

// Has type 5, the type the other tests treat as a promotion, with two dish choices: 101 with
// nothing selected and 301 with two selected. The choice ids are strings, while the promotion
// items name the same dishes by number.
Json policyPromotionCoupon() {
    Json coupon = couponJson(QStringLiteral("P1"), QStringLiteral("TANGMON"), 5);
    coupon["discount"] = Json::parse(R"([{"id":"101","type":0,"amount":0,"number_select":0},
        {"id":"301","type":0,"amount":0,"number_select":2}])");
    return coupon;
}

// Goes through the same JSON shape as a served coupon, so a model built here can be handed to the
// notifier without filling its fields by hand.
CustomerPolicyModel couponModel(const Json& json) {
    return recordFromJson<CustomerPolicyModel>(json);
}

// Starts from an explicit array because a default Json is null: with no entries the answer must
// still be a list, which is what the "nothing applies" row sends.
Json results(const QList<Json>& each) {
    Json list = Json::array();
    for (const Json& one : each)
        list.push_back(one);
    return list;
}

} // namespace

// Lets the data tables hold Json columns and fetch them back. It stands outside the unnamed
// namespace because the macro specialises a Qt template, which has to be done at global scope.
Q_DECLARE_METATYPE(Json)

// Having the back end apply the policies and coupons, and changing the discount choices.
class CheckoutPoliciesTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    // Looks the notifier up through the fixture on each call instead of keeping a reference, so a
    // test uses whatever the fixture holds after its init.
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    const CheckoutState& state() { return m_fixture.checkout->state(); }

    // Folds two levels of optional into one. The outer level is empty when the call did not
    // finish, and the inner one is empty when it finished without an error text. An unfinished
    // call becomes "did not end", so comparing with nullopt cannot mistake a hang for success.
    std::optional<QString> apply(bool hotReload = false, bool retry = true) {
        const auto settled = settle(checkout().applyCustomerPolicy(hotReload, retry));
        return settled.value.value_or(std::optional<QString>(QStringLiteral("did not end")));
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and around each row of a data-driven
    // one, so state left by one row does not reach the next.
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void thePolicyRequestCarriesTheChoicesAndThePaidLines() {
        // The second line is given quantity 1 and the promotion grants one of dish 301 under the
        // coupon's own id P1, which is what makes the line wholly free.
        m_fixture.serveSampleOrder([](Json& reply) {
            // The second line is wholly free: it is left out of the food list.
            reply["data"][0]["order_item"][1]["quantity"] = 1;
            reply["coupons"] = Json::array(
                {policyPromotionCoupon(), couponJson(QStringLiteral("C1"), QStringLiteral("GIAM10"), 1, kCustomer)});
            reply["coupons"][0]["promotion_items"] =
                Json::parse(R"([{"menu_item_id":301,"quantity":1,"id_policy":"P1"}])");
        });
        m_fixture.load();
        // No explicit apply is needed, since the load has already sent the request. The text is
        // compared as a whole, so key order and number format count too; trimming only drops white
        // space around the golden file's content, such as a final newline.
        QCOMPARE(m_fixture.lastBody(kPolicyPath),
                 QString::fromUtf8(fixture(QStringLiteral("golden/checkout_policy.txt"))).trimmed());
    }

    void withoutChoicesTheListsAreEmpty() {
        m_fixture.load();
        QCOMPARE(apply(), std::nullopt);
        const Json body = parseJson(m_fixture.lastBody(kPolicyPath));
        // The lists travel as JSON text inside a string, so an empty choice is the two characters
        // "[]" and not an empty array.
        QCOMPARE(body["list_coupon"].get<std::string>(), std::string("[]"));
        QCOMPARE(body["list_customer_policy"].get<std::string>(), std::string("[]"));
        QCOMPARE(body["phone"].get<std::string>(), std::string());
        QVERIFY(body["customer_crm_id"].is_null());
        QCOMPARE(state().totalDiscount, 0.0);
        QCOMPARE(state().totalPayment, state().totalOrder);
        QVERIFY(state().promotionItems.isEmpty());
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    void theResultsSetTheAmounts_data() {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QList<qint64>>("free");
        QTest::addColumn<int>("granted");
        const Json fiveOff = Json::parse(R"({"name":"Giảm 5%","total":9000.5,"is_type":1})");
        const Json gift = Json::parse(
            R"({"name":"Tặng cà phê","total":25000,"is_type":5,"promotion_items":[{"menu_item_id":301,"quantity":1,"id_policy":"G"},
                {"menu_item_id":301,"quantity":1,"id_policy":"G"},{"menu_item_id":555,"quantity":3,"id_policy":"G"}]})");
        QTest::newRow("nothing applies") << results({}) << 0.0 << QList<qint64>{0, 0, 0} << 0;
        // The expected value is computed with the same addition. Rounding each total to whole
        // units would turn 0.1 and 0.2 into 0 and fail the row.
        QTest::newRow("sums in order without rounding")
            << results({Json::parse(R"({"name":"a","total":0.1})"), Json::parse(R"({"name":"b","total":0.2})")})
            << 0.1 + 0.2 << QList<qint64>{0, 0, 0} << 0;
        // The two entries for dish 301 add up, 1 + 1 = 2, on the first line with that dish, and
        // its duplicate stays at 0. Dish 555 frees nothing on any line, yet its entry is still
        // kept, hence 3 granted items. The discount is 9000.5 + 25000 = 34000.5.
        QTest::newRow("a gift goes to the first line of its dish")
            << results({fiveOff, gift}) << 9000.5 + 25000 << QList<qint64>{0, 2, 0} << 3;
        // The discount is not capped at the order total, so the payment is expected to fall below
        // zero.
        QTest::newRow("more discount than the order")
            << results({Json::parse(R"({"name":"x","total":500000})")}) << 500000.0 << QList<qint64>{0, 0, 0} << 0;
    }
    void theResultsSetTheAmounts() {
        QFETCH(Json, answer);
        QFETCH(double, discount);
        QFETCH(QList<qint64>, free);
        QFETCH(int, granted);
        m_fixture.serveSampleOrder([](Json& reply) {
            // Repeats the second line so that two lines carry the same dish; without it the gift
            // row could not show which of them receives the free quantity.
            Json duplicate = reply["data"][0]["order_item"][1];
            reply["data"][0]["order_item"].push_back(duplicate);
        });
        m_fixture.load();
        // Served after the load, so only the explicit apply below sees this answer. The voucher
        // data to create is passed through and compared as text, where 45000.0 has to keep its
        // decimal part.
        m_fixture.servePolicyResults(answer, Json::parse(R"([{"code":"V1","amount":45000.0}])"));
        QCOMPARE(apply(), std::nullopt);
        QCOMPARE(state().totalDiscount, discount);
        QCOMPARE(state().totalPayment, state().totalOrder - discount);
        QList<qint64> quantities;
        for (const ProductCheckoutModel& line : state().products)
            quantities << line.quantityPromotion;
        QCOMPARE(quantities, free);
        QCOMPARE(state().promotionItems.size(), granted);
        // Each result becomes one voucher, including those that carry no promotion items.
        QCOMPARE(state().vouchers.size(), qsizetype(answer.size()));
        QCOMPARE(dumpJson(state().createVouchers.json()), QStringLiteral(R"([{"code":"V1","amount":45000.0}])"));
        QCOMPARE(state().priceDataBillState, PageStateInitializeCommon::success);
    }

    void aRefusalIsReportedWithItsMarker_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreRetry");
        // A "retry" of false in the reply sets the ignore marker, while a reply without the key
        // leaves it unset. The boolean after the body is a different thing: the retry argument the
        // caller passes to apply.
        QTest::newRow("retry flag") << QByteArray(R"({"message":"Mã đã hết hạn","retry":false})") << true
                                    << QStringLiteral("Mã đã hết hạn") << true;
        QTest::newRow("no retry flag") << QByteArray(R"({"message":"Mã đã hết hạn"})") << false
                                       << QStringLiteral("Mã đã hết hạn") << false;
        // With no message in the body, the text falls back to the one for status 400.
        QTest::newRow("no message") << QByteArray("{}") << true << AppException::fromStatusCode(400).messageError
                                    << false;
    }
    void aRefusalIsReportedWithItsMarker() {
        QFETCH(QByteArray, body);
        QFETCH(bool, retry);
        QFETCH(QString, text);
        QFETCH(bool, ignoreRetry);
        m_fixture.load();
        // A successful application comes first, so the refusal has earlier results that it could
        // wrongly wipe: a discount of 1000 and one voucher.
        m_fixture.servePolicyResults(results({Json::parse(R"({"name":"a","total":1000})")}));
        QCOMPARE(apply(), std::nullopt);
        m_fixture.backend().route("POST", kPolicyPath, FakeReply{.status = 400, .body = body});
        QCOMPARE(apply(false, retry), std::optional<QString>(text));
        QCOMPARE(state().messageError, text);
        QCOMPARE(state().ignoreRetryApplyPolicy, ignoreRetry);
        // The names read the other way round from the argument: retry true gives applyPolicyError,
        // and retry false gives applyPolicyErrorRetry.
        QCOMPARE(state().event, retry ? CheckoutEvent::applyPolicyError : CheckoutEvent::applyPolicyErrorRetry);
        QCOMPARE(state().priceDataBillState, PageStateInitializeCommon::error);
        QCOMPARE(state().priceDataBillMessageError,
                 QStringLiteral("Hoá đơn chỉ khả dụng khi ưu đãi được áp dụng thành công\n-\n") + text);
        // The last good results stay.
        QCOMPARE(state().totalDiscount, 1000.0);
        QCOMPARE(state().vouchers.size(), 1);
    }

    void aReloadFirstTakesTheOrderAgain() {
        m_fixture.load();
        // Two local changes are made before the reload, and they fare differently: the number of
        // adults survives it, but the chosen policy is dropped because the reloaded order brings a
        // customer where there was none.
        checkout().changeBeforeNumberOfAdults(5);
        checkout().onToggleCustomerPolicy(couponModel(couponJson(QStringLiteral("K1"), QStringLiteral("VIP"), 1)));
        m_fixture.serveSampleOrder([](Json& reply) {
            reply["data"][0]["order_item"].erase(1);
            reply["customer"] = kCustomer;
        });
        QCOMPARE(apply(true), std::nullopt);
        QCOMPARE(state().products.size(), 1);
        // The sample order totals 180000, and losing its second line, worth 50000, leaves 130000.
        // The total therefore follows the reloaded lines.
        QCOMPARE(state().totalOrder, 130000.0);
        QVERIFY(state().customer);
        QVERIFY(state().customerPolicySelects.isEmpty());
        QCOMPARE(state().numberOfAdults, 5);
        // The request must be built from the reloaded order, not the old one: it carries the new
        // customer's phone and no policy, along with the locally changed number of adults.
        const Json body = parseJson(m_fixture.lastBody(kPolicyPath));
        QCOMPARE(body["list_customer_policy"].get<std::string>(), std::string("[]"));
        QCOMPARE(body["phone"].get<std::string>(), std::string("0901234567"));
        QCOMPARE(body["numberOfAdults"].get<qint64>(), 5);
    }

    void aReloadKeepsThePolicyChosenForTheSameCustomer_data() {
        QTest::addColumn<bool>("sameCustomer");
        QTest::newRow("same customer") << true;
        QTest::newRow("another customer") << false;
    }
    void aReloadKeepsThePolicyChosenForTheSameCustomer() {
        QFETCH(bool, sameCustomer);
        m_fixture.serveSampleOrder([](Json& reply) { reply["customer"] = kCustomer; });
        m_fixture.load();
        const CustomerPolicyModel chosen = couponModel(couponJson(QStringLiteral("K1"), QStringLiteral("VIP"), 1));
        checkout().onToggleCustomerPolicy(chosen);
        // Only the customer in the reloaded order differs between the rows, so keeping or dropping
        // the policy depends on that alone.
        if (!sameCustomer) {
            m_fixture.serveSampleOrder([](Json& reply) {
                reply["customer"] = Json::parse(R"({"id":9,"name":"Lê Bình","phoneNumber":"0900000009"})");
            });
        }
        QCOMPARE(apply(true), std::nullopt);
        const Json body = parseJson(m_fixture.lastBody(kPolicyPath));
        const QString sent = QString::fromStdString(body["list_customer_policy"].get<std::string>());
        // Checks the request as well as the state, because the policy has to be settled before the
        // body is built, not merely tidied up afterwards.
        QCOMPARE(sent.contains(QStringLiteral("K1")), sameCustomer);
        QCOMPARE(state().customerPolicySelects, sameCustomer ? QList{chosen} : QList<CustomerPolicyModel>());
    }

    // Overlaps two applications. The first reply is held back 400 ms with a total of 1000, and the
    // second comes at once with 2000, so the stale answer arrives last and would overwrite the
    // newer one if it were written.
    void onlyTheNewestApplicationWritesItsResults() {
        m_fixture.serveSampleOrder([](Json& reply) { reply["coupons"] = Json::array({policyPromotionCoupon()}); });
        m_fixture.load();
        int calls = 0;
        // Installed after the load, so the counter leaves out the request that the load sent and
        // the first call seen here is the explicit apply.
        m_fixture.backend().route("POST", kPolicyPath, [&calls](const RecordedRequest&) {
            ++calls;
            const bool first = calls == 1;
            const Json answer = {
                {"data",
                 {{"status", 1},
                  {"data", Json::array({{{"name", first ? "cũ" : "mới"}, {"total", first ? 1000 : 2000}}})},
                  {"dataCreateVouchers", Json::array()}}}};
            return FakeReply{.body = dumpJson(answer).toUtf8(), .delayMs = first ? 400 : 0};
        });
        auto older = checkout().applyCustomerPolicy();
        // Waits until the first request has reached the back end; the checks below need it to be
        // truly under way.
        QTRY_COMPARE(calls, 1);
        // A second apply from the page is refused while the first runs.
        QCOMPARE(settle(checkout().applyCustomerPolicy()).value,
                 std::optional<std::optional<QString>>(S::current().applyingOffer()));
        QCOMPARE(calls, 1);
        const CustomerPolicyModel coupon = state().coupons.first();
        // Unlike a second apply, changing a choice is not refused while one is running: it starts
        // a newer application, which brings the count to 2. The coupon is copied first, so the
        // change does not alter the values passed in.
        checkout().changeSelectDiscountPromotion(coupon, coupon.discount.first(), 1);
        // The overtaken call still ends, and without an error text, so its caller is not told of a
        // failure.
        QCOMPARE(settle(std::move(older)).value, kNoText);
        QTRY_COMPARE(state().priceDataBillState, PageStateInitializeCommon::success);
        QCOMPARE(calls, 2);
        QCOMPARE(state().totalDiscount, 2000.0);
        QCOMPARE(state().vouchers.first().name, QStringLiteral("mới"));
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    void addingACode_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        // "*" stands for any failure text; an empty title or error stands for none.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("couponCount");
        const S& s = S::current();
        const QString notValid = s.discount_code_is_not_valid() + QStringLiteral(" (X1)");
        // The code is typed in lower case while the order holds GIAM10, so the match ignores case.
        // The empty reply marks a case in which no lookup may be sent.
        QTest::newRow("already applied") << QByteArray() << QStringLiteral("giam10") << s.discount_code_already_exists()
                                         << QString() << 1;
        // When the back end gives a reason, that reason is the error and the general "not valid"
        // text moves to the title. In the silent row below, the general text becomes the error and
        // there is no title.
        QTest::newRow("refused with a reason")
            << QByteArray(R"({"data":{"status":0,"data":[],"message":"Mã đã hết lượt"}})") << QStringLiteral("X1")
            << QStringLiteral("Mã đã hết lượt") << notValid << 1;
        QTest::newRow("refused silently")
            << QByteArray(R"({"data":{"status":0,"data":[]}})") << QStringLiteral("X1") << notValid << QString() << 1;
        // The reply lacks its inner list, so it fails as unreadable instead of counting as a
        // refusal. Only the title is fixed, since the error wording comes from the failure itself.
        QTest::newRow("unreadable reply") << QByteArray(R"({"data":{"status":0}})") << QStringLiteral("X1")
                                          << QStringLiteral("*") << QStringLiteral("Áp dụng mã thất bại (X1)") << 1;
        QTest::newRow("accepted") << QByteArray(
                                         R"({"data":{"status":1,"data":[{"id":"C2","name":"X1","discount":[]}]}})")
                                  << QStringLiteral("X1") << QString() << QString() << 2;
    }
    void addingACode() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(QString, title);
        QFETCH(int, couponCount);
        m_fixture.serveSampleOrder([](Json& order) {
            order["coupons"] = Json::array({couponJson(QStringLiteral("C1"), QStringLiteral("GIAM10"), 1)});
        });
        m_fixture.load();
        if (!reply.isEmpty())
            m_fixture.backend().routeJson("POST", kCouponPath, reply);
        const auto added = settle(checkout().addCoupon(code));
        QVERIFY(added.value);
        QCOMPARE(added.value->titleError.value_or(QString()), title);
        if (error == QLatin1String("*"))
            QVERIFY(!added.value->error.value_or(QString()).isEmpty());
        else
            QCOMPARE(added.value->error.value_or(QString()), error);
        QCOMPARE(state().coupons.size(), couponCount);
        QCOMPARE(state().event, CheckoutEvent::normal);
        // The duplicate must be caught locally, with no request at all; each other row sends
        // exactly one.
        QCOMPARE(m_fixture.backend().requestsTo(kCouponPath).size(), reply.isEmpty() ? 0 : 1);
    }

    // Shows that the code goes out exactly as typed, with its leading space and mixed case,
    // together with the number of adults as changed after the load. Only the end of the call is
    // checked, because the lookup itself finds nothing here.
    void theLookupSendsTheCodeAndTheOrder() {
        m_fixture.load();
        checkout().changeBeforeNumberOfAdults(3);
        m_fixture.backend().routeJson("POST", kCouponPath, R"({"data":{"status":0,"data":[]}})");
        QVERIFY(settle(checkout().addCoupon(QStringLiteral(" Giam 10"))).done);
        QCOMPARE(m_fixture.lastBody(kCouponPath),
                 QStringLiteral(
                     R"({"code":" Giam 10","restaurant":12,"order_id":15,"total_order":180000.0,"numberOfAdults":3})"));
    }

    void aNewCouponAppliesUnlessAllArePromotions_data() {
        QTest::addColumn<qint64>("appliedType");
        QTest::addColumn<qint64>("newType");
        QTest::addColumn<int>("applies");
        // An application is skipped only if both the coupon already on the order and the new one
        // have type 5; a single coupon of another type on either side is enough to trigger it.
        QTest::newRow("promotions only") << qint64(5) << qint64(5) << 0;
        QTest::newRow("promotion beside a discount") << qint64(1) << qint64(5) << 1;
        QTest::newRow("a discount") << qint64(5) << qint64(1) << 1;
    }
    void aNewCouponAppliesUnlessAllArePromotions() {
        QFETCH(qint64, appliedType);
        QFETCH(qint64, newType);
        QFETCH(int, applies);
        m_fixture.serveSampleOrder([&](Json& order) {
            order["coupons"] = Json::array({couponJson(QStringLiteral("C1"), QStringLiteral("A"), appliedType)});
            // With no lines, the load sends no policy request, so the count below belongs to
            // addCoupon alone.
            order["data"][0]["order_item"] = Json::array();
        });
        m_fixture.load();
        const Json found = {
            {"data",
             {{"status", 1}, {"data", {couponJson(QStringLiteral("C2"), QStringLiteral("B"), newType, kCustomer)}}}}};
        m_fixture.backend().routeJson("POST", kCouponPath, dumpJson(found).toUtf8());
        QCOMPARE(settle(checkout().addCoupon(QStringLiteral("B"))).value,
                 std::optional<AddCouponResult>(AddCouponResult{}));
        QCOMPARE(m_fixture.backend().requestsTo(kPolicyPath).size(), applies);
        // The new coupon goes in front of the existing one, and its customer becomes the order's,
        // which had none before.
        QCOMPARE(state().coupons.first().id, QStringLiteral("C2"));
        QCOMPARE(state().customer->phoneNumber, QStringLiteral("0901234567"));
    }

    // The order and the coupon carry the same customer, so removing the coupon also clears the
    // customer. The separately chosen policy K1 stays selected.
    void removingTheCouponThatBroughtTheCustomer() {
        m_fixture.serveSampleOrder([](Json& order) {
            order["customer"] = kCustomer;
            order["coupons"] = Json::array({couponJson(QStringLiteral("C1"), QStringLiteral("A"), 1, kCustomer)});
        });
        m_fixture.load();
        const auto policy = couponModel(couponJson(QStringLiteral("K1"), QStringLiteral("VIP"), 1));
        checkout().onToggleCustomerPolicy(policy);
        // Taken after the load and the toggle, so the later comparison shows that removing with
        // false as the second argument sends no further policy request.
        const int applied = int(m_fixture.backend().requestsTo(kPolicyPath).size());
        QCOMPARE(settle(checkout().removeCoupon(state().coupons.first(), false)).value, kNoText);
        QVERIFY(state().coupons.isEmpty());
        QVERIFY(!state().customer);
        QCOMPARE(state().customerPolicySelects, QList<CustomerPolicyModel>{policy});
        QCOMPARE(m_fixture.backend().requestsTo(kPolicyPath).size(), applied);
        QCOMPARE(m_fixture.lastBody(kBlockCouponPath), QStringLiteral(R"({"id":"C1","order_id":15})"));
    }

    void aRefusedReleaseKeepsTheCoupon() {
        m_fixture.serveSampleOrder([](Json& order) {
            order["coupons"] = Json::array({couponJson(QStringLiteral("C1"), QStringLiteral("A"), 1)});
        });
        m_fixture.load();
        // The release is answered with 423 and no message, so the text comes from the status. The
        // coupon may only leave the state once the back end has released it, and the event must
        // return to normal for the page to go on.
        m_fixture.backend().route("POST", kBlockCouponPath, FakeReply{.status = 423, .body = "{}"});
        const auto removed = settle(checkout().removeCoupon(state().coupons.first()));
        QCOMPARE(removed.value, std::optional<std::optional<QString>>(AppException::fromStatusCode(423).messageError));
        QCOMPARE(state().coupons.size(), 1);
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    void choosingPromotionDishes() {
        m_fixture.serveSampleOrder([](Json& order) { order["coupons"] = Json::array({policyPromotionCoupon()}); });
        m_fixture.load();
        const CustomerPolicyModel coupon = state().coupons.first();
        // Sets the choice for dish 301 from 2 to 0. The order line is checked straight after the
        // call, so its free quantity must change without waiting for the policy reply.
        checkout().changeSelectDiscountPromotion(coupon, coupon.discount.at(1), 0);
        QCOMPARE(state().coupons.first().discount.at(1).numberSelect, 0);
        QCOMPARE(state().products.at(1).quantityPromotion, 0);
        // Passes the coupon as it now stands in the state, since the copy taken earlier still
        // holds the old selection for dish 301.
        checkout().changeSelectDiscountPromotion(state().coupons.first(), coupon.discount.at(0), 2);
        QCOMPARE(state().products.at(0).quantityPromotion, 2);
        // Three requests: one from the load and one from each of the two changes.
        QTRY_COMPARE(m_fixture.backend().requestsTo(kPolicyPath).size(), 3);
        QTRY_COMPARE(state().event, CheckoutEvent::normal);
        // Parsed twice because the list is JSON text within the JSON body. Dish 301 now has 0
        // selected and is left out, so only 101 remains.
        const Json sent = Json::parse(parseJson(m_fixture.lastBody(kPolicyPath))["list_coupon"].get<std::string>());
        QCOMPARE(sent[0]["discount"].size(), std::size_t(1));
        QCOMPARE(sent[0]["discount"][0]["id"].get<std::string>(), std::string("101"));
    }

    void couponsThatForbidAPaymentMethod() {
        Json forbidding = couponJson(QStringLiteral("C1"), QStringLiteral("GIAM10"), 1);
        forbidding["payment_not_allowed"] = Json::parse(R"([{"key":3,"name":"Ví"}])");
        Json other = couponJson(QStringLiteral("C2"), QStringLiteral("GIAM20"), 1);
        other["payment_not_allowed"] = Json::parse(R"([{"key":4}])");
        m_fixture.serveSampleOrder([&](Json& order) {
            // Lists C1 twice on purpose: repeated coupons are not merged, so the check finds 2 and
            // the message names GIAM10 twice. C2 forbids key 4 and stays out.
            order["coupons"] = Json::array({forbidding, other, forbidding});
        });
        m_fixture.load();
        PaymentMethod wallet;
        wallet.key = 3;
        // Differs from the name given in the coupon, which shows that the match is by key. The
        // message uses this name, in upper case.
        wallet.name = QStringLiteral("Ví điện tử");
        const PaymentMethodCheck check = checkout().checkPaymentMethodSelect(wallet);
        QCOMPARE(check.coupons.size(), 2);
        QCOMPARE(check.error, std::optional<QString>(QStringLiteral(
                                  "Có 2 mã giảm giá GIAM10,GIAM10 không được phép dùng với PTTT (VÍ ĐIỆN TỬ).\n Vui "
                                  "lòng xoá bỏ mã hoặc chọn phương thức thanh toán khác!")));
        // No coupon forbids key 9, so the result is an empty check without an error.
        wallet.key = 9;
        QCOMPARE(checkout().checkPaymentMethodSelect(wallet), PaymentMethodCheck{});
        QCOMPARE(state().event, CheckoutEvent::normal);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
ZANTHOR_TEST(CheckoutPoliciesTest)
#include "tst_checkout_policies.moc"
