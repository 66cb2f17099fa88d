/*
 * Checks that the app's repositories read an order correctly whichever way the back end is set to
 * behave. Changes go through the repositories or, for another device, directly into the server's
 * rules; the results are then read back through the repositories as order lines and bill. The
 * rules object also sets the options and holds changes that were answered but do not show yet,
 * which a test releases with applyLate(). A new server is made for every test and data row, so
 * options and orders never carry over.
 */
#include "support/redis_fixture.h"
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "demo_server.h"

#include "base/config/api_config.h"
#include "base/state/provider_container.h"
#include "core/network/repositories/coupon_repository.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/user_repository.h"
#include "core/platform/secret_store.h"
#include "core/storages/local_storage.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

using zanthor::test::appExceptionText;
using zanthor::test::RedisFixture;
using zanthor::test::settle;

namespace {

using restaurant::Change;
using restaurant::Options;

constexpr qint64 kSoup = 101;
constexpr qint64 kCoffee = 301;
// Compared word for word when read back, as the note of a cancel request or as the notes of a
// history round.
const QString kCancelReason = QStringLiteral("Khách đổi món");

// When an answered change shows on the reads of its order.
enum class Shows { atOnce, afterOneRead, whenApplied };

// Holds back the four listed kinds of change. With no value they stay hidden until applyLate() is
// called; with 1 they are hidden from one read of the order and show on the next.
Options heldBack(std::optional<int> afterReads) {
    return Options{.late = {.changes = {Change::kitchenSend, Change::cancellation, Change::recall, Change::decision},
                            .afterReads = afterReads}};
}

// Only the id and the count are filled in. Names and prices stay at their defaults, which is why
// the tests take unit prices from the server's reply.
ProductModel chosenDish(qint64 id, qint64 count) {
    ProductModel product;
    product.id = id;
    product.numberSelecting = count;
    return product;
}

// The order's line of the dish; none when it is not listed.
std::optional<ProductCheckoutModel> listedLine(const ProductCheckoutResponse& checkout, qint64 productId) {
    // Returns the first match, which is enough as long as the order has a single line for a dish.
    for (const ProductCheckoutModel& line : checkout.dataCheckout().orderItem) {
        if (line.id == productId)
            return line;
    }
    return std::nullopt;
}

// The bill's units of each dish.
QMap<qint64, qint64> billedCounts(const DataBillResponse& bill) {
    // Lines of the same dish are added up, starting from 0. A dish billed at 0 would still get an
    // entry, so comparing with a map that lacks the dish proves that it is not on the bill at all.
    QMap<qint64, qint64> counts;
    for (const LineItemDataBill& line : bill.data.orderLineItems)
        counts[line.id] += line.count;
    return counts;
}

} // namespace

// Lets the test data columns store these types in a QVariant and QFETCH take them out again.
Q_DECLARE_METATYPE(std::optional<Options>)
Q_DECLARE_METATYPE(Shows)

// The demo back end under each option of what a back end may do either way, read with the app's repositories over
// real sockets: the order's lines and bill after a kitchen send, a cancellation of every unit of a dish and its recall,
// and another device's changes at any moment.
class TestRestaurantOptions : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    RedisFixture redis;
    std::unique_ptr<demo::DemoServer> server;
    std::unique_ptr<ProviderContainer> container;

    // Refers into the current server, which init() replaces, so the reference must not be kept
    // from one test to the next.
    restaurant::Restaurant& rules() { return server->restaurant().orders(); }
    std::shared_ptr<OrderRepository> orders() { return container->read(orderRepositoryProvider); }

    void logIn() {
        const auto done = settle(
            container->read(userRepositoryProvider)->login(QStringLiteral("lan.nguyen"), QStringLiteral("demo")));
        QVERIFY2(done.value, qPrintable(done.failureText()));
        QCoro::waitFor(LocalStorage::saveLogin(*done.value));
    }

    OrderModel newOrder() {
        const OrdersResponse floor = *settle(orders()->getOrders()).value;
        // Opens the order on the first table that is not in use. A reply without an order id gives
        // -1, so the calls that follow would not find an order.
        const auto created = settle(orders()->createAndUpdateOrder({floor.data.notUse.constFirst().id}, OrderModel{},
                                                                   std::nullopt, false, std::nullopt));
        OrderModel order;
        order.id = created.value->orderId.value_or(-1);
        return order;
    }

    ProductCheckoutResponse read(const OrderModel& order) {
        const auto lines = settle(orders()->getProductCheckout(order));
        // The QTest check macros leave a function with a plain return, which does not compile in
        // one that returns a value; qFatal stops the run instead. Under heldBack(1) the number of
        // reads matters, so an additional call here would change when a held change shows.
        if (!lines.value)
            qFatal("the order's lines were not read: %s", qPrintable(lines.failureText()));
        return *lines.value;
    }

    DataBillResponse bill(const OrderModel& order) {
        const auto read = settle(orders()->getDataBill(order.id));
        if (!read.value)
            qFatal("the bill was not read: %s", qPrintable(read.failureText()));
        return *read.value;
    }

    // Lets a change answered since `before` was read show as the row says: until it does, the order's lines read as
    // they were.
    void letShow(Shows shows, const OrderModel& order, const ProductCheckoutResponse& before) {
        // Nothing to wait for: the caller's own next read must already show the change.
        if (shows == Shows::atOnce)
            return;
        // This is the one read allowed to be out of date. For afterOneRead, the caller's next read
        // must then show the change.
        QCOMPARE(read(order).dataCheckout().orderItem, before.dataCheckout().orderItem);
        if (shows == Shows::afterOneRead)
            return;
        // A second unchanged read tells a change held until applied from one that shows after a
        // single read. The count is checked before releasing, so the step cannot pass with nothing
        // held.
        QCOMPARE(read(order).dataCheckout().orderItem, before.dataCheckout().orderItem);
        QVERIFY(rules().lateChanges() > 0);
        rules().applyLate();
        QCOMPARE(rules().lateChanges(), 0);
    }

private slots:
    void initTestCase() {
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QCoro::waitFor(
            LocalStorage::initialize(folder.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
    }
    void init() {
        server = std::make_unique<demo::DemoServer>(zanthor::test::testDataDir() + QStringLiteral("/restaurant"),
                                                    redis.port());
        ApiConfig::changeApi(server->baseUrl());
        LocalStorage::setApiUrl(server->baseUrl());
        // No provider is overridden here. Logging in is left to the tests, so that a row can set
        // its options before the first request.
        container = std::make_unique<ProviderContainer>();
    }
    void cleanup() {
        container.reset();
        server.reset();
    }

    void linesAndBillFollowASendACancellationAndItsRecall_data() {
        // None: the demo back end as it runs.
        QTest::addColumn<std::optional<Options>>("options");
        QTest::addColumn<Shows>("shows");
        // A line whose every unit was cancelled is listed, with the units ordered told apart from those cancelled.
        QTest::addColumn<bool>("listedAtNone");
        // Example for two units of soup, both cancelled: told apart, the line reads quantity 2 and
        // quantityCancel 2; otherwise both read 0.
        QTest::addColumn<bool>("toldApart");
        // The cancellation is a cancel request of the order, else a round of its history.
        QTest::addColumn<bool>("asRequest");
        using O = Options;
        const auto row = [](const char* name, std::optional<O> options, Shows shows, bool listed, bool told,
                            bool request) {
            QTest::newRow(name) << options << shows << listed << told << request;
        };
        // No options leaves the server's own settings untouched, so this row also pins down what
        // the defaults do.
        row("the demo's: kept at 0", std::nullopt, Shows::atOnce, true, false, true);
        row("removed", O{.cancelledLine = O::CancelledLine::removed}, Shows::atOnce, false, false, true);
        row("told in quantity_cancel", O{.cancelledUnits = O::CancelledUnits::toldApart}, Shows::atOnce, true, true,
            true);
        // The line is not listed here, so the told-apart flag has no effect on the checks; the row
        // shows that removal wins over the separate count.
        row("told in quantity_cancel, removed",
            O{.cancelledLine = O::CancelledLine::removed, .cancelledUnits = O::CancelledUnits::toldApart},
            Shows::atOnce, false, true, true);
        row("a round of the history", O{.cancellationRecord = O::CancellationRecord::round}, Shows::atOnce, true, false,
            false);
        // The expected values match the first row's, since holding a change back alters only when
        // it shows, not what it shows.
        row("applied late", heldBack(std::nullopt), Shows::whenApplied, true, false, true);
        row("applied after a read", heldBack(1), Shows::afterOneRead, true, false, true);
    }
    void linesAndBillFollowASendACancellationAndItsRecall() {
        QFETCH(std::optional<Options>, options);
        QFETCH(Shows, shows);
        QFETCH(bool, listedAtNone);
        QFETCH(bool, toldApart);
        QFETCH(bool, asRequest);
        if (options)
            rules().setOptions(*options);
        logIn();
        const OrderModel order = newOrder();

        // Taken before the send, while the order is still empty, because letShow() needs the old
        // lines to compare with.
        ProductCheckoutResponse before = read(order);
        const auto sent = settle(
            orders()->processOrder(order, QStringLiteral("Ít cay"), {chosenDish(kSoup, 2), chosenDish(kCoffee, 1)}, 0));
        QVERIFY2(sent.value, qPrintable(sent.failureText()));
        QCOMPARE(sent.value->timesOrder, std::optional<qint64>(1));
        letShow(shows, order, before);
        ProductCheckoutResponse checkout = read(order);
        QCOMPARE(listedLine(checkout, kSoup)->quantity, 2);
        QCOMPARE(listedLine(checkout, kCoffee)->quantity, 1);
        // Prices come from the reply, so the expected totals follow the test data: two soups and
        // one coffee make 2 * soup + coffee.
        const double soup = listedLine(checkout, kSoup)->unitPrice.toDouble();
        const double coffee = listedLine(checkout, kCoffee)->unitPrice.toDouble();
        DataBillResponse paid = bill(order);
        QCOMPARE(billedCounts(paid), (QMap<qint64, qint64>{{kSoup, 2}, {kCoffee, 1}}));
        QCOMPARE(paid.data.price.totalPrice.toDouble(), 2 * soup + coffee);

        // Every unit of the soup cancelled.
        ProductCheckoutModel cancelled = *listedLine(checkout, kSoup);
        // Units to cancel are sent as a negative number, -2 for two, whereas replies give the
        // cancelled units as a positive 2.
        cancelled.quantityCancel = -2;
        before = checkout;
        QVERIFY(settle(orders()->cancelDishInOrder(kCancelReason, order, {cancelled}, 0.0)).value);
        letShow(shows, order, before);
        checkout = read(order);
        const std::optional<ProductCheckoutModel> soupLine = listedLine(checkout, kSoup);
        QCOMPARE(soupLine.has_value(), listedAtNone);
        if (soupLine) {
            QCOMPARE(soupLine->quantity, toldApart ? 2 : 0);
            QCOMPARE(soupLine->quantityCancel, toldApart ? 2 : 0);
        }
        QCOMPARE(listedLine(checkout, kCoffee)->quantity, 1);
        const ProductCheckoutResponseData& data = checkout.dataCheckout();
        // Filled from whichever record the back end keeps: the cancel request's id, or the id of
        // the cancelled product inside the history round. The recall below takes either one.
        qint64 cancelId = -1;
        if (asRequest) {
            QCOMPARE(data.itemCancels.size(), 1);
            QCOMPARE(data.itemCancels.constFirst().menuItemId, kSoup);
            QCOMPARE(data.itemCancels.constFirst().quantity, 2);
            QCOMPARE(data.itemCancels.constFirst().note, kCancelReason);
            // The history still holds only the kitchen send, as the cancellation was recorded
            // apart from it.
            QCOMPARE(data.orderHistory.size(), 1);
            cancelId = data.itemCancels.constFirst().id;
        } else {
            QVERIFY(data.itemCancels.isEmpty());
            // The send is round 1, so the cancellation is added after it as round 2, with the soup
            // as its only product.
            QCOMPARE(data.orderHistory.size(), 2);
            const OrderHistory& round = data.orderHistory.constLast();
            QCOMPARE(round.notes, kCancelReason);
            QCOMPARE(round.timesOrder, 2);
            QCOMPARE(round.products.size(), 1);
            QVERIFY(round.products.constFirst().cancel);
            QCOMPARE(round.products.constFirst().itemId, kSoup);
            QCOMPARE(round.products.constFirst().quantityCancel, 2);
            cancelId = round.products.constFirst().id;
        }
        paid = bill(order);
        // The soup must be missing from the bill in every row, including those where the order
        // still lists its line at 0 or with 2 ordered and 2 cancelled.
        QCOMPARE(billedCounts(paid), (QMap<qint64, qint64>{{kCoffee, 1}}));
        QCOMPARE(paid.data.price.totalPrice.toDouble(), coffee);

        before = checkout;
        // Undoes the whole cancellation: the soup goes back to 2 units with none cancelled, and
        // the total returns to its value before.
        const auto recalled = settle(orders()->confirmRecallCancel(cancelId));
        QVERIFY2(recalled.done && !recalled.failure, qPrintable(recalled.failureText()));
        letShow(shows, order, before);
        checkout = read(order);
        QCOMPARE(listedLine(checkout, kSoup)->quantity, 2);
        QCOMPARE(listedLine(checkout, kSoup)->quantityCancel, 0);
        QVERIFY(checkout.dataCheckout().itemCancels.isEmpty());
        paid = bill(order);
        QCOMPARE(billedCounts(paid), (QMap<qint64, qint64>{{kSoup, 2}, {kCoffee, 1}}));
        QCOMPARE(paid.data.price.totalPrice.toDouble(), 2 * soup + coffee);
        // A cancel request withdrawn is gone.
        QCOMPARE(appExceptionText(settle(orders()->confirmRecallCancel(cancelId)).failure),
                 QStringLiteral("Yêu cầu huỷ món không tồn tại"));
    }

    // Another device's change shows on the next read, while the app's own cancellation is still held back.
    void anotherDeviceChangesAtAnyMoment_data() {
        QTest::addColumn<QString>("change");
        // The string picks the branch in the test; "bill" has no comparison of its own and is
        // handled by the final else.
        QTest::newRow("send") << QStringLiteral("send");
        QTest::newRow("cancellation") << QStringLiteral("cancellation");
        QTest::newRow("guests") << QStringLiteral("guests");
        QTest::newRow("bill") << QStringLiteral("bill");
    }
    void anotherDeviceChangesAtAnyMoment() {
        QFETCH(QString, change);
        logIn();
        const OrderModel order = newOrder();
        QVERIFY(
            settle(orders()->processOrder(order, QString(), {chosenDish(kSoup, 2), chosenDish(kCoffee, 1)}, 0)).value);
        // Set after the send, so the two dishes show at once and the coffee's cancellation is the
        // only change held, as the count of 1 confirms.
        rules().setOptions(heldBack(std::nullopt));
        ProductCheckoutModel cancelled = *listedLine(read(order), kCoffee);
        cancelled.quantityCancel = -1;
        QVERIFY(settle(orders()->cancelDishInOrder(kCancelReason, order, {cancelled}, 0.0)).value);
        QCOMPARE(rules().lateChanges(), 1);

        if (change == QLatin1String("send")) {
            // Starting from 2 soups, another device's 3 make 5; in the next branch, cancelling 1
            // of the 2 leaves 1. Neither waits for the held coffee cancellation.
            QVERIFY(rules().sendElsewhere(order.id, Json::array({{{"menuItem_id", kSoup}, {"quantity", 3}}}),
                                          QStringLiteral("Bàn bên gọi")));
            QCOMPARE(listedLine(read(order), kSoup)->quantity, 5);
        } else if (change == QLatin1String("cancellation")) {
            QVERIFY(rules().cancelElsewhere(order.id, kSoup, 1, QStringLiteral("Hết món")));
            QCOMPARE(listedLine(read(order), kSoup)->quantity, 1);
        } else if (change == QLatin1String("guests")) {
            QVERIFY(rules().setAdults(order.id, 5));
            QCOMPARE(read(order).numberOfAdults, 5);
        } else {
            // Posting the bill closes the order, so reading its lines now fails. The held
            // cancellation must still be cleared without an order to apply to, and the test
            // returns here because the coffee checks below need a readable order.
            QVERIFY(rules().postBillElsewhere(order.id));
            QCOMPARE(appExceptionText(settle(orders()->getProductCheckout(order)).failure),
                     QStringLiteral("Đơn bàn không tồn tại hoặc đã được thanh toán"));
            // The held cancellation finds its order gone.
            rules().applyLate();
            QCOMPARE(rules().lateChanges(), 0);
            return;
        }
        // Neither the other device's change nor the reads may release the held cancellation: the
        // coffee stays at 1 until applyLate(), then its line is kept at 0.
        QCOMPARE(listedLine(read(order), kCoffee)->quantity, 1);
        QCOMPARE(rules().lateChanges(), 1);
        rules().applyLate();
        QCOMPARE(listedLine(read(order), kCoffee)->quantity, 0);
    }

    // A coupon the order lets go of leaves its lines' reply; the order's other coupons stay.
    void aReleasedCouponLeavesTheOrder() {
        logIn();
        const OrderModel order = newOrder();
        // The coupons are put straight into the server's order, so the test depends only on the
        // reply and the release, not on how a coupon is applied.
        for (const char* id : {"C1", "C2"})
            rules().order(order.id)->coupons.push_back(
                {{"id", id}, {"name", "Giảm 10%"}, {"is_type", 1}, {"discount", Json::array()}});
        QCOMPARE(read(order).coupons.size(), 2);

        const auto released =
            settle(container->read(couponRepositoryProvider)->unblockCouponCode(QStringLiteral("C1"), order));
        QVERIFY2(released.value, qPrintable(released.failureText()));
        const QList<CustomerPolicyModel> kept = read(order).coupons;
        // Size and id are both checked, since one coupon left could also be the wrong one.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().id, QStringLiteral("C2"));
    }
};

ZANTHOR_TEST(TestRestaurantOptions)
#include "tst_restaurant_options.moc"
