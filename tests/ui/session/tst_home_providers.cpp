/*
 * Checks what the home providers deliver for the selected order: its lines, their value, the
 * customer, the bill preview and the tables to choose among. A test routes a reply on the
 * fixture's fake back end where the default one will not do, selects an order, then follows a
 * provider until it settles and compares the result. The value and the customer both come from the
 * ordered lines, so loading and failure of the lines are checked through to them. The fixture is
 * set up and torn down around each test row, and a route must be in place before the provider that
 * requests it is followed.
 */
#include "base/l10n/l10n.h"
#include "home_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "ui/session/home_providers.h"
#include "ui/session/order_selection.h"

using namespace zanthor::test;

namespace {

// The price is passed as text so that a row can send something that is no number. Tax and the
// other amounts stay 0, which leaves quantity and unit_price as the only inputs of the expected
// value.
Json line(qint64 id, qint64 quantity, const std::string& price) {
    return {{"id", id}, {"quantity", quantity}, {"unit_price", price}, {"name", "Món"}, {"unit", ""},
            {"tax", 0}, {"total_ordered", 0},   {"quantity_cancel", 0}};
}

// The id is the same for each coupon built here, so a reply with two of them also shows that
// grants are not merged or dropped by coupon id.
Json coupon(qint64 isType, const Json& promotionItems) {
    return {{"id", "c1"},
            {"name", "Khuyến mãi"},
            {"discount", Json::array()},
            {"is_type", isType},
            {"promotion_items", promotionItems}};
}

// The grant finds its line by menu_item_id, which has to equal the id given to line().
Json promotion(qint64 menuItemId, qint64 quantity) {
    return {{"menu_item_id", menuItemId}, {"quantity", quantity}, {"id_policy", "9"}};
}

// Null lines and an empty array differ: null gives a reply without an order entry, an empty array
// gives entry 15 without lines. The customer stands beside the data, not inside the order entry,
// and is null unless given.
QByteArray linesReply(const Json& lines, const Json& coupons = Json::array(), const Json& customer = Json()) {
    // Starting from an array makes the reply without an entry carry [] where a default Json would
    // be written as null.
    Json data = Json::array();
    if (!lines.is_null())
        data.push_back({{"id", 15}, {"order_item", lines}});
    const Json reply = {{"status", 200}, {"data", data}, {"coupons", coupons}, {"customer", customer}};
    return QByteArray::fromStdString(reply.dump());
}

// Follows a provider until it has settled (data or failure).
template <typename P>
typename P::Value settled(ProviderContainer& container, const P& provider) {
    // The subscription lives until the function returns, so the provider is still followed at the
    // final read.
    const Subscription following = container.listen(provider, [](const auto&) {});
    // The result of the wait is dropped: after 10 seconds without an end the caller receives the
    // state that is still loading, and its own checks have to catch that.
    static_cast<void>(QTest::qWaitFor([&] { return !container.read(provider).isLoading(); }, 10000));
    return container.read(provider);
}

} // namespace

// The server data of the selected order and of the tables.
class HomeProvidersTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    ProviderContainer& container() { return *m_fixture.container; }
    // The id is 15 whatever the name; tests that need another order call changeOrderSelect
    // themselves.
    void select(const QString& name) { m_fixture.selection->changeOrderSelect(orderNamed(15, name)); }

private Q_SLOTS:
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void theValueOfTheLinesLeavesPromotionDishesOut_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<double>>("value");
        // 3 units less 1 granted leave 2, and 2 x 10 = 20.
        QTest::newRow("3 units at 10, one granted")
            << linesReply(Json::array({line(7, 3, "10")}), Json::array({coupon(5, Json::array({promotion(7, 1)}))}))
            << std::optional<double>(20);
        // The unreadable price adds 0 and does not fail the sum: 0 + 2 x 5.5 = 11.
        QTest::newRow("a price that is no number counts 0")
            << linesReply(Json::array({line(7, 3, "mười"), line(8, 2, "5.5")})) << std::optional<double>(11);
        QTest::newRow("another kind of coupon grants nothing")
            << linesReply(Json::array({line(7, 3, "10")}), Json::array({coupon(3, Json::array({promotion(7, 1)}))}))
            << std::optional<double>(30);
        // Dish 7 is granted 1 + 2 = 3 of its 4 units, leaving 1 x 10; dish 8 is granted its only
        // unit and adds 0. The sum is 10.
        QTest::newRow("grants of several coupons add up")
            << linesReply(Json::array({line(7, 4, "10"), line(8, 1, "100")}),
                          Json::array({coupon(5, Json::array({promotion(7, 1), promotion(8, 1)})),
                                       coupon(5, Json::array({promotion(7, 2)}))}))
            << std::optional<double>(10);
        QTest::newRow("no order entry: no lines") << linesReply(Json()) << std::optional<double>(0);
        // The units left are held at 0. With 1 - 3 = -2 units dish 7 would add -20 and the sum
        // would be -10 instead of 0 + 2 x 5 = 10.
        QTest::newRow("a grant larger than the line takes nothing off the others")
            << linesReply(Json::array({line(7, 1, "10"), line(8, 2, "5")}),
                          Json::array({coupon(5, Json::array({promotion(7, 3)}))}))
            << std::optional<double>(10);
        // These texts can be parsed as floating point values, so a successful parse is not enough:
        // one of them let into the sum would make it infinite or not a number. Only 1 x 4 counts.
        QTest::newRow("a price that is no finite number counts 0")
            << linesReply(Json::array({line(7, 1, "nan"), line(8, 1, "inf"), line(9, 2, "-inf"), line(10, 1, "4")}))
            << std::optional<double>(4);
    }
    void theValueOfTheLinesLeavesPromotionDishesOut() {
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<double>, value);
        m_fixture.backend().routeJson("GET", kOrdersForTablePath, reply);
        select(QStringLiteral("Bàn 1"));
        const Subscription following = container().listen(priceProductCheckoutProvider, [](const auto&) {});
        // While the lines load the value is 0.
        const auto whileLoading = container().read(priceProductCheckoutProvider);
        QVERIFY(whileLoading.hasValue());
        QCOMPARE(whileLoading.value(), 0.0);
        // The lines are awaited before the value, because the value can already be read as 0 while
        // they load and that 0 could be taken for the result.
        QVERIFY(!settled(container(), productCheckoutProvider).isLoading());
        const auto price = settled(container(), priceProductCheckoutProvider);
        if (value) {
            QVERIFY2(price.hasValue(), qPrintable(price.errorText()));
            QCOMPARE(price.value(), *value);
        } else {
            QVERIFY(price.hasError());
        }
    }

    // Once the lines have failed, the value must fail too; the 0 shown during loading must not
    // remain as if the order were worth nothing.
    void theValueFailsWhenTheLinesFail() {
        m_fixture.backend().route("GET", kOrdersForTablePath, FakeReply{.status = 500, .body = "{}"});
        select(QStringLiteral("Bàn 1"));
        QVERIFY(settled(container(), productCheckoutProvider).hasError());
        QVERIFY(settled(container(), priceProductCheckoutProvider).hasError());
    }

    void theLinesFollowTheSelectedOrder() {
        const Subscription following = container().listen(productCheckoutProvider, [](const auto&) {});
        QTRY_VERIFY(!container().read(productCheckoutProvider).isLoading());
        // Without a selected order the provider answers by itself: 404 is the status inside an
        // ordinary value, not a provider error, and no request goes out.
        QCOMPARE(container().read(productCheckoutProvider).value().status, std::optional<qint64>(404));
        QCOMPARE(m_fixture.backend().requestsTo(kOrdersForTablePath).size(), 0);

        select(QStringLiteral("Bàn 1"));
        // The same subscription now has to go through a new load. If the read after the selection
        // did not report loading, the wait would end on the former 404 value.
        QTRY_VERIFY(!container().read(productCheckoutProvider).isLoading());
        // No route is set in this test, so the two lines come from the fixture's own reply.
        QCOMPARE(container().read(productCheckoutProvider).value().data.first().orderItem.size(), 2);
        const auto requests = m_fixture.backend().requestsTo(kOrdersForTablePath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("order_id")), QStringLiteral("15"));
    }

    // An order's name lists its tables, separated by commas. Matching ignores case and the space
    // after the comma, and the result follows the order of the names: "Bàn 2, bàn 1" gives 2, 1.
    // An empty list in a row means that both providers are expected to fail.
    void theDialogsChooseAmongTheOrdersTables_data() {
        QTest::addColumn<QString>("orderName");
        QTest::addColumn<QList<qint64>>("orderTables");
        QTest::newRow("exact names") << "Bàn 1,Bàn 2" << QList<qint64>{1, 2};
        QTest::newRow("names after a comma and a space") << "Bàn 2, bàn 1" << QList<qint64>{2, 1};
        QTest::newRow("a name without a table in use") << "Bàn 1, Bàn 3" << QList<qint64>{};
    }
    void theDialogsChooseAmongTheOrdersTables() {
        QFETCH(QString, orderName);
        QFETCH(QList<qint64>, orderTables);
        select(orderName);
        const auto update = settled(container(), tableAvailableUpdateOrderProvider);
        const auto transfer = settled(container(), tableAvailableAndWaiterTransferOrderProvider);
        if (orderTables.isEmpty()) {
            QVERIFY(update.hasError());
            // One unmatched name fails the whole choice although "Bàn 1" is found, and the message
            // names only the table that is missing.
            QCOMPARE(update.errorText(), S::current().tableNotFound(QStringLiteral("Bàn 3")));
            QVERIFY(transfer.hasError());
            return;
        }
        QVERIFY2(update.hasValue(), qPrintable(update.errorText()));
        QCOMPARE(idsOf(update.value().orderTables), orderTables);
        // The order's own tables come first, then the free ones 3, 4 and 7, so the second row
        // expects 2, 1, 3, 4, 7.
        QCOMPARE(idsOf(update.value().tables), orderTables + QList<qint64>({3, 4, 7}));
        QVERIFY(update.value().waiters.isEmpty());
        // The transfer offers the same tables as the update and adds the waiters, which the update
        // leaves empty.
        QCOMPARE(transfer.value().tables, update.value().tables);
        QCOMPARE(transfer.value().waiters.size(), 2);
        QCOMPARE(transfer.value().waiters.last().username, QStringLiteral("minh.tran"));
    }

    // The table choices and the customer settle to empty values, while the bill preview settles to
    // an error. The request count is read last, after all four have settled.
    void withoutAnOrderNothingIsRequested() {
        QCOMPARE(settled(container(), tableAvailableUpdateOrderProvider).value(), OrderTableChoices{});
        QCOMPARE(settled(container(), tableAvailableAndWaiterTransferOrderProvider).value(), OrderTableChoices{});
        QCOMPARE(settled(container(), customerOrderProvider).value(), std::nullopt);
        QVERIFY(settled(container(), dataBillOrderPreviewProvider).hasError());
        QCOMPARE(m_fixture.backend().requestCount(), 0);
    }

    void theFreeTables() {
        const auto free = settled(container(), tableAvailableProvider);
        QCOMPARE(idsOf(free.value()), (QList<qint64>{3, 4, 7}));
    }

    void theBillAndCustomerOfTheSelectedOrder() {
        m_fixture.backend().routeJson(
            "GET", kOrdersForTablePath,
            linesReply(Json::array(), Json::array(), {{"id", 77}, {"name", "Hà"}, {"phoneNumber", "0903123456"}}));
        select(QStringLiteral("Bàn 1"));
        const auto customer = settled(container(), customerOrderProvider);
        QCOMPARE(customer.value()->phoneNumber, QStringLiteral("0903123456"));
        const auto bill = settled(container(), dataBillOrderPreviewProvider);
        QVERIFY2(bill.hasValue(), qPrintable(bill.errorText()));
        QCOMPARE(m_fixture.backend().lastRequest(kDataBillPath)->query.queryItemValue(QStringLiteral("order_id")),
                 QStringLiteral("15"));
    }

    // The customer comes with the ordered lines: while they load it is loading (never an empty customer), and
    // the lines are asked for once whether the customer is followed before or after they arrived.
    void theCustomerIsReadFromTheOrderedLines_data() {
        QTest::addColumn<bool>("linesKnownFirst");
        QTest::newRow("followed while the lines load") << false;
        QTest::newRow("followed once the lines are known") << true;
    }
    void theCustomerIsReadFromTheOrderedLines() {
        QFETCH(bool, linesKnownFirst);
        const QByteArray reply =
            linesReply(Json::array(), Json::array(), {{"id", 77}, {"name", "Hà"}, {"phoneNumber", "0903123456"}});
        m_fixture.backend().route("GET", kOrdersForTablePath, FakeReply{.body = reply, .held = true});
        select(QStringLiteral("Bàn 1"));
        const Subscription lines = container().listen(productCheckoutProvider, [](const auto&) {});
        // Waits until the request is held at the back end; released earlier, there would be no
        // reply to let go.
        QTRY_COMPARE(m_fixture.backend().heldCount(), 1);
        if (linesKnownFirst) {
            m_fixture.backend().releaseHeldReplies();
            QTRY_VERIFY(!container().read(productCheckoutProvider).isLoading());
        }
        const Subscription following = container().listen(customerOrderProvider, [](const auto&) {});
        if (!linesKnownFirst) {
            const auto whileLoading = container().read(customerOrderProvider);
            QVERIFY(whileLoading.isLoading());
            QVERIFY(!whileLoading.hasValue());
            m_fixture.backend().releaseHeldReplies();
        }
        QTRY_VERIFY(!container().read(customerOrderProvider).isLoading());
        const auto customer = container().read(customerOrderProvider);
        // Two things must hold before the dereference below: the provider has a value, and the
        // optional inside it is filled.
        QVERIFY2(customer.hasValue() && customer.value(), qPrintable(customer.errorText()));
        QCOMPARE(customer.value()->phoneNumber, QStringLiteral("0903123456"));
        // A count of 2 would mean that the customer fetched the lines again instead of sharing
        // those already followed.
        QCOMPARE(m_fixture.backend().requestsTo(kOrdersForTablePath).size(), 1);
    }

    // The failure is passed on without a second attempt, which the single request shows.
    void theCustomerFailsWhenTheLinesFail() {
        m_fixture.backend().route("GET", kOrdersForTablePath, FakeReply{.status = 500, .body = "{}"});
        select(QStringLiteral("Bàn 1"));
        QVERIFY(settled(container(), customerOrderProvider).hasError());
        QCOMPARE(m_fixture.backend().requestsTo(kOrdersForTablePath).size(), 1);
    }

    // Order 40 is not among the two orders of the reply, so the reload clears the selection and
    // its tables. Nothing here calls the selection after the first line: following ordersProvider
    // is enough to update it.
    void theOrdersReloadHandsTheTablesToTheHomeState() {
        m_fixture.selection->changeOrderSelect(orderNamed(40, QStringLiteral("Bàn 2")));
        const auto orders = settled(container(), ordersProvider);
        QCOMPARE(orders.value().size(), 2);
        QCOMPARE(idsOf(m_fixture.selection->state().tables), (QList<qint64>{1, 2, 3, 4, 7}));
        QCOMPARE(m_fixture.selection->state().orderSelect, std::nullopt);
        QVERIFY(m_fixture.selection->state().tableSelect.isEmpty());
    }

    void aChoiceMadeWhileTheOrdersReloadIsKept() {
        m_fixture.selection->changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        const Subscription following = container().listen(ordersProvider, [](const auto&) {});
        // Order 15 is chosen after the reload was started with 16 selected and before the test
        // waits for it. A reload that put back the choice it started with would end on 16.
        m_fixture.selection->changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QTRY_VERIFY(!container().read(ordersProvider).isLoading());
        QCOMPARE(m_fixture.selection->state().orderSelect->id, 15);
    }
};

ZANTHOR_TEST(HomeProvidersTest)
#include "tst_home_providers.moc"
