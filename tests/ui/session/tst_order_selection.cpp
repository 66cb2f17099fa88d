/*
 * Exercises how an order is chosen by hand, loaded from a fake server or refreshed by a list read,
 * and how dishes are stored under it. Tests mostly set the tables first, since a choice is matched
 * by name against the tables held at that moment, then check the selection's state and the event
 * published beside it. Where replies and choices overlap, the tests fix the order in which they
 * happen and check which one stands. The cart tests read local storage back to see what was really
 * written.
 */
#include "home_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/pending_record.h"
#include "core/changes/posted_bills.h"
#include "core/storages/local_storage.h"

using namespace zanthor::test;

namespace {

ProductModel dish(qint64 id) {
    ProductModel product;
    product.id = id;
    product.categoryId = 1;
    return product;
}

// Reads the store anew on each call, so a result is a snapshot. An order without an entry and an
// entry without products both give an empty list.
QList<ProductModel> storedLines(qint64 orderId) {
    for (const auto& entry : LocalStorage::getProductsSelecting()) {
        if (entry.orderId == orderId)
            return entry.products;
    }
    return {};
}

} // namespace

// Choosing, refreshing and clearing the selected order, and the local selection of dishes for it.
class OrderSelectionTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    CartSelection& cart() { return *m_fixture.cart; }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row as well, so a route or selection set
    // by one row does not reach the next.
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void aChosenOrderSelectsItsTablesByTrimmedLowerCaseName_data() {
        QTest::addColumn<QString>("orderName");
        QTest::addColumn<QList<qint64>>("expected");
        // "A1, a2" and "a2,A1" both expect {1, 3}: the result does not depend on the order in
        // which the names are written.
        QTest::newRow("space after the comma, mixed case") << "A1, a2" << QList<qint64>{1, 3};
        QTest::newRow("no space") << "a2,A1" << QList<qint64>{1, 3};
        QTest::newRow("surrounding spaces in the order name") << "  b1 " << QList<qint64>{2};
        QTest::newRow("no such table") << "C9" << QList<qint64>{};
    }
    void aChosenOrderSelectsItsTablesByTrimmedLowerCaseName() {
        QFETCH(QString, orderName);
        QFETCH(QList<qint64>, expected);
        // The table names carry spaces and mixed case too, so both sides of the match have to be
        // normalised. Table 4 has no name and must match nothing.
        selection().setTables({tableNamed(1, QStringLiteral(" a2 ")), tableNamed(2, QStringLiteral("B1")),
                               tableNamed(3, QStringLiteral("A1 ")), tableNamed(4, std::nullopt)});
        selection().changeOrderSelect(orderNamed(15, orderName));
        QCOMPARE(selection().state().orderSelect->id, 15);
        QCOMPARE(idsOf(selection().state().tableSelect), expected);
    }

    void listenersSeeTheOrderBeforeItsTables() {
        selection().setTables({tableNamed(1, QStringLiteral("Bàn 1")), tableNamed(2, QStringLiteral("Bàn 2"))});
        QList<OrderSelectionState> seen;
        // Each state is copied into the list, because the checks below compare the steps in
        // between and not just the final state.
        const Subscription listening = selection().listen([&seen](const OrderSelectionState& state) { seen << state; });

        selection().changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        // One choice notifies twice: first with order 16 and the former tables, none here, then
        // with table 2 matched to it.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].orderSelect->id, 16);
        QVERIFY(seen[0].tableSelect.isEmpty());
        QCOMPARE(idsOf(seen[1].tableSelect), QList<qint64>{2});

        seen.clear();
        selection().changeOrderSelect(std::nullopt);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].orderSelect, std::nullopt);
        // Clearing goes through the same two steps, so for one notification table 2 is still
        // selected with no order. A listener must not assume that the two agree.
        QCOMPARE(idsOf(seen[0].tableSelect), QList<qint64>{2});
        QVERIFY(seen[1].tableSelect.isEmpty());
        QCOMPARE(seen[1].tables.size(), 2);
    }

    void initializeClearsTheChoicesAndKeepsTheRest() {
        selection().setTables({tableNamed(1, QStringLiteral("Bàn 1"))});
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        sessionEvents().updateEvent(HomeEvent::processOrder);

        // Only the chosen order is dropped here. The running event, the table list and even the
        // selected table 1 stay as they were.
        selection().initialize();
        QCOMPARE(selection().state().orderSelect, std::nullopt);
        QCOMPARE(sessionEvents().state().event, HomeEvent::processOrder);
        QCOMPARE(selection().state().tables.size(), 1);
        QCOMPARE(idsOf(selection().state().tableSelect), QList<qint64>{1});

        sessionEvents().updateEvent();
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    void loadingAnOrderSelectsItFromTheServer_data() {
        QTest::addColumn<qint64>("orderId");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::addColumn<QString>("failure");
        QTest::newRow("found") << qint64(16) << 200 << std::optional<qint64>(16) << QString();
        // The request itself succeeds, but order 99 is not among the orders returned, which is
        // reported with a message of its own instead of a status text.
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
        selection().setTables({tableNamed(1, QStringLiteral("Bàn 1"))});
        // Order 15 is chosen beforehand so that the failing rows can show it being dropped: they
        // expect no order afterwards, not a return to 15.
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QList<HomeEvent> events;
        const Subscription listening =
            sessionEvents().listen(&SessionEventState::event, [&events](HomeEvent event) { events << event; });

        QVERIFY(settle(selection().loadingChangeOrderSelect(orderId)).done);
        QCOMPARE(events.first(), HomeEvent::loadingChangeOrderCurrent);
        const auto& state = selection().state();
        QCOMPARE(state.orderSelect ? std::optional<qint64>(state.orderSelect->id) : std::nullopt, selected);
        // The tables of the former choice stay until the next choice.
        QCOMPARE(idsOf(state.tableSelect), QList<qint64>{1});
        if (failure.isEmpty()) {
            QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
            QCOMPARE(state.orderSelect->name, QStringLiteral("Bàn 2"));
        } else {
            QCOMPARE(sessionEvents().state().event, HomeEvent::errorInfo);
            // The message is a fixed text asking for a new choice, followed by the cause: the
            // row's own message, or the status text for 500.
            QCOMPARE(sessionEvents().getMessageError(),
                     QStringLiteral("Tự động chuyển/cập nhật đơn bàn thao tác thất bại.\nVui lòng chọn lại đơn bàn "
                                    "thao tác!\n---\nSự cố: ") +
                         failure);
        }
    }

    void aChoiceMadeWhileAnOrderLoadsWins() {
        // A QCoro task starts running when it is called, so the load of order 16 is already under
        // way when order 15 is chosen below.
        auto loading = selection().loadingChangeOrderSelect(16);
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QVERIFY(settle(std::move(loading)).done);
        QCOMPARE(selection().state().orderSelect->id, 15);
        // The overtaken load still has to end its loading event, though its order is discarded.
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    void aLaterLoadWinsOverAnEarlierOne() {
        auto first = selection().loadingChangeOrderSelect(15);
        auto second = selection().loadingChangeOrderSelect(16);
        // The tasks are awaited in reverse order of their start. Finishing the first must neither
        // bring back order 15 nor disturb the event.
        QVERIFY(settle(std::move(second)).done);
        QVERIFY(settle(std::move(first)).done);
        QCOMPARE(selection().state().orderSelect->id, 16);
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    void anOrdersReloadRefreshesTheSelectedOrder_data() {
        QTest::addColumn<qint64>("selectedId");
        QTest::addColumn<std::optional<QString>>("refreshedName");
        QTest::newRow("still open") << qint64(16) << std::optional<QString>("Bàn 2");
        // No refreshed name means that order 40 is absent from the reply, so the selection has to
        // be dropped.
        QTest::newRow("closed meanwhile") << qint64(40) << std::optional<QString>();
    }
    void anOrdersReloadRefreshesTheSelectedOrder() {
        QFETCH(qint64, selectedId);
        QFETCH(std::optional<QString>, refreshedName);
        selection().setTables({tableNamed(2, QStringLiteral("Bàn 2"))});
        // Both rows use the name of table 2, so it is selected before the reload and the closed
        // row can show it being deselected.
        selection().changeOrderSelect(orderNamed(selectedId, QStringLiteral("Bàn 2")));
        // Taken before the read starts: applyOrdersReload() uses it to tell whether a newer reload
        // or a later choice came in between.
        const auto reload = selection().beginSelectionReload();
        auto loading = m_fixture.container->read(orderRepositoryProvider)->getOrders();
        const auto reply = settle(std::move(loading));
        QVERIFY(reply.value);

        selection().applyOrdersReload(reload, reply.value->data);
        const auto& state = selection().state();
        QCOMPARE(idsOf(state.tables), (QList<qint64>{1, 2, 3, 4, 7}));
        if (refreshedName) {
            QCOMPARE(state.orderSelect->name, *refreshedName);
            QCOMPARE(idsOf(state.tableSelect), QList<qint64>{2});
        } else {
            QCOMPARE(state.orderSelect, std::nullopt);
            // Unlike a failed load, which leaves the former tables selected, a reload that drops
            // the order drops its tables too.
            QVERIFY(state.tableSelect.isEmpty());
        }
    }

    void onlyTheNewestReloadAndNoLaterChoiceAreOverwritten() {
        OrdersResponseData older;
        older.using_ = {tableNamed(1, QStringLiteral("Bàn 1"))};
        older.userUsing = {orderNamed(15, QStringLiteral("Bàn 1"))};
        OrdersResponseData newer = older;
        newer.using_ << tableNamed(2, QStringLiteral("Bàn 2"));

        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        const auto first = selection().beginSelectionReload();
        const auto second = selection().beginSelectionReload();
        selection().applyOrdersReload(second, newer);
        // The first reload's reply arrives after the second's and is ignored whole: the tables
        // stay {1, 2} instead of shrinking to {1}.
        selection().applyOrdersReload(first, older);
        QCOMPARE(idsOf(selection().state().tables), (QList<qint64>{1, 2}));

        const auto third = selection().beginSelectionReload();
        selection().changeOrderSelect(orderNamed(16, QStringLiteral("Bàn 2")));
        // A choice made after the reload began protects only the selection. Order 16 stays
        // although the reply lists just order 15, while the tables are still replaced, from {1, 2}
        // to {1}.
        selection().applyOrdersReload(third, older);
        QCOMPARE(selection().state().orderSelect->id, 16);
        QCOMPARE(idsOf(selection().state().tables), QList<qint64>{1});
    }

    // A bill known posted while a read of the open orders ran is not forgotten by that read's reply, which may be
    // older than the bill: only a read that started after it settles it.
    void aReadSettlesOnlyWhatWasKeptWhenItStarted() {
        m_fixture.backend().route(
            "GET", kOrdersPath,
            FakeReply{.body = fixture(QStringLiteral("restaurant/list_table_using.json")), .held = true});
        bool reloaded = false;
        // The lambda takes pointers as parameters and captures nothing: parameters are copied into
        // the coroutine's frame, whereas captures would live in the temporary closure, gone by the
        // time the coroutine resumes.
        auto reloading = [](OrderSelection* selection, bool* done) -> QCoro::Task<> {
            auto reading = selection->reloadOrders();
            co_await std::move(reading);
            *done = true;
        }(&selection(), &reloaded);
        // Wait until the server holds the request. Otherwise the record below could be written
        // before the read started, and the reply would then be allowed to settle it.
        QTRY_VERIFY(m_fixture.backend().heldCount() > 0);
        constexpr qint64 kPostedMeanwhile = 77;
        writePendingRecords({posted_bills::write(kPostedMeanwhile, std::nullopt)});
        m_fixture.backend().releaseHeldReplies();
        QTRY_VERIFY(reloaded);
        QVERIFY(posted_bills::find(kPostedMeanwhile).has_value());
    }

    void withoutAnOrderNoDishIsStored_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("answer");
        // Adding tells the user that no order is selected; the other three operations answer with
        // the general error.
        QTest::newRow("add") << 0 << S::current().noOrderSelect();
        QTest::newRow("remove") << 1 << S::current().an_error_occurred();
        QTest::newRow("delete") << 2 << S::current().an_error_occurred();
        QTest::newRow("update") << 3 << S::current().an_error_occurred();
    }
    void withoutAnOrderNoDishIsStored() {
        QFETCH(int, operation);
        QFETCH(QString, answer);
        const ProductModel product = dish(10);
        // Any number other than 0, 1 or 2 falls through to the update, so a new data row needs its
        // own branch here.
        const std::optional<QString> answered = operation == 0   ? cart().addProductToOrder(product)
                                                : operation == 1 ? cart().removeProductInOrder(product)
                                                : operation == 2 ? cart().deleteProductInOrder(product)
                                                                 : cart().updateProductInOrder(product, {}, 5);
        QCOMPARE(answered, std::optional<QString>(answer));
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
    }

    void dishesGoToTheSelectedOrderAtOnce() {
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QCOMPARE(cart().addProductToOrder(dish(10)), std::nullopt);
        QCOMPARE(cart().addProductToOrder(dish(10)), std::nullopt);
        // Adding dish 10 twice keeps one entry for the order and one line in it, with the count
        // raised to 2.
        QCOMPARE(LocalStorage::getProductsSelecting().size(), 1);
        QCOMPARE(storedLines(15).size(), 1);
        QCOMPARE(storedLines(15).first().numberSelecting, 2);

        QCOMPARE(cart().addProductToOrder(dish(11)), std::nullopt);
        QCOMPARE(cart().removeProductInOrder(dish(11)), std::nullopt);
        // Dish 11 was added once, and removing one leaves it at 1: removal does not take the line
        // away, deleteProductInOrder() does.
        QCOMPARE(storedLines(15).last().numberSelecting, 1);

        QCOMPARE(cart().updateProductInOrder(dish(11), std::nullopt, 5), std::nullopt);
        // The number given replaces the count, so the line goes from 1 to 5 and not to 6.
        QCOMPARE(storedLines(15).last().numberSelecting, 5);
        QCOMPARE(storedLines(15).last().noteForProcessOrder, std::nullopt);

        QCOMPARE(cart().deleteProductInOrder(dish(10)), std::nullopt);
        QCOMPARE(storedLines(15).size(), 1);
        // A dish that is not in the selection: the refusal is told, the store is left as it was.
        QCOMPARE(cart().deleteProductInOrder(dish(10)), std::optional(S::current().an_error_occurred()));
        QCOMPARE(storedLines(15).size(), 1);
        QVERIFY(storedLines(16).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it for
// the slots to be found and run.
ZANTHOR_TEST(OrderSelectionTest)
#include "tst_order_selection.moc"
