/*
 * Checks how the home notifier keeps the selected order, its tables and the locally stored dishes
 * in step when choices, loads and reloads overlap. A reload has two steps: beginSelectionReload
 * returns a token, and applyOrdersReload takes it back with the reply, so that an outdated reply
 * or a choice made meanwhile can be told apart. Dish operations need a selected order and write
 * through to LocalStorage, where storedLines reads them back. The tests drive one notifier from
 * the fixture, which is set up and torn down around each test row.
 */
#include "home_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "ui/session/home_notifier.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"

using namespace zanthor::test;

namespace {

// Each call builds a separate object, so the notifier can recognise a dish only by its contents:
// adding dish(10) twice has to end in one line.
ProductModel dish(qint64 id) {
    ProductModel product;
    product.id = id;
    product.categoryId = 1;
    return product;
}

// An order without an entry and an entry without lines both give an empty list; a test that has to
// tell them apart looks at getProductsSelecting itself.
QList<ProductModel> storedLines(qint64 orderId) {
    for (const auto& entry : LocalStorage::getProductsSelecting()) {
        if (entry.orderId == orderId)
            return entry.products;
    }
    return {};
}

} // namespace

// Choosing, refreshing and clearing the selected order, and the local selection of dishes for it.
class HomeSelectionTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    HomeNotifier& home() { return *m_fixture.home; }

private Q_SLOTS:
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    // The expected ids follow the order of the tables in the state, not that of the names: both
    // "A1, a2" and "a2,A1" give 1, 3, because table 1 is " a2 " and table 3 is "A1 ".
    void aChosenOrderSelectsItsTablesByTrimmedLowerCaseName_data() {
        QTest::addColumn<QString>("orderName");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("space after the comma, mixed case") << "A1, a2" << QList<qint64>{1, 3};
        QTest::newRow("no space") << "a2,A1" << QList<qint64>{1, 3};
        QTest::newRow("surrounding spaces in the order name") << "  b1 " << QList<qint64>{2};
        QTest::newRow("no such table") << "C9" << QList<qint64>{};
    }
    void aChosenOrderSelectsItsTablesByTrimmedLowerCaseName() {
        QFETCH(QString, orderName);
        QFETCH(QList<qint64>, expected);
        // The spaces stand in the table names as well, so both sides of the comparison have to be
        // trimmed and lowered. Table 4 has no name and must be passed over without matching
        // anything.
        home().getTables({tableNamed(1, QStringLiteral(" a2 ")), tableNamed(2, QStringLiteral("B1")),
                          tableNamed(3, QStringLiteral("A1 ")), tableNamed(4, std::nullopt)});
        home().changeOrderSelect(orderNamed(15, orderName));
        QCOMPARE(home().state().orderSelect->id, 15);
        QCOMPARE(idsOf(home().state().tableSelect), expected);
    }

    // One choice sends two states, and a listener must cope with the first, in which the order is
    // already the new one and the tables are still those of the choice before.
    void listenersSeeTheOrderBeforeItsTables() {
        home().getTables({tableNamed(1, QStringLiteral("Bàn 1")), tableNamed(2, QStringLiteral("Bàn 2"))});
        QList<HomeState> seen;
        const Subscription listening = home().listen([&seen](const HomeState& state) { seen << state; });

        home().changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].orderSelect->id, 16);
        QVERIFY(seen[0].tableSelect.isEmpty());
        QCOMPARE(idsOf(seen[1].tableSelect), QList<qint64>{2});

        seen.clear();
        auto withProducts = home().state();
        withProducts.productsSelecting = {dish(5)};
        home().setState(withProducts);
        // Drops whatever setState reported, so that the count below covers only the clearing of
        // the choice.
        seen.clear();
        home().changeOrderSelect(std::nullopt);
        QCOMPARE(seen.size(), 2);
        // Clearing runs in the same order: the order goes first while table 2 is still selected,
        // then the selected tables and the dishes go together. The list of known tables keeps its
        // 2 entries.
        QCOMPARE(seen[0].orderSelect, std::nullopt);
        QCOMPARE(idsOf(seen[0].tableSelect), QList<qint64>{2});
        QVERIFY(seen[1].tableSelect.isEmpty());
        QVERIFY(seen[1].productsSelecting.isEmpty());
        QCOMPARE(seen[1].tables.size(), 2);
    }

    void initializeClearsTheChoicesAndKeepsTheRest() {
        home().getTables({tableNamed(1, QStringLiteral("Bàn 1"))});
        home().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        // An event other than the default is set so that keeping it can be told from resetting it.
        home().updateEvent(HomeEvent::processOrder);
        QCOMPARE(home().state().categorySelect, catchAllCategory());

        home().initialize();
        QCOMPARE(home().state().orderSelect, std::nullopt);
        // The category becomes empty and does not return to the catch-all one that a new state
        // starts with.
        QCOMPARE(home().state().categorySelect, std::nullopt);
        QCOMPARE(home().state().event, HomeEvent::processOrder);
        QCOMPARE(home().state().tables.size(), 1);
        // The selected table outlives the order it was selected for; initialize leaves it for the
        // next choice to replace.
        QCOMPARE(idsOf(home().state().tableSelect), QList<qint64>{1});

        // Called without an argument, updateEvent goes back to normal.
        home().updateEvent();
        QCOMPARE(home().state().event, HomeEvent::normal);
    }

    // An empty failure text marks the row that has to succeed. Order 99 gets a good reply that
    // does not contain it, which counts as a failure just as status 500 does, only with another
    // reason.
    void loadingAnOrderSelectsItFromTheServer_data() {
        QTest::addColumn<qint64>("orderId");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::addColumn<QString>("failure");
        QTest::newRow("found") << qint64(16) << 200 << std::optional<qint64>(16) << QString();
        QTest::newRow("no longer this waiter's")
            << qint64(99) << 200 << std::optional<qint64>() << "Không tìm thấy đơn bàn";
        QTest::newRow("server fails") << qint64(16) << 500 << std::optional<qint64>() << AppException::statusText(500);
    }
    void loadingAnOrderSelectsItFromTheServer() {
        QFETCH(qint64, orderId);
        QFETCH(int, status);
        QFETCH(std::optional<qint64>, selected);
        QFETCH(QString, failure);
        if (status != 200)
            m_fixture.backend().route("GET", kOrdersPath, FakeReply{.status = status, .body = "{}"});
        home().getTables({tableNamed(1, QStringLiteral("Bàn 1"))});
        // Order 15 is selected beforehand so that the failing rows show it being dropped: they
        // expect no order at all, not the former one.
        home().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QList<HomeEvent> events;
        // Events are collected as they change, because by the end of the load the progress event
        // has already been replaced by normal or errorInfo.
        const Subscription listening =
            home().listen(&HomeState::event, [&events](HomeEvent event) { events << event; });

        QVERIFY(settle(home().loadingChangeOrderSelect(orderId)).done);
        QCOMPARE(events.first(), HomeEvent::loadingChangeOrderCurrent);
        const auto& state = home().state();
        QCOMPARE(state.orderSelect ? std::optional<qint64>(state.orderSelect->id) : std::nullopt, selected);
        // The tables of the former choice stay until the next choice.
        QCOMPARE(idsOf(state.tableSelect), QList<qint64>{1});
        if (failure.isEmpty()) {
            QCOMPARE(state.event, HomeEvent::normal);
            // Only the id was passed in, so this name can come only from the server's reply.
            QCOMPARE(state.orderSelect->name, QStringLiteral("Bàn 2"));
        } else {
            QCOMPARE(state.event, HomeEvent::errorInfo);
            // The message is a fixed request to choose again followed by the reason, so the reason
            // of each row stays readable at its end.
            QCOMPARE(home().getMessageError(),
                     QStringLiteral("Tự động chuyển/cập nhật đơn bàn thao tác thất bại.\nVui lòng chọn lại đơn bàn "
                                    "thao tác!\n---\nSự cố: ") +
                         failure);
        }
    }

    // The load of 16 is started but not awaited when 15 is chosen. Its reply must leave 15 in
    // place and still set the event back to normal, or the progress display would stay open.
    void aChoiceMadeWhileAnOrderLoadsWins() {
        auto loading = home().loadingChangeOrderSelect(16);
        home().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QVERIFY(settle(std::move(loading)).done);
        QCOMPARE(home().state().orderSelect->id, 15);
        QCOMPARE(home().state().event, HomeEvent::normal);
    }

    // The order of the calls decides, not the order in which they are awaited: the load of 15 is
    // awaited last and still must not replace 16.
    void aLaterLoadWinsOverAnEarlierOne() {
        auto first = home().loadingChangeOrderSelect(15);
        auto second = home().loadingChangeOrderSelect(16);
        QVERIFY(settle(std::move(second)).done);
        QVERIFY(settle(std::move(first)).done);
        QCOMPARE(home().state().orderSelect->id, 16);
        QCOMPARE(home().state().event, HomeEvent::normal);
    }

    void anOrdersReloadRefreshesTheSelectedOrder_data() {
        QTest::addColumn<qint64>("selectedId");
        QTest::addColumn<std::optional<QString>>("refreshedName");
        QTest::newRow("still open") << qint64(16) << std::optional<QString>("Bàn 2");
        QTest::newRow("closed meanwhile") << qint64(40) << std::optional<QString>();
    }
    void anOrdersReloadRefreshesTheSelectedOrder() {
        QFETCH(qint64, selectedId);
        QFETCH(std::optional<QString>, refreshedName);
        home().getTables({tableNamed(2, QStringLiteral("Bàn 2"))});
        home().changeOrderSelect(orderNamed(selectedId, QStringLiteral("Bàn 2")));
        // The token is taken before the orders are read, since it has to mark the choice that was
        // valid when the reload began.
        const auto reload = home().beginSelectionReload();
        auto loading = m_fixture.container->read(orderRepositoryProvider)->getOrders();
        const auto reply = settle(std::move(loading));
        QVERIFY(reply.value);

        home().applyOrdersReload(reload, reply.value->data);
        const auto& state = home().state();
        // The list given before held table 2 only; the reload replaces it as a whole.
        QCOMPARE(idsOf(state.tables), (QList<qint64>{1, 2, 3, 4, 7}));
        if (refreshedName) {
            QCOMPARE(state.orderSelect->name, *refreshedName);
            QCOMPARE(idsOf(state.tableSelect), QList<qint64>{2});
        } else {
            // Order 40 is missing from the reply, so the order and its selected tables are cleared
            // together. In the other row the tables are matched again and table 2 stays selected.
            QCOMPARE(state.orderSelect, std::nullopt);
            QVERIFY(state.tableSelect.isEmpty());
        }
    }

    void onlyTheNewestReloadAndNoLaterChoiceAreOverwritten() {
        OrdersResponseData older;
        older.using_ = {tableNamed(1, QStringLiteral("Bàn 1"))};
        older.userUsing = {orderNamed(15, QStringLiteral("Bàn 1"))};
        OrdersResponseData newer = older;
        newer.using_ << tableNamed(2, QStringLiteral("Bàn 2"));

        home().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        const auto first = home().beginSelectionReload();
        const auto second = home().beginSelectionReload();
        home().applyOrdersReload(second, newer);
        // The first token was overtaken by the second, so its reply is dropped entirely: the
        // tables stay 1, 2 and do not shrink to 1.
        home().applyOrdersReload(first, older);
        QCOMPARE(idsOf(home().state().tables), (QList<qint64>{1, 2}));

        const auto third = home().beginSelectionReload();
        home().changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        // A later choice protects only the selected order. The reply lacks order 16 and would
        // otherwise clear it, yet its tables are still taken over, which leaves table 1 alone.
        home().applyOrdersReload(third, older);
        QCOMPARE(home().state().orderSelect->id, 16);
        QCOMPARE(idsOf(home().state().tables), QList<qint64>{1});
    }

    // Adding has an answer of its own that asks for an order; the other three operations share the
    // general error.
    void withoutAnOrderNoDishIsStored_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("answer");
        QTest::newRow("add") << 0 << S::current().noOrderSelect();
        QTest::newRow("remove") << 1 << S::current().an_error_occurred();
        QTest::newRow("delete") << 2 << S::current().an_error_occurred();
        QTest::newRow("update") << 3 << S::current().an_error_occurred();
    }
    void withoutAnOrderNoDishIsStored() {
        QFETCH(int, operation);
        QFETCH(QString, answer);
        const ProductModel product = dish(10);
        // The operations answer with a text when they refuse and with an empty optional when they
        // succeed.
        const std::optional<QString> answered = operation == 0   ? home().addProductToOrder(product)
                                                : operation == 1 ? home().removeProductInOrder(product)
                                                : operation == 2 ? home().deleteProductInOrder(product)
                                                                 : home().updateProductInOrder(product, {}, 5);
        QCOMPARE(answered, std::optional<QString>(answer));
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
    }

    void dishesGoToTheSelectedOrderAtOnce() {
        home().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QCOMPARE(home().addProductToOrder(dish(10)), std::nullopt);
        QCOMPARE(home().addProductToOrder(dish(10)), std::nullopt);
        QCOMPARE(LocalStorage::getProductsSelecting().size(), 1);
        QCOMPARE(storedLines(15).size(), 1);
        // The second add raises the number of the existing line from 1 to 2 instead of appending
        // another line.
        QCOMPARE(storedLines(15).first().numberSelecting, 2);

        QCOMPARE(home().addProductToOrder(dish(11)), std::nullopt);
        QCOMPARE(home().removeProductInOrder(dish(11)), std::nullopt);
        // Dish 11 was at 1 unit and stays there: removing does not go below 1. Taking a line out
        // is left to deleteProductInOrder.
        QCOMPARE(storedLines(15).last().numberSelecting, 1);

        // The number given replaces the former one, so 1 becomes 5 and not 6, and an empty note is
        // stored as no note.
        QCOMPARE(home().updateProductInOrder(dish(11), std::nullopt, 5), std::nullopt);
        QCOMPARE(storedLines(15).last().numberSelecting, 5);
        QCOMPARE(storedLines(15).last().noteForProcessOrder, std::nullopt);

        QCOMPARE(home().deleteProductInOrder(dish(10)), std::nullopt);
        QCOMPARE(storedLines(15).size(), 1);
        // A dish that is not in the selection: the answer is given, the store is left as it was.
        QCOMPARE(home().deleteProductInOrder(dish(10)), std::nullopt);
        QCOMPARE(storedLines(15).size(), 1);
        QVERIFY(storedLines(16).isEmpty());
    }
};

ZANTHOR_TEST(HomeSelectionTest)
#include "tst_home_selection.moc"
