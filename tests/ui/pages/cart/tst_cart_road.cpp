/*
 * Drives the whole window through a table order, from the menu by way of the cart to the kitchen,
 * against a fake HTTP back end and a Redis server started for each test run. openOnOrder15 must
 * come first: it installs the routes and overrides, builds the window and selects order 15, and
 * the tap and cart helpers rely on that state. Sent dishes come back as ordered lines, because the
 * orders route builds its reply from the last recorded send. Most steps act by mouse and then
 * poll, since replies, dialogs and Redis messages arrive through the event loop.
 */
#include "cart_fixture.h"
#include "support/app_update_fakes.h"
#include "support/async_test_helpers.h"
#include "support/redis_fixture.h"
#include "support/repository_fixture.h"
#include "support/screenshot.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "base/records/json.h"
#include "core/network/app_exception.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/firebase_use.h"
#include "core/services/print_retry_engine.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/tab_custom_widget.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/cart/cart_page.h"
#include "ui/pages/cart/product_selected_widget.h"
#include "ui/pages/cart/product_selecting_line_widget.h"
#include "ui/pages/cart/product_selecting_widget.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/menu/menu_footer_widget.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/pages/menu/menu_product_list_view.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/pages/menu/product_tile_delegate.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/menu_reload.h"
#include "ui/session/online_requests.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"
#include "ui/shared/widgets/bill_preview_widgets.h"
#include "ui/shared/widgets/product_checkout_line_widget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

using namespace zanthor::test;

namespace {

// Trimming lets a golden file end in a newline without breaking the exact comparison.
QString golden(const QString& name) {
    return QString::fromUtf8(fixture(QStringLiteral("golden/") + name).trimmed());
}

// The ticket body without the restaurant record, which carries the fake back end's address.
QString ticketBody(const RecordedRequest& request) {
    // Parsing and dumping again also puts the body in the form dumpJson writes, so the golden file
    // must hold that form.
    Json body = parseJson(request.body);
    body.erase("restaurant");
    return dumpJson(body);
}

// The ordered lines the back end answers once the dishes of the send have reached it.
QByteArray orderedAfterSend(const RecordedRequest& send) {
    // The send carries its items as a JSON text inside the JSON body, hence the two parses. A
    // missing key or an item of another type throws here.
    const Json items = parseJson(QString::fromStdString(parseJson(send.body).at("items").get<std::string>()));
    Json lines = Json::array();
    for (const Json& item : items) {
        const qint64 quantity = item.at("quantity").get<qint64>();
        // The unit price travels as text, so it is converted for the sum only and passed back
        // unchanged in the line. A price of "50000" with quantity 2 gives a total_ordered of
        // 100000.
        const double price = std::stod(item.at("unit_price").get<std::string>());
        lines.push_back({{"id", item.at("menuItem_id")},
                         {"quantity", quantity},
                         {"unit_price", item.at("unit_price")},
                         {"name", QStringLiteral("Món %1").arg(item.at("menuItem_id").get<qint64>()).toStdString()},
                         {"unit", "phần"},
                         {"tax", 8.0},
                         {"total_ordered", price * double(quantity)},
                         {"quantity_cancel", 0}});
    }
    Json order = Json::object();
    // The id must be that of the order openOnOrder15 selects, or the reply would describe a
    // different order from the one on screen.
    order["id"] = 15;
    order["order_item"] = lines;
    order["status_cancel"] = false;
    order["item_cancels"] = Json::array();
    order["order_history"] = Json::array();
    Json reply = Json::object();
    reply["status"] = 200;
    reply["data"] = Json::array({order});
    reply["coupons"] = Json::array();
    reply["numberOfAdults"] = 2;
    return dumpJson(reply).toUtf8();
}

// Reads what is persisted, not what the widgets show. Lines keep the stored order, and a dish 101
// chosen twice reads "101x2"; the list is empty when order 15 has no products stored.
QStringList storedSelection() {
    QStringList lines;
    for (const ProductSelectingModel& entry : LocalStorage::getProductsSelecting())
        if (entry.orderId == 15)
            for (const ProductModel& product : entry.products)
                lines << QStringLiteral("%1x%2").arg(product.id).arg(product.numberSelecting);
    return lines;
}

} // namespace

// The first whole road: a waiter picks a table's order on the home page, adds dishes from the menu, opens the
// cart and sends it to the kitchen; the back end on HTTP and a real Redis server stand in for the restaurant's.
class CartRoadTest : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    std::unique_ptr<RedisFixture> m_redis;
    std::shared_ptr<RedisRealtimeNotifier> m_realtime;
    // Declared after the Redis members it depends on, so even plain destruction, which runs in
    // reverse order, takes the window down first.
    std::unique_ptr<WindowFixture> m_app;
    QString m_language;
    int m_step = 0;

    // The window with its open dialogs, as the waiter sees it.
    void shot(const QString& name) {
        // Pending layout and paint events run first, so the picture shows the state the last step
        // led to.
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(ZANTHOR_TEST_OUTPUT));
        const QString file = QStringLiteral("cart_road_%1_%2_%3").arg(m_language).arg(++m_step).arg(name);
        compositeWindow(m_app->window()).save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + file + QStringLiteral(".png"));
    }

    // Gives null until the home page has built its menu, which openOnOrder15 waits for before
    // anything dereferences it.
    MenuIdPage* menuPage() const { return m_app->window()->findChild<MenuIdPage*>(); }

    // Taps the plus of the dish's tile, scrolling the list to it first.
    void tapPlus(qint64 dishId) {
        // The model has two levels, sections and the dishes under them. The search stops after the
        // first section that holds the dish, so a dish listed in several sections is tapped in the
        // earliest.
        MenuProductListView* list = menuPage()->productList();
        MenuSectionsModel* model = list->model();
        QModelIndex found;
        for (int section = 0; section < model->rowCount() && !found.isValid(); ++section) {
            const QModelIndex parent = model->index(section, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data(MenuSectionsModel::ProductIdRole).toLongLong() == dishId)
                    found = index;
            }
        }
        QVERIFY(found.isValid());
        QRectF cell = list->cellRect(found);
        if (!list->viewport()->rect().contains(cell.toRect())) {
            // The cell's top is relative to the viewport, so it is added to the current scroll
            // value. With the bar at 200 and the cell at 900, the bar goes to 1090 and the cell
            // lands 10 pixels below the top edge, unless the bar's range ends earlier. The
            // rectangle must then be read again, as the old one is stale.
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + int(cell.top()) - 10);
            cell = list->cellRect(found);
        }
        QVERIFY(list->viewport()->rect().contains(cell.toRect()));
        // The click goes to the viewport at a computed point, so the cell must be fully visible
        // and the layout must be made from its current rectangle.
        const QPoint at = TileLayout(cell).plus.center().toPoint();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    ProductSelectingLineWidget* cartLine(CartPage* page, qint64 id) const {
        for (ProductSelectingLineWidget* line : page->findChild<ProductSelectingWidget*>()->lines())
            if (line->product().id == id)
                return line;
        return nullptr;
    }

    // The app on the home page over the fake back end and Redis, in the language, the table's order chosen.
    void openOnOrder15(const QString& language) {
        // Both the stored language and the loaded strings are set before the window exists, so the
        // pages are built in the language under test.
        m_language = language;
        LocalStorage::setLanguageLocal(language);
        S::load(Locale{language, std::nullopt, std::nullopt});
        // The endpoint is looked up through m_redis whenever the notifier asks for it, so the
        // Redis fixture has to outlive the notifier; cleanup keeps to that order.
        m_realtime = std::make_shared<RedisRealtimeNotifier>([this] {
            return RedisRealtimeNotifier::Endpoint{m_redis->host(), m_redis->port()};
        });
        m_realtime->build();
        // The ordered lines follow what the kitchen send delivered.
        fx.backend().route("GET", kOrdersForTablePath, [this](const RecordedRequest&) {
            // Decided anew for each request: before any send the table's orders come from the
            // fixture file, afterwards from the dishes in the latest send.
            const auto sent = fx.backend().lastRequest(kConfirmPath);
            return sent ? FakeReply::json(orderedAfterSend(*sent))
                        : FakeReply::json("restaurant/orders_for_table.json");
        });
        auto overrides = fx.overrides();
        // With Firebase off, the session uses the notifier built above. Handing over that same
        // object lets the test wait on its connection state and dispose of it.
        overrides.push_back(override(useFirebaseProvider, [](Ref&) { return false; }));
        overrides.push_back(noReleaseOverride());
        overrides.push_back(override(menuReloadProvider, [](Ref&) { return std::function<void()>([] {}); }));
        overrides.push_back(override(redisRealtimeProvider, [this](Ref&) { return m_realtime; }));
        // The real repository runs here over the fixture's client, so the requests it makes reach
        // the fake back end and its pings end up in fx.pinged.
        overrides.push_back(override(orderRepositoryProvider, [this](Ref&) -> std::shared_ptr<OrderRepository> {
            return std::make_shared<OrderRepositoryImpl>(fx.client(), fx.storedData(), fx.ping());
        }));
        // The engine takes its repository from the same container, and so gets the override above.
        // The error log callback does nothing.
        overrides.push_back(override(printRetryEngineProvider, [](Ref& ref) {
            return std::make_shared<PrintRetryEngine>(ref.read(orderRepositoryProvider), [](ErrorLogModel) {});
        }));
        m_app = std::make_unique<WindowFixture>(std::move(overrides),
                                                [](ProviderContainer& container) { return new HomePage(container); });
        m_app->window()->resize(1366, 820);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        // The waits build on one another: the page must exist before its state can be read, and
        // the list needs a width before tapPlus can ask for cell rectangles.
        QTRY_VERIFY(menuPage());
        QTRY_COMPARE(menuPage()->notifier()->state().pageState, MenuIdPageState::normal);
        QTRY_VERIFY(menuPage()->productList()->viewport()->width() > 0);
        // Redis keeps no published messages for late subscribers, so the connection must stand
        // before a test publishes anything.
        QTRY_VERIFY(m_realtime->state().connected);
        shot(QStringLiteral("menu"));

        // Pick the table's order among the waiter's open orders.
        auto* footer = menuPage()->findChild<MenuFooterWidget*>();
        QVERIFY(footer);
        m_app->container().read(menuHomeLinksProvider)->openOrderOptions(footer);
        QTRY_VERIFY(m_app->inDialog<QComboBox>(QStringLiteral("orderOptionOrders")));
        auto* orders = m_app->inDialog<QComboBox>(QStringLiteral("orderOptionOrders"));
        // The search value is a qint64 to match the item data, and findData gives -1 when the
        // order is not offered.
        const int table = orders->findData(QVariant::fromValue(qint64(15)));
        QVERIFY(table >= 0);
        orders->setCurrentIndex(table);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is raised by hand.
        Q_EMIT orders->activated(table);
        const std::shared_ptr<OrderSelection> selection = m_app->container().read(orderSelectionProvider);
        // An absent selection falls back to a default order, so polling can go on until the choice
        // has been made.
        QTRY_COMPARE(selection->getOrderSelect().value_or(OrderModel()).id, qint64(15));
        shot(QStringLiteral("order"));
        m_app->click(QStringLiteral("orderOptionClose"));
        QTRY_VERIFY(!m_app->topDialog());
        QVERIFY(footer->orderText().contains(QStringLiteral("Bàn 1")));
    }

    // The progress dialogs on screen.
    int progressDialogs() const {
        // Hidden dialogs may still be children of the window, so only visible ones count.
        int open = 0;
        for (QDialog* dialog : m_app->window()->findChildren<QDialog*>(QStringLiteral("processingDialog")))
            open += dialog->isVisible() ? 1 : 0;
        return open;
    }

private Q_SLOTS:
    void initTestCase() { fx.initTestCase(); }
    void init() {
        fx.init();
        // Local storage can hold dishes of order 15 from an earlier run, and these would add to
        // the quantities storedSelection is compared with.
        LocalStorage::deleteOrder(15);
        m_redis = std::make_unique<RedisFixture>();
        QVERIFY2(m_redis->start(), qPrintable(m_redis->errorString()));
        m_step = 0;
    }
    void cleanup() {
        // The order matters: the window goes first because its container holds the notifier, then
        // the notifier, then the server it talks to. The null check covers a test that stopped
        // before the notifier was made.
        m_app.reset();
        if (m_realtime)
            m_realtime->dispose();
        m_realtime.reset();
        m_redis.reset();
        fx.cleanup();
    }

    void menuToKitchen_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
    }
    void menuToKitchen() {
        QFETCH(QString, language);
        openOnOrder15(language);
        // A failed QVERIFY inside a helper returns from that helper only, so the caller has to
        // look for the failure before going on.
        if (QTest::currentTestFailed())
            return;
        const std::shared_ptr<OnlineRequests> requests = m_app->container().read(onlineRequestsProvider);
        QList<LocalNotificationModel> notices;
        const auto listening =
            QObject::connect(requests->requestOrderStream(), &RequestOrderStream::pushed,
                             [&notices](const LocalNotificationModel& notice) { notices << notice; });
        auto* footer = menuPage()->findChild<MenuFooterWidget*>();

        // Three dishes, one twice.
        tapPlus(101);
        tapPlus(101);
        tapPlus(201);
        tapPlus(301);
        // The second tap on 101 raises its quantity and adds no line, so four taps make three
        // lines.
        QTRY_COMPARE(storedSelection(), (QStringList{"101x2", "201x1", "301x1"}));
        QTRY_COMPARE(footer->cartInfo()->lineCount(), 3);
        shot(QStringLiteral("dishes"));

        // The cart, with a note for one dish.
        QTest::mouseClick(footer->cartInfo(), Qt::LeftButton);
        // The dialog may not be open yet on the first polls, so the null check guards the search
        // inside it.
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->findChild<CartPage*>());
        CartPage* cart = m_app->topDialog()->findChild<CartPage*>();
        QTRY_COMPARE(cart->findChild<ProductSelectingWidget*>()->lines().size(), 3);
        QLineEdit* note = cartLine(cart, 201)->noteField();
        QTest::mouseClick(note, Qt::LeftButton);
        typeText(note, QStringLiteral("không hành, ít cay"));
        QCOMPARE(note->text(), QStringLiteral("không hành, ít cay"));
        shot(QStringLiteral("cart"));

        // Send to the kitchen.
        QTest::mouseClick(cart->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")), Qt::LeftButton);
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
        m_app->topDialog()->findChild<TextFieldSimpleWidget*>()->setText(QStringLiteral("Khách ngồi ngoài sân"));
        shot(QStringLiteral("note"));
        standsClearOfTheInvoicePanel(m_app->topDialog(), m_app->window(), cart);
        m_app->click(QStringLiteral("confirmInputAction"));
        // The print request comes after the order has been confirmed, which is why the confirm
        // request can be counted below without polling.
        QTRY_COMPARE(fx.backend().requestsTo(kPrintPath).size(), 1);
        // The snack bar may come after the print request: look for it on each try.
        const auto snackShown = [this] {
            auto* snack = m_app->window()->findChild<QLabel*>(QStringLiteral("doneSnackBarText"));
            return snack && snack->isVisible() && snack->text() == S::current().processOrderSuccess();
        };
        QTRY_VERIFY(snackShown());
        shot(QStringLiteral("sent"));

        // What the back end received.
        QCOMPARE(fx.pinged, (QStringList{QStringLiteral("192.168.1.50"), QStringLiteral("192.168.1.51")}));
        QCOMPARE(fx.backend().requestsTo(kConfirmPath).size(), 1);
        // Both language rows compare with the same file, so the body sent must not depend on the
        // language of the interface.
        QCOMPARE(fx.lastBody(kConfirmPath), golden(QStringLiteral("cart_road_send.txt")));
        QCOMPARE(ticketBody(fx.backend().requestsTo(kPrintPath).constFirst()),
                 golden(QStringLiteral("cart_road_ticket.txt")));

        // The selection is gone; the ordered lines now shown are the dishes sent.
        QVERIFY(storedSelection().isEmpty());
        QTRY_VERIFY(cart->findChild<ProductSelectingWidget*>()->isEmptyShown());
        // The number in the title counts lines, not portions: 101x2, 201x1 and 301x1 give 3.
        QTRY_COMPARE(cart->tabHeader(1)->title(), S::current().selectedDish() + QStringLiteral(" (3)"));
        QTest::mouseClick(cart->tabHeader(1), Qt::LeftButton);
        auto* selected = cart->findChild<ProductSelectedWidget*>();
        QTRY_COMPARE(selected->shown(), ProductSelectedWidget::Shown::lines);
        QStringList shown;
        // The fake reply reports nothing cancelled, so what remains of each line must equal the
        // quantity sent.
        for (ProductCheckoutLineWidget* line : selected->lines())
            shown << QStringLiteral("%1x%2").arg(line->line().id).arg(line->remaining());
        QCOMPARE(shown, (QStringList{"101x2", "201x1", "301x1"}));
        QTRY_COMPARE(footer->cartInfo()->lineCount(), 0);
        QTRY_COMPARE(cart->findChild<TotalAmountPaymentPreviewWidget*>()->shown(),
                     TotalAmountPaymentPreviewWidget::Shown::data);
        shot(QStringLiteral("ordered"));

        // The back end announces the order's new state; the session hears it.
        const QByteArray change =
            R"({"data":{"type":"changed","data":{"restaurant_id":12,"waiter_id":31,"order_id":15,"status":2,"table":"A5"}}})";
        // Redis answers a publish with the number of subscribers reached, so 1 means that the
        // app's notifier was listening.
        QCOMPARE(m_redis->publish("order-change-status", change), 1);
        QTRY_COMPARE(notices.size(), 1);
        QVERIFY(notices.first().changeOrder);
        QCOMPARE(notices.first().changeOrder->orderId, qint64(15));
        QCOMPARE(notices.first().changeOrder->status, qint64(2));
        // The slot writes to the local list by reference, so it is disconnected before the list
        // goes out of scope.
        QObject::disconnect(listening);
    }

    // The ticket does not print and a menu change reloads the order while the waiter is asked to try again:
    // one progress at a time, the sheet stays, every question is answered, nothing breaks.
    void aMenuChangeDuringASendThatDoesNotPrint() {
        fx.backend().route("POST", kPrintPath, FakeReply{.body = "0", .contentType = "text/plain"});
        openOnOrder15(QStringLiteral("vi"));
        if (QTest::currentTestFailed())
            return;
        const std::shared_ptr<SessionEvents> events = m_app->container().read(sessionEventsProvider);
        tapPlus(101);
        QTRY_COMPARE(storedSelection(), QStringList{QStringLiteral("101x1")});
        QTest::mouseClick(menuPage()->findChild<MenuFooterWidget*>()->cartInfo(), Qt::LeftButton);
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->findChild<CartPage*>());
        // QPointer turns null if the dialog is deleted, so the later checks on it tell whether the
        // cart sheet survived.
        const QPointer<QDialog> sheet = m_app->topDialog();
        QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")), Qt::LeftButton);
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
        m_app->click(QStringLiteral("confirmInputAction"));
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("confirmActionDialog"));
        QCOMPARE(progressDialogs(), 1);
        // The send's cover and its question stand over the cart's lines.
        for (QDialog* cover : m_app->window()->findChildren<QDialog*>(QStringLiteral("processingDialog")))
            if (cover->isVisible())
                standsClearOfTheInvoicePanel(cover, m_app->window(), sheet->findChild<CartPage*>());
        standsClearOfTheInvoicePanel(m_app->topDialog(), m_app->window(), sheet->findChild<CartPage*>());

        // Taken before the publish, so a higher count afterwards can only come from a new load.
        const qsizetype loads = fx.backend().requestsTo(kOrdersPath).size();
        QCOMPARE(m_redis->publish("misc-update-item-channel", "{}"), 1);
        QTRY_VERIFY(fx.backend().requestsTo(kOrdersPath).size() > loads);
        // The reload may show progress of its own; the state has to settle at one entry, that of
        // the send still waiting for its answer.
        QTRY_COMPARE(events->progressCovers()->state().size(), 1);
        QCOMPARE(progressDialogs(), 1);
        // A tap beside the question must not close the cart sheet under it. Events run before the
        // check so that queued effects of the tap show.
        m_app->tapOutside();
        QCoreApplication::processEvents();
        QVERIFY(sheet);
        shot(QStringLiteral("retry_after_menu_change"));

        // Each question is answered until the attempts are spent.
        const auto answered = [this] {
            // Runs on each poll and has a side effect: it confirms at most one retry question per
            // call, and reports true once the error dialog is on top.
            QDialog* top = m_app->topDialog();
            if (top && top->objectName() == QStringLiteral("confirmActionDialog"))
                m_app->click(QStringLiteral("confirmActionButton"));
            return top && top->objectName() == QStringLiteral("errorDialog");
        };
        // The allowance is longer than Qt's default of five seconds because every remaining
        // attempt has to run within it.
        QTRY_VERIFY_WITH_TIMEOUT(answered(), 15000);
        // The maximum includes the first print. Only the print is repeated: the order itself is
        // confirmed once, so retries do not send the dishes twice.
        QCOMPARE(fx.backend().requestsTo(kPrintPath).size(), PrintRetryEngine::kMaxAttempts);
        QCOMPARE(fx.backend().requestsTo(kConfirmPath).size(), 1);
        QTRY_COMPARE(progressDialogs(), 0);
        QVERIFY(sheet);
    }
};

// The test class is defined in a source file, so its generated meta-object code has to be included
// below.
ZANTHOR_GUI_TEST(CartRoadTest)
#include "tst_cart_road.moc"
