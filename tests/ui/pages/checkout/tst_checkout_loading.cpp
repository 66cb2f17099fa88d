/*
 * Checks what a load leaves in the checkout's state, and what it asks of a fake back end. A test
 * first shapes the replies, the stored login or the local storage through the shared fixture, then
 * runs the load, and finally reads the state or counts the requests per path. That order matters,
 * because a load sees just what was in place when it ran. Failure tests load successfully first,
 * so that there are earlier values to keep.
 */
#include "checkout_fixture.h"
#include "support/test_registry.h"

#include "core/storages/bill_photo_folder.h"
#include "core/storages/local_storage.h"
#include "support/sample_restaurant.h"

using namespace zanthor::test;

namespace {

// Grants dish 301 twice, one piece each, so the two grants add up to 2. Of the two discounts, 301
// has a granted dish and starts with number_select 0, while 999 has none and starts with 4, which
// lets a test tell a recomputed choice from one left alone.
Json promotionCoupon() {
    return Json::parse(R"({"id":"P1","name":"TANGMON","is_type":5,
        "discount":[{"id":"301","type":0,"amount":0,"number_select":0},
         {"id":"999","type":0,"amount":0,"number_select":4}],
        "promotion_items":[{"menu_item_id":301,"quantity":1,"id_policy":"P1"},
         {"menu_item_id":301,"quantity":1,"id_policy":"P1"}]})");
}

} // namespace

// Loading the order of the checkout and its bill; the checkout stays with the order it opened for.
class CheckoutLoadingTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    const CheckoutState& state() { return m_fixture.checkout->state(); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so no row starts
    // from the checkout of the row before.
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    // An order with another id, or no order, is ignored; a newer copy of the same order 15 is
    // taken over, which the changed name shows.
    void theCheckoutStaysWithItsOrder() {
        QCOMPARE(state().order.id, 15);
        m_fixture.selection->changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        QCOMPARE(state().order.id, 15);
        m_fixture.selection->changeOrderSelect(std::nullopt);
        QCOMPARE(state().order.id, 15);
        m_fixture.selection->changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 7")));
        QCOMPARE(state().order.name, QStringLiteral("Bàn 7"));
    }

    // Policies are expected when there are lines and also a customer or a coupon. The last row has
    // both customer and coupon but no lines, so nothing is applied.
    void whetherPoliciesAreAppliedFirst_data() {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<bool>("withCoupon");
        QTest::addColumn<bool>("applied");
        QTest::newRow("lines only") << true << false << false << false;
        QTest::newRow("lines and customer") << true << true << false << true;
        QTest::newRow("lines and coupon") << true << false << true << true;
        QTest::newRow("customer without lines") << false << true << true << false;
    }
    void whetherPoliciesAreAppliedFirst() {
        QFETCH(bool, withLines);
        QFETCH(bool, withCustomer);
        QFETCH(bool, withCoupon);
        QFETCH(bool, applied);
        m_fixture.serveSampleOrder([&](Json& reply) {
            if (!withLines)
                reply["data"][0]["order_item"] = Json::array();
            if (withCustomer)
                reply["customer"] = Json::parse(R"({"id":7,"name":"Hà","phoneNumber":"0901"})");
            if (withCoupon)
                reply["coupons"] =
                    Json::array({Json::parse(R"({"id":"C1","name":"GIAM10","is_type":1,"discount":[]})")});
        });
        m_fixture.load();
        // The policy request is sent once or not at all, but the bill is requested once in every
        // row.
        QCOMPARE(m_fixture.backend().requestsTo(kPolicyPath).size(), applied ? 1 : 0);
        QCOMPARE(m_fixture.backend().requestsTo(kDataBillPath).size(), 1);
        QCOMPARE(state().pageState, CheckoutPageState::normal);
        QCOMPARE(state().priceDataBillState, PageStateInitializeCommon::success);
        // The total is 195400 even in the row without lines, so it comes from the bill reply and
        // not from adding up the lines.
        QCOMPARE(state().priceDataBill.totalPriceFinal, JsonNumber(qint64(195400)));
    }

    void theOrderLinesAndAidsAreLoaded() {
        const QString photo = BillPhotoFolder::copyPathFor(15, "png", QStringLiteral("png"));
        QVERIFY(BillPhotoFolder::keep(photo, "png"));
        LocalStorage::updateImageByOrder(15, {ImageNoteLocal{QStringLiteral("hoá đơn"), photo}});
        m_fixture.serveSampleOrder([](Json& reply) {
            // Zero adults in the reply must come out as 1, both in the current count and in the
            // one kept as the earlier value.
            reply["numberOfAdults"] = 0;
            // The half unit shows that the sum is not rounded: 130000 + 50000.5 = 180000.5.
            reply["data"][0]["order_item"][1]["total_ordered"] = 50000.5;
            reply["data"][0]["status_cancel"] = true;
            reply["data"][0]["item_cancels"] =
                Json::parse(R"([{"id":9,"menu_item_id":101,"quantity":1,"name":"Phở bò tái"}])");
        });
        // Typed before the load, to show that loading does not wipe the note.
        checkout().changeNote(QStringLiteral("ghi chú"));
        m_fixture.load();
        QCOMPARE(state().products.size(), 2);
        QCOMPARE(state().totalOrder, 130000 + 50000.5);
        QCOMPARE(state().totalPayment, state().totalOrder);
        QCOMPARE(state().numberOfAdults, 1);
        QCOMPARE(state().beforeNumberOfAdults, 1);
        // Without the kitchen display the cancel requests stay hidden.
        QVERIFY(!state().statusCancel);
        QVERIFY(state().productCancels.isEmpty());
        QCOMPARE(state().orderHistory.size(), 1);
        QCOMPARE(state().imageBills.size(), 1);
        QCOMPARE(state().customerRatings.size(), 2);
        QCOMPARE(state().customerPortraits.size(), 2);
        QCOMPARE(state().note, QStringLiteral("ghi chú"));
    }

    void theKitchenDisplayShowsTheCancelRequests() {
        LoginResponse login = sampleLogin(m_fixture.backend());
        // This login flag is the difference from the test above: the same cancel data in the reply
        // is now shown.
        login.restaurant->posStatus = true;
        m_fixture.storeLogin(login);
        m_fixture.serveSampleOrder([](Json& reply) {
            reply["data"][0]["status_cancel"] = true;
            reply["data"][0]["item_cancels"] =
                Json::parse(R"([{"id":9,"menu_item_id":101,"quantity":1,"name":"Phở bò tái"}])");
        });
        m_fixture.load();
        QVERIFY(state().statusCancel);
        QCOMPARE(state().productCancels.size(), 1);
        QCOMPARE(state().productCancels.first().id, 9);
    }

    // Copying the second line gives three lines, the last two with the same dish. Each of those
    // two gets the full 1 + 1 = 2 rather than a share of it, and the first line, another dish,
    // stays at 0.
    void promotionDishesCountOnEveryLineOfTheirDish() {
        m_fixture.serveSampleOrder([](Json& reply) {
            Json duplicate = reply["data"][0]["order_item"][1];
            reply["data"][0]["order_item"].push_back(duplicate);
            reply["coupons"] = Json::array({promotionCoupon()});
        });
        // A failed application leaves the lines as the load counted them.
        m_fixture.backend().route("POST", kPolicyPath, FakeReply{.status = 500, .body = "{}"});
        m_fixture.load();
        QCOMPARE(state().products.at(0).quantityPromotion, 0);
        QCOMPARE(state().products.at(1).quantityPromotion, 2);
        QCOMPARE(state().products.at(2).quantityPromotion, 2);
        QCOMPARE(state().promotionItems.size(), 2);
        const QList<DiscountPolicy>& discounts = state().coupons.first().discount;
        QCOMPARE(discounts.at(0).numberSelect, 1);
        // No granted dish with that id: the choice stays.
        QCOMPARE(discounts.at(1).numberSelect, 4);
    }

    // A missing login does not fail the load: the page still ends up normal, just with both lists
    // empty.
    void withoutLoginThereAreNoQuestionsNorGroups() {
        m_fixture.storeLogin(std::nullopt);
        m_fixture.load();
        QCOMPARE(state().pageState, CheckoutPageState::normal);
        QVERIFY(state().customerRatings.isEmpty());
        QVERIFY(state().customerPortraits.isEmpty());
    }

    void aFailedLoadKeepsThePreviousLines() {
        m_fixture.load();
        QCOMPARE(state().products.size(), 2);
        // A reply without any order counts as a failed load, and the two lines loaded before stay.
        m_fixture.serveSampleOrder([](Json& reply) { reply["data"] = Json::array(); });
        m_fixture.load();
        QCOMPARE(state().pageState, CheckoutPageState::loadingError);
        QVERIFY(!state().messageError.isEmpty());
        QCOMPARE(state().products.size(), 2);

        m_fixture.backend().route("GET", kOrdersForTablePath, FakeReply{.status = 500, .body = "{}"});
        m_fixture.load();
        QCOMPARE(state().pageState, CheckoutPageState::loadingError);
        QCOMPARE(state().messageError, AppException::fromStatusCode(500).messageError);
    }

    // A failed bill request reports through the bill's own state and message; the page's message
    // stays empty and the last total is kept.
    void aFailedBillLoadKeepsTheAmounts() {
        m_fixture.load();
        m_fixture.backend().route("GET", kDataBillPath, FakeReply{.status = 500, .body = "{}"});
        QVERIFY(settle(checkout().loadPriceDataBill()).done);
        QCOMPARE(state().priceDataBillState, PageStateInitializeCommon::error);
        QCOMPARE(state().priceDataBillMessageError, AppException::fromStatusCode(500).messageError);
        QCOMPARE(state().priceDataBill.totalPriceFinal, JsonNumber(qint64(195400)));
        QVERIFY(state().messageError.isEmpty());
    }

    void aLoadThatEndsAfterThePageClosedChangesNothing() {
        m_fixture.backend().route(
            "GET", kOrdersForTablePath,
            FakeReply{.body = fixture(QStringLiteral("restaurant/orders_for_table.json")), .held = true});
        // Taken before the page closes, so that disposal can be observed without going through the
        // checkout afterwards.
        const DisposalFlag flag = checkout().disposalFlag();
        auto loading = checkout().init();
        m_fixture.closePage();
        QTRY_VERIFY(flag.isDisposed());
        // The request has to be waiting at the back end before the release, so that the reply
        // really arrives after disposal.
        QTRY_COMPARE(m_fixture.backend().heldCount(), 1);
        m_fixture.backend().releaseHeldReplies();
        QVERIFY(settle(std::move(loading)).done);
        // The load still runs to its end, but stops short of asking for the bill.
        QCOMPARE(m_fixture.backend().requestsTo(kDataBillPath).size(), 0);
    }

    void theSettersChangeOnlyTheirFields() {
        // A copy, since state() returns a reference to the live state.
        const CheckoutState before = state();
        // An empty optional leaves that count alone: adults stay at 1 while children become 3.
        checkout().changeNumberOfPeople(std::nullopt, 3);
        QCOMPARE(state().numberOfAdults, 1);
        QCOMPARE(state().numberOfChildren, 3);
        checkout().changeBeforeNumberOfAdults(4);
        QCOMPARE(state().numberOfAdults, 4);
        QCOMPARE(state().beforeNumberOfAdults, 4);
        // Called twice, like the invoice flag below, so each is back at its starting value and can
        // be left out of the expected state.
        checkout().changViewProductSelected();
        checkout().changViewProductSelected();
        checkout().changeTabSelect(1);
        checkout().changeFlagInvoice();
        checkout().changeFlagInvoice();
        // Built from the earlier copy, so a setter that touches any other compared field makes the
        // final comparison fail.
        CheckoutState expected = before;
        expected.numberOfAdults = 4;
        expected.beforeNumberOfAdults = 4;
        expected.numberOfChildren = 3;
        expected.tabSelected = 1;
        QCOMPARE(state(), expected);
    }
};

ZANTHOR_TEST(CheckoutLoadingTest)
#include "tst_checkout_loading.moc"
