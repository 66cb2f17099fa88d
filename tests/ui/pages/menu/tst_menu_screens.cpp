/*
 * Opens the menu screen in a window over a fake back end, acts on it with mouse and keys, and
 * checks the page, the notifier's state, the stored selection and the requests sent. The test
 * object's fields hold what the overridden providers answer: a test sets them first, then calls
 * open(), and has to invalidate a provider to make it read a later change. Selected dishes are
 * stored under order 7 in settings that outlive a single test. A second group leaves the app out
 * and checks the tile delegate, the list and the picture cache directly, mostly by comparing
 * painted pixels.
 */
#include "support/fake_backend.h"
#include "support/plain_png.h"
#include "support/repository_fixture.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"
#include "ui/session/selected_order_providers.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/scroll_to_id.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/menu/category_tree_view.h"
#include "ui/pages/menu/menu_categories_widget.h"
#include "ui/pages/menu/menu_footer_widget.h"
#include "ui/pages/menu/menu_full_screen_page.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/menu_id_page.h"
#include "ui/pages/menu/menu_product_list_view.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/pages/menu/menu_tool_button.h"
#include "ui/pages/menu/product_image_cache.h"
#include "ui/pages/menu/product_tile_delegate.h"
#include "ui/pages/menu/search_input_widget.h"
#include "ui/session/home_providers.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/detail_product/detail_product_dialog.h"
#include "ui/shared/dialogs/typed_quantity/typed_quantity.h"
#include "ui/shared/widgets/cart_info_widget.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/order_history_widgets.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace zanthor::test;

namespace {

// The id and the name differ on purpose of the checks: stored lines are looked up by 7, while the
// footer has to show "Bàn 5", which can only come from the name.
OrderModel tableFive() {
    OrderModel order;
    order.id = 7;
    order.name = QStringLiteral("5");
    return order;
}

// The price stays text, so a test can pass one that is no number. The category is not set: a
// caller that wants the dish in a section of the model has to set it.
ProductModel pricedDish(qint64 id, const QString& price, qint64 quantity = 0) {
    ProductModel product;
    product.id = id;
    product.name = QStringLiteral("Món %1").arg(id);
    product.unitPrice = price;
    product.numberSelecting = quantity;
    return product;
}

// The stored quantity of the dish in order 7; 0 when it has no line.
qint64 storedQuantity(qint64 dishId) {
    for (const ProductSelectingModel& entry : LocalStorage::getProductsSelecting())
        if (entry.orderId == 7)
            for (const ProductModel& line : entry.products)
                if (line.id == dishId)
                    return line.numberSelecting;
    // Also reached when order 7 has no entry at all, so an order without lines and an order
    // without this dish read the same.
    return 0;
}

// Builds a checkout reply with one entry for order 7. The lines keep the given sequence, repeats
// included, which matters to the test that orders dish 103 twice and expects the quantity of its
// first line.
ProductCheckoutResponse orderedLines(const QList<std::pair<qint64, qint64>>& lines) {
    ProductCheckoutResponse reply;
    ProductCheckoutResponseData data;
    data.id = 7;
    for (const auto& [id, quantity] : lines) {
        ProductCheckoutModel line;
        line.id = id;
        line.quantity = quantity;
        data.orderItem.append(line);
    }
    reply.data.append(data);
    return reply;
}

// Four dishes of one section in a list shown in a window, beside which a list painted afresh over the same model
// and pictures tells what the list should show.
struct TileListScene {
    // Members are destroyed from the last to the first: the window goes before the delegate, the
    // delegate before the model and the pictures it points to. Keep this order when adding
    // members.
    ProductImageCache images;
    MenuSectionsModel model;
    QList<TagProductModel> tags;
    ProductTileDelegate delegate{TileVariant::split, &images};
    QWidget window;
    // Null until show() has run; the list is created with the window as its parent, which deletes
    // it.
    MenuProductListView* list = nullptr;

    // Makes dishes 1 to 4 in category 1 with the same price and unit. The callback runs on each
    // dish after these defaults are set and before it joins the state, so a test can override any
    // field and use the id to treat one dish differently.
    static MenuIdState fourDishes(const std::function<void(ProductModel&)>& each) {
        CategoryModel category;
        category.id = 1;
        category.title = QStringLiteral("Món chính");
        MenuIdState state;
        state.categories = {category};
        for (qint64 id = 1; id <= 4; ++id) {
            ProductModel dish = pricedDish(id, QStringLiteral("50000"));
            dish.categoryId = 1;
            dish.unit = QStringLiteral("bát");
            each(dish);
            state.products.append(dish);
        }
        return state;
    }

    // Call it once per scene, as each call makes another list in the window. The tags are handed
    // over here, so a test that wants them in the first paint fills them in before. The result is
    // returned for the test to check, since a failed check in this helper would not stop the
    // caller.
    bool show(const MenuIdState& state) {
        model.applyState(state);
        delegate.setTags(tags);
        window.resize(900, 500);
        list = new MenuProductListView(&model, &delegate, &window);
        list->resize(window.size());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QImage painted() const { return list->viewport()->grab().toImage(); }

    // Uses a new delegate, which has no tiles kept from earlier paints, but the same picture
    // cache, so a picture that has or has not arrived counts the same for both lists. The new list
    // is unscrolled, so compare it with a list standing at the top. It takes the size the shown
    // list has now and is placed below it in the window.
    QImage paintedAfresh() {
        ProductTileDelegate freshDelegate(TileVariant::split, &images);
        freshDelegate.setTags(tags);
        MenuProductListView fresh(&model, &freshDelegate, &window);
        fresh.resize(list->size());
        fresh.show();
        fresh.lower();
        return fresh.viewport()->grab().toImage();
    }
};

} // namespace

class MenuScreensTest : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Made by open() and null before it, so page(), press() with a hold and anything else that
    // goes through the window need open() first.
    std::unique_ptr<WindowFixture> m_app;
    // The order open() selects. Changing this field alone does not reach the selection: tests that
    // take the order away later also pass it to changeOrderSelect().
    std::optional<OrderModel> m_order;
    ProductCheckoutResponse m_ordered;
    double m_orderedAmount = 0;
    // Read each time the amount is asked for, so a test can let the first load fail and a later
    // one succeed.
    bool m_amountFails = false;
    bool m_smallDevice = false;
    std::shared_ptr<RedisRealtimeNotifier> m_realtime;
    // The home screens' links, when a test records them.
    std::shared_ptr<MenuHomeLinks> m_links;
    QStringList m_opened;

    void open(const QString& language = QStringLiteral("vi"), MenuIdPageState shown = MenuIdPageState::normal);
    MenuIdPage* page() const { return m_app->topAs<MenuIdPage>(); }
    // Clicks the point of the list's viewport; a long press holds it past the long-press time.
    void press(QWidget* viewport, QPointF at, bool hold);
    QPointF partOf(MenuProductListView* list, qint64 dishId, TileHit part) const;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tileHitAreas_data();
    void tileHitAreas();
    void quantityTaps_data();
    void quantityTaps();
    void plusWithoutOrderShowsNoOrder();
    void aChangedDishRepaintsOnlyItsTile();
    void typedQuantity_data();
    void typedQuantity();
    void typedQuantityDialog_data();
    void typedQuantityDialog();
    void aLargeTypedQuantity_data();
    void aLargeTypedQuantity();
    void calledLineAndComboMark();

    void searchTypingAndTagChips();
    void theOrderFilterStaysReachableWithoutAnOrder();
    void aReloadKeepsWhatTheWaiterIsTyping_data();
    void aReloadKeepsWhatTheWaiterIsTyping();
    void aReloadShowsItsLoadingOnlyWhenTheWaiterAsked_data();
    void aReloadShowsItsLoadingOnlyWhenTheWaiterAsked();
    void aServerChangeRedrawsOnlyWhatChanged_data();
    void scrollingShowsWhatAFreshPaintShows_data();
    void scrollingShowsWhatAFreshPaintShows();
    void aServerChangeRedrawsOnlyWhatChanged();
    void splitCellRatio_data();
    void splitCellRatio();
    void aNarrowListDrawsNoCells_data();
    void aNarrowListDrawsNoCells();
    void categoryTapClearsFiltersAndScrolls();
    void scrollingMarksTheCategory();
    void aSliverOfASectionLeavesTheNextMarked_data();
    void aSliverOfASectionLeavesTheNextMarked();
    void aFilterShowsItsDishesFromTheTop_data();
    void aFilterShowsItsDishesFromTheTop();
    void onlineBadge_data();
    void onlineBadge();

    void fullScreenSharesStateAndDiffers();
    void theFullScreenCartCoversNoTile_data();
    void theFullScreenCartCoversNoTile();

    void cartSummary_data();
    void cartSummary();
    void footerFollowsOrderAndRealtime();
    void footerAmountFailureRetries();
    void lockLogoAndLinks();
    void logoOpensRestaurantInformation();

    void detailShowsHostileDescriptionSafely();
    void detailShowsComboRows();
    void namesFromTheBackEndArePlainText_data();
    void namesFromTheBackEndArePlainText();

    void failedLoadShowsErrorPanelAndRetries();
    void tileStatesScreenshot();
    void pictureMemoryIsBounded();
    void tilePicturesAreShapedOnce_data();
    void tilePicturesAreShapedOnce();
    void aPictureFollowsTheScreenScale();
    void aKeystrokeRepaintsTheListOnly();
    void aChangedTileShowsItsNewState_data();
    void aChangedTileShowsItsNewState();
    void aTileBackdropFollowsWhatItShows_data();
    void aTileBackdropFollowsWhatItShows();
    void onlyADishForSaleShowsItsPlusButton();
    void tilesDrawnTogetherShowWhatATileDrawnAloneShows();
    void screenshots_data();
    void screenshots();
};

void MenuScreensTest::initTestCase() {
    fx.initTestCase();
}

// Puts the override values back to an order without ordered dishes, an amount of 0 and a
// normal-sized device, so a test states only what it needs different. It runs for each data row
// too, so rows do not inherit the quantities of the row before.
void MenuScreensTest::init() {
    fx.init();
    // The settings live for the whole test case: each test starts without a selection.
    LocalStorage::deleteOrder(7);
    m_order = tableFive();
    m_ordered = ProductCheckoutResponse();
    m_orderedAmount = 0;
    m_amountFails = false;
    m_smallDevice = false;
}

// The window goes first, while the realtime notifier and the links its providers return are still
// held here, and the back end fixture goes last.
void MenuScreensTest::cleanup() {
    m_app.reset();
    m_realtime.reset();
    m_links.reset();
    m_opened.clear();
    fx.cleanup();
}

// Builds the app with the overridden providers, selects the order and waits until the page has
// reached the given state. Whatever the first load must see has to be in place before: stored
// quantities, routes of the fake back end, the links, the device size. A failed check in here
// leaves only this method, so the test body would carry on after it.
void MenuScreensTest::open(const QString& language, MenuIdPageState shown) {
    S::load(Locale{language, std::nullopt, std::nullopt});
    auto overrides = fx.overrides();
    // The language is captured by copy, because the provider can ask for it after this method and
    // its reference parameter are gone.
    overrides.push_back(override(languageLocalProvider, [language](Ref&) {
        return Locale{language, std::nullopt, std::nullopt};
    }));
    // The reply is read when the provider runs, not when the override is made. A test that changes
    // it after opening has to invalidate the provider to have it shown.
    overrides.push_back(override(productCheckoutProvider,
                                 [this](Ref&) -> QCoro::Task<ProductCheckoutResponse> { co_return m_ordered; }));
    overrides.push_back(override(priceProductCheckoutProvider, [this](Ref&) -> QCoro::Task<double> {
        if (m_amountFails)
            throw AppException(QStringLiteral("Không tải được"));
        co_return m_orderedAmount;
    }));
    // The test keeps its own pointer to the notifier, so it can set the connection state by hand
    // instead of needing a server to connect to.
    m_realtime = std::make_shared<RedisRealtimeNotifier>([] {
        return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), quint16(1)};
    });
    overrides.push_back(override(redisRealtimeProvider, [this](Ref&) { return m_realtime; }));
    overrides.push_back(override(menuSmallDeviceProvider, [this](Ref&) { return m_smallDevice; }));
    // Without recorded links the provider is left as it is and the page opens its real dialogs,
    // which the test of the restaurant information needs.
    if (m_links)
        overrides.push_back(
            override(menuHomeLinksProvider, [this](Ref&) { return std::shared_ptr<const MenuHomeLinks>(m_links); }));
    m_app = std::make_unique<WindowFixture>(std::move(overrides),
                                            [](ProviderContainer& container) { return new MenuIdPage(container); });
    m_app->container().read(orderSelectionProvider)->changeOrderSelect(m_order);
    m_app->window()->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QVERIFY(page());
    QTRY_COMPARE(page()->notifier()->state().pageState, shown);
    // Tile positions are worked out from the viewport's width, so a test must not ask for them
    // before the list has been laid out. After a failed load there is no list to wait for.
    if (shown == MenuIdPageState::normal)
        QTRY_VERIFY(page()->productList() && page()->productList()->viewport()->width() > 0);
}

// Looks for the dish section by section and gives the centre of the wanted part of its tile, in
// viewport coordinates at the present scroll position. Parts other than plus and left give the
// centre of the picture, which counts as the card. The point is (-1, -1) when the model shows no
// such dish, so a filter or a missing id leads to a click that meets no tile.
QPointF MenuScreensTest::partOf(MenuProductListView* list, qint64 dishId, TileHit part) const {
    MenuSectionsModel* model = list->model();
    for (int section = 0; section < model->rowCount(); ++section) {
        const QModelIndex parent = model->index(section, 0);
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(MenuSectionsModel::ProductIdRole).toLongLong() != dishId)
                continue;
            const TileLayout layout(list->cellRect(index));
            switch (part) {
            case TileHit::plus:
                return layout.plus.center();
            case TileHit::left:
                return layout.left.center();
            default:
                return layout.picture.center();
            }
        }
    }
    return {-1, -1};
}

// With a hold, the button stays down until some dialog is open, so no dialog may be open
// beforehand, or the wait ends at once and the press turns into a plain tap.
void MenuScreensTest::press(QWidget* viewport, QPointF at, bool hold) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, at.toPoint());
    // Held until the long press has opened its dialog.
    if (hold)
        QTRY_VERIFY(m_app->topDialog());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at.toPoint());
}

// The left control exists from a quantity of one upwards. Where a control is not drawn, its place
// belongs to the card, so a tap there acts like a tap on the rest of the tile instead of doing
// nothing.
void MenuScreensTest::tileHitAreas_data() {
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<bool>("outOfStock");
    QTest::addColumn<TileHit>("onPlus");
    QTest::addColumn<TileHit>("onLeft");
    QTest::newRow("none selected: plus only") << qint64(0) << false << TileHit::plus << TileHit::card;
    QTest::newRow("one: delete on the left") << qint64(1) << false << TileHit::plus << TileHit::left;
    QTest::newRow("several: minus on the left") << qint64(4) << false << TileHit::plus << TileHit::left;
    QTest::newRow("sold out: no control") << qint64(0) << true << TileHit::card << TileHit::card;
    QTest::newRow("sold out keeps no control when selected") << qint64(2) << true << TileHit::card << TileHit::card;
}

void MenuScreensTest::tileHitAreas() {
    QFETCH(qint64, quantity);
    QFETCH(bool, outOfStock);
    QFETCH(TileHit, onPlus);
    QFETCH(TileHit, onLeft);
    MenuSectionsModel model;
    MenuIdState state;
    CategoryModel category;
    category.id = 1;
    state.categories = {category};
    ProductModel product = pricedDish(11, QStringLiteral("50000"));
    product.categoryId = 1;
    product.outOfStock = outOfStock;
    state.products = {product};
    model.applyState(state);
    // In the rows with quantity 0 the selection does hold a line for the dish, with nothing
    // selected on it. Such a line has to count like no line at all.
    model.setSelection(ProductSelectingModel{7, {pricedDish(11, QStringLiteral("50000"), quantity)}});
    const QModelIndex index = model.index(0, 0, model.index(0, 0));
    // A tile 470 wide and 470 / 2.2, about 213.6, high: the proportion the split view uses on a
    // tablet. The hit test gets the rectangle from the caller, so no list or window is needed
    // here.
    const QRectF cell(0, 0, 470, 470 / 2.2);
    const TileLayout layout(cell);
    QCOMPARE(ProductTileDelegate::hitTest(cell, index, layout.plus.center()), onPlus);
    QCOMPARE(ProductTileDelegate::hitTest(cell, index, layout.left.center()), onLeft);
    QCOMPARE(ProductTileDelegate::hitTest(cell, index, layout.picture.center()), TileHit::card);
    // Five units beyond the bottom right corner lies outside the tile, which is told apart from a
    // hit on the card.
    QCOMPARE(ProductTileDelegate::hitTest(cell, index, cell.bottomRight() + QPointF(5, 5)), TileHit::none);
}

// Each row is one short tap. The left control takes one off, and at one that removes the line; the
// row that goes from two to one shows that the step before does not remove it yet.
void MenuScreensTest::quantityTaps_data() {
    QTest::addColumn<qint64>("before");
    QTest::addColumn<TileHit>("part");
    QTest::addColumn<qint64>("after");
    QTest::newRow("plus on a new dish") << qint64(0) << TileHit::plus << qint64(1);
    QTest::newRow("plus on one") << qint64(1) << TileHit::plus << qint64(2);
    QTest::newRow("delete at one removes the line") << qint64(1) << TileHit::left << qint64(0);
    QTest::newRow("minus at three") << qint64(3) << TileHit::left << qint64(2);
    QTest::newRow("minus at two stops at one") << qint64(2) << TileHit::left << qint64(1);
}

// The starting quantity is stored before the page opens, so the first load already finds it. With
// a start of 0 nothing is stored, and the tap on plus has to create the line.
void MenuScreensTest::quantityTaps() {
    QFETCH(qint64, before);
    QFETCH(TileHit, part);
    QFETCH(qint64, after);
    if (before > 0)
        LocalStorage::updateProductsSelecting(7, pricedDish(101, QStringLiteral("65000")), std::nullopt, before);
    open();
    MenuProductListView* list = page()->productList();
    press(list->viewport(), partOf(list, 101, part), false);
    QTRY_COMPARE(storedQuantity(101), after);
    // The tile and the footer read the selection again.
    const QModelIndex shown = list->productAt(partOf(list, 101, TileHit::card));
    QTRY_COMPARE(shown.data(MenuSectionsModel::SelectedQuantityRole).toLongLong(), after);
    auto* cart = page()->findChild<MenuFooterWidget*>()->cartInfo();
    // The cart counts lines, not portions: a dish at quantity 2 still makes one line.
    QTRY_COMPARE(cart->lineCount(), after > 0 ? 1 : 0);
}

// The order is taken away before opening, so the page never has one. Plus then has to say that no
// order is chosen, and must not leave a quantity in the store that belongs to no order.
void MenuScreensTest::plusWithoutOrderShowsNoOrder() {
    m_order.reset();
    open();
    MenuProductListView* list = page()->productList();
    press(list->viewport(), partOf(list, 101, TileHit::plus), false);
    QTRY_VERIFY(m_app->topDialog());
    const auto labels = m_app->topDialog()->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [](const QLabel* label) { return label->text() == QStringLiteral("Chưa chọn đơn bàn"); }));
    QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
}

namespace {

// The regions painted on one widget.
class PaintRegions : public QObject {
public:
    // Passes each event on after noting its region, so the widget still paints as usual. The list
    // grows with each paint until the test clears it.
    explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRect> painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};

} // namespace

// A new quantity of one dish in view repaints that dish's tile, not the whole list. The dish is already in the
// cart, so the page around the list keeps its layout.
void MenuScreensTest::aChangedDishRepaintsOnlyItsTile() {
    LocalStorage::updateProductsSelecting(7, pricedDish(101, QStringLiteral("65000")), std::nullopt, 1);
    open();
    MenuProductListView* list = page()->productList();
    const QModelIndex dish = list->productAt(partOf(list, 101, TileHit::card));
    QVERIFY(dish.isValid());
    // Cells have fractional edges. Rounding outwards gives the smallest whole-pixel rectangle that
    // holds the cell, so a repaint of the tile that was itself rounded outwards still counts as
    // lying inside it.
    const QRect tile = list->cellRect(dish).toAlignedRect();
    PaintRegions regions(list->viewport());
    // Whatever opening left to paint is painted first.
    list->viewport()->update();
    QTRY_VERIFY(!regions.painted.isEmpty());
    regions.painted.clear();

    // Another repaint (a picture that finished loading) can fall into the same paint; each new quantity is a new
    // chance to see the tile painted on its own, which a whole-list repaint never gives.
    qint64 quantity = 1;
    // The wait below calls this again and again, and each call that has not seen the wanted paint
    // stores the next quantity, up to 100. A paint counts when it covers the tile's centre and
    // does not reach beyond the tile: a repaint of the whole viewport meets the first condition
    // and fails the second.
    const auto tileOnlyPainted = [&] {
        const bool seen = std::any_of(regions.painted.cbegin(), regions.painted.cend(), [&](const QRect& painted) {
            return painted.contains(tile.center()) && tile.contains(painted);
        });
        if (!seen && quantity < 100)
            LocalStorage::updateProductsSelecting(7, pricedDish(101, QStringLiteral("65000")), std::nullopt,
                                                  ++quantity);
        return seen;
    };
    QTRY_VERIFY2(tileOnlyPainted(),
                 qPrintable(QStringLiteral("%1 paints, none of the tile alone").arg(regions.painted.size())));
    // The counter stands at the last quantity stored, however many tries were needed, so this also
    // checks that the model has caught up with the latest one.
    QTRY_COMPARE(dish.data(MenuSectionsModel::SelectedQuantityRole).toLongLong(), quantity);
}

// No value and 0 are different answers: 0 is a quantity that removes the line, while no value
// leaves the line as it was. Blanks around the number are accepted; a sign, letters or a fraction
// are not.
void MenuScreensTest::typedQuantity_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<qint64>>("quantity");
    QTest::newRow("seven") << QStringLiteral("7") << std::optional<qint64>(7);
    QTest::newRow("zero") << QStringLiteral("0") << std::optional<qint64>(0);
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << std::optional<qint64>(12);
    QTest::newRow("negative") << QStringLiteral("-3") << std::optional<qint64>();
    QTest::newRow("letters") << QStringLiteral("abc") << std::optional<qint64>();
    QTest::newRow("not whole") << QStringLiteral("2.5") << std::optional<qint64>();
    QTest::newRow("empty") << QString() << std::optional<qint64>();
    // Twenty digits exceed the largest 64-bit signed integer, about 9.2 followed by eighteen
    // digits, so the text has to be refused instead of wrapping round or being cut to some other
    // number.
    QTest::newRow("beyond a line") << QStringLiteral("99999999999999999999") << std::optional<qint64>();
}

void MenuScreensTest::typedQuantity() {
    QFETCH(QString, typed);
    QFETCH(std::optional<qint64>, quantity);
    QCOMPARE(parseTypedQuantity(typed), quantity);
}

void MenuScreensTest::typedQuantityDialog_data() {
    QTest::addColumn<qint64>("before");
    QTest::addColumn<TileHit>("held");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("after");
    QTest::newRow("seven on a new dish") << qint64(0) << TileHit::plus << QStringLiteral("7") << qint64(7);
    QTest::newRow("zero removes the line") << qint64(3) << TileHit::left << QStringLiteral("0") << qint64(0);
    QTest::newRow("letters change nothing") << qint64(2) << TileHit::plus << QStringLiteral("ba") << qint64(2);
    QTest::newRow("negative changes nothing") << qint64(2) << TileHit::left << QStringLiteral("-3") << qint64(2);
}

// Both the plus and the left control open the same dialog when held. The text is set directly and
// confirmed by the button, so the dialog closes in each row and only the stored quantity tells
// whether the text was accepted.
void MenuScreensTest::typedQuantityDialog() {
    QFETCH(qint64, before);
    QFETCH(TileHit, held);
    QFETCH(QString, typed);
    QFETCH(qint64, after);
    if (before > 0)
        LocalStorage::updateProductsSelecting(7, pricedDish(102, QStringLiteral("60000")), std::nullopt, before);
    open();
    MenuProductListView* list = page()->productList();
    press(list->viewport(), partOf(list, 102, held), true);
    QTRY_VERIFY(m_app->topDialog());
    auto* input = m_app->topDialog()->findChild<TextFieldSimpleWidget*>();
    QVERIFY(input);
    input->setText(typed);
    auto* confirm = m_app->topDialog()->findChild<QAbstractButton*>(QStringLiteral("confirmInputAction"));
    QVERIFY(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY(!m_app->topDialog());
    QTRY_COMPARE(storedQuantity(102), after);
    // Nothing is shown for a refused quantity.
    QVERIFY(!m_app->topDialog());
}

// A line holds at most 999. The first row types ten digits, which still fit the integer type, so
// it is the limit of a line that refuses them and not the parsing. The refusal names the limit,
// while the confirming question repeats the typed number. The third column is the object name of
// the button that answers.
void MenuScreensTest::aLargeTypedQuantity_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("after");
    const S& s = S::current();
    QTest::newRow("more than a line holds: refused")
        << QStringLiteral("9999999999") << s.quantity_too_large(QStringLiteral("999")) << "messageDialogButton"
        << qint64(2);
    QTest::newRow("the most a line holds, confirmed")
        << QStringLiteral("999") << s.confirm_large_quantity(QStringLiteral("999")) << "confirmActionButton"
        << qint64(999);
    QTest::newRow("large, declined") << QStringLiteral("120") << s.confirm_large_quantity(QStringLiteral("120"))
                                     << "confirmCancelButton" << qint64(2);
    // An empty question means that none is expected: 49 is stored as soon as the first dialog is
    // confirmed.
    QTest::newRow("below large: no question") << QStringLiteral("49") << QString() << QString() << qint64(49);
}

void MenuScreensTest::aLargeTypedQuantity() {
    QFETCH(QString, typed);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(qint64, after);
    LocalStorage::updateProductsSelecting(7, pricedDish(102, QStringLiteral("60000")), std::nullopt, 2);
    open();
    MenuProductListView* list = page()->productList();
    press(list->viewport(), partOf(list, 102, TileHit::plus), true);
    QTRY_VERIFY(m_app->topDialog());
    m_app->topDialog()->findChild<TextFieldSimpleWidget*>()->setText(typed);
    QTest::mouseClick(m_app->topDialog()->findChild<QAbstractButton*>(QStringLiteral("confirmInputAction")),
                      Qt::LeftButton);
    if (!question.isEmpty()) {
        // The first dialog may still be the top one right after the click, so the wait is for a
        // dialog that has the expected answer button, not for just any dialog.
        QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->findChild<QAbstractButton*>(answer));
        const QList<QLabel*> labels = m_app->topDialog()->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&](QLabel* label) { return label->text() == question; }));
        // While the question is open the old quantity still stands; the new one is stored only by
        // the answer.
        QCOMPARE(storedQuantity(102), qint64(2));
        QTest::mouseClick(m_app->topDialog()->findChild<QAbstractButton*>(answer), Qt::LeftButton);
    }
    QTRY_VERIFY(!m_app->topDialog());
    QTRY_COMPARE(storedQuantity(102), after);
}

void MenuScreensTest::calledLineAndComboMark() {
    // Dish 103 is ordered twice; the first line counts. 201 is ordered as a combo holding 202.
    fx.backend().routeJson(
        "GET", QStringLiteral("/v1/make-menu-search"),
        QByteArray("{\"data\":{\"status\":200,\"data\":["
                   "{\"id\":103,\"name\":\"B\\u00fan ch\\u1ea3\",\"unit_price\":\"55000\",\"category_id\":1},"
                   "{\"id\":201,\"name\":\"Combo cu\\u1ed1n\",\"unit_price\":\"90000\",\"category_id\":2,"
                   "\"description\":\"[{\\\"id\\\":202,\\\"name\\\":\\\"G\\u1ecfi\\\",\\\"quantity\\\":2}]\"},"
                   "{\"id\":202,\"name\":\"G\\u1ecfi cu\\u1ed1n\",\"unit_price\":\"40000\",\"category_id\":2}]}}"));
    // Three ordered lines: 103 with 2, 103 again with 5, and the combo 201 with 1. Dish 202 is not
    // ordered itself, it only occurs in the description of 201.
    m_ordered = orderedLines({{103, 2}, {103, 5}, {201, 1}});
    open();
    const auto at = [&](qint64 id) {
        return page()->productList()->productAt(partOf(page()->productList(), id, TileHit::card));
    };
    QTRY_COMPARE(at(103).data(MenuSectionsModel::CalledQuantityRole), QVariant(qint64(2)));
    // A dish that was not ordered has no value in this role, which is not the same as a quantity
    // of 0. The combo mark goes to the component 202 and not to the combo that contains it.
    QVERIFY(!at(202).data(MenuSectionsModel::CalledQuantityRole).isValid());
    QVERIFY(at(202).data(MenuSectionsModel::InOrderedComboRole).toBool());
    QVERIFY(!at(201).data(MenuSectionsModel::InOrderedComboRole).toBool());
    // Without an order the mark is gone.
    m_order.reset();
    m_ordered = ProductCheckoutResponse();
    // The emptied reply reaches the tiles only when the provider runs again, since the earlier
    // result is still the one in use.
    m_app->container().invalidate(productCheckoutProvider);
    QTRY_VERIFY(!at(202).data(MenuSectionsModel::InOrderedComboRole).toBool());
    QVERIFY(!at(103).data(MenuSectionsModel::CalledQuantityRole).isValid());
}

void MenuScreensTest::aReloadKeepsWhatTheWaiterIsTyping_data() {
    QTest::addColumn<bool>("typing");
    QTest::addColumn<QString>("kept");
    QTest::newRow("the box has the focus: the new menu is searched") << true << QStringLiteral("pho");
    QTest::newRow("the box has no focus: it is emptied") << false << QString();
}

// A reload that lands while the waiter types (a menu change on the server) keeps the text and filters the new
// menu with it; the typing goes on where it was.
void MenuScreensTest::aReloadKeepsWhatTheWaiterIsTyping() {
    QFETCH(bool, typing);
    QFETCH(QString, kept);
    open();
    auto* field = page()->searchInput()->ctrlSearch();
    const auto notifier = page()->notifier();
    // Qt gives the keyboard focus only to a widget of the active window. Without this wait the box
    // might not have the focus, and the row that needs it would run like the other one.
    m_app->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("pho"));
    // This is what separates the two rows: the same text is in the box, but only a box that has
    // the focus counts as being typed in when the reload starts.
    if (!typing)
        field->clearFocus();

    startDetached(notifier->init());
    // No wait is needed here, because the reload sets the loading state before it first gives
    // control back.
    QCOMPARE(notifier->state().pageState, MenuIdPageState::loading);
    QTRY_COMPARE(notifier->state().pageState, MenuIdPageState::normal);
    QCOMPARE(field->text(), kept);
    QCOMPARE(notifier->state().keywordSearch, kept);
    if (!typing)
        return;
    QTRY_VERIFY(field->hasFocus());
    // The keys go in where the cursor stands. The result "pho bo" shows that the text was kept
    // with its cursor at the end, and not selected or put back with the cursor at the start.
    QTest::keyClicks(field, QStringLiteral(" bo"));
    QCOMPARE(notifier->state().keywordSearch, QStringLiteral("pho bo"));
}

void MenuScreensTest::aReloadShowsItsLoadingOnlyWhenTheWaiterAsked_data() {
    QTest::addColumn<bool>("waiterAsked");
    QTest::newRow("a change on the server: the grid stays where it was") << false;
    QTest::newRow("the waiter's refresh: the placeholder shows") << true;
}

// A menu change on the server swaps the new menu in under the waiter's eyes: no placeholder, the list stays
// scrolled where it was. The waiter's own refresh still shows that it loads.
void MenuScreensTest::aReloadShowsItsLoadingOnlyWhenTheWaiterAsked() {
    QFETCH(bool, waiterAsked);
    open();
    const auto notifier = page()->notifier();
    auto* pages = page()->findChild<QStackedWidget*>();
    QWidget* grid = pages->currentWidget();
    QCOMPARE(grid->objectName(), QStringLiteral("menuSplitView"));
    QScrollBar* scroll = page()->productList()->verticalScrollBar();
    // Half way down leaves room on both sides, so a jump to the top as well as one to the end
    // would be noticed later.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    QVERIFY(scrolled > 0);
    QStringList shown;
    // Records the name of each page the stack switches to. Looking only at the end would miss a
    // placeholder that came and went during the reload.
    connect(pages, &QStackedWidget::currentChanged, this,
            [&shown, pages] { shown << pages->currentWidget()->objectName(); });
    // The reply differs from the first one in the dish's name, so the test can tell when the new
    // menu has really replaced the old one.
    fx.backend().routeJson("GET", QStringLiteral("/v1/make-menu-search"),
                           fixture(QStringLiteral("restaurant/products.json")).replace("Phở gà", "Phở gà ta"));
    // Counted before the reload, as opening the page has already sent such requests; the reload
    // has to add exactly one.
    const qsizetype loads = fx.backend().requestsTo(QStringLiteral("/v1/make-menu-search")).size();

    startDetached(waiterAsked ? notifier->init() : notifier->reloadInBackground());
    // Checked before any event is processed: the waiter's refresh has already left the grid at
    // this point, the background reload has not.
    QCOMPARE(pages->currentWidget() == grid, !waiterAsked);
    QTRY_COMPARE(fx.backend().requestsTo(QStringLiteral("/v1/make-menu-search")).size(), loads + 1);
    QTRY_COMPARE(notifier->getProductById(102)->name, QStringLiteral("Phở gà ta"));
    QTRY_COMPARE(pages->currentWidget(), grid);
    if (waiterAsked) {
        QCOMPARE(shown, QStringList({QStringLiteral("menuIdLoading"), QStringLiteral("menuSplitView")}));
        return;
    }
    QCOMPARE(shown, QStringList());
    QCOMPARE(scroll->value(), scrolled);
    QCOMPARE(notifier->state().pageState, MenuIdPageState::normal);
}

void MenuScreensTest::aServerChangeRedrawsOnlyWhatChanged_data() {
    QTest::addColumn<bool>("renamed");
    QTest::newRow("the same menu: the grid is left as it is") << false;
    QTest::newRow("a dish renamed: its tile is redrawn") << true;
}

// A menu change on the server reloads the menu behind the grid; the searched list stays as it is unless a dish of
// it changed, and then only that dish is redrawn.
void MenuScreensTest::aServerChangeRedrawsOnlyWhatChanged() {
    QFETCH(bool, renamed);
    open();
    const auto notifier = page()->notifier();
    auto* field = page()->searchInput()->ctrlSearch();
    QTest::keyClicks(field, QStringLiteral("pho"));
    QCOMPARE(notifier->state().keywordSearch, QStringLiteral("pho"));
    QAbstractItemModel* model = page()->productList()->model();
    // The spies are set up after the typing, so they count what the reload does to the model and
    // not the changes caused by the search.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QByteArray products = fixture(QStringLiteral("restaurant/products.json"));
    if (renamed)
        products.replace("Phở gà", "Phở gà ta");
    fx.backend().routeJson("GET", QStringLiteral("/v1/make-menu-search"), products);
    // When the menu comes back unchanged, nothing on the screen tells that the reload is over.
    // Counting the notifier's new states gives both rows something to wait for.
    int swaps = 0;
    const Subscription following = notifier->listen([&swaps](const MenuIdState&) { ++swaps; });

    startDetached(notifier->reloadInBackground());
    QTRY_VERIFY(swaps > 0);

    QCOMPARE(notifier->getProductById(102)->name, renamed ? QStringLiteral("Phở gà ta") : QStringLiteral("Phở gà"));
    // A reset would make the view rebuild its rows, so neither row may cause one. The renamed dish
    // is announced as changed data, and the identical menu must announce nothing at all.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.isEmpty(), !renamed);
    QCOMPARE(field->text(), QStringLiteral("pho"));
    QCOMPARE(notifier->state().keywordSearch, QStringLiteral("pho"));
}

// The rows start at one offset and move by a distance: 100 and 330 end at 430, 700 and -170 at
// 530. The last one moves so far that little or nothing of the old picture can be reused.
void MenuScreensTest::scrollingShowsWhatAFreshPaintShows_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("by");
    QTest::newRow("a line down") << 0 << 40;
    QTest::newRow("past a section title") << 100 << 330;
    QTest::newRow("back up") << 700 << -170;
    QTest::newRow("more than a screen") << 0 << 700;
}

// A scroll moves what stays in view on the screen and paints only what comes into view: the window then shows
// what a fresh paint of the whole list at that place shows.
void MenuScreensTest::scrollingShowsWhatAFreshPaintShows() {
    QFETCH(int, from);
    QFETCH(int, by);
    open();
    MenuProductListView* list = page()->productList();
    QWidget* viewport = list->viewport();
    QScrollBar* scroll = list->verticalScrollBar();
    // A list too short for the row would stop at its end, and the test would then scroll by less
    // than it says.
    QVERIFY(scroll->maximum() >= std::max(from, from + by));
    // With this attribute Qt does not clear the background before a paint, so the viewport has to
    // fill each pixel itself. Anything it missed would stay visible as a leftover of the old
    // position.
    QVERIFY(viewport->testAttribute(Qt::WA_OpaquePaintEvent));
    // Reads the pixels from the screen instead of grabbing the widget, because a grab paints the
    // widget anew and would hide whatever the scroll had left wrong. The viewport's part is cut
    // out by its place in the window.
    const auto onScreen = [this, viewport] {
        const QRect shown(viewport->mapTo(m_app->window(), QPoint()), viewport->size());
        return m_app->window()->screen()->grabWindow(m_app->window()->winId()).copy(shown).toImage();
    };
    scroll->setValue(from);
    QTRY_COMPARE(onScreen(), viewport->grab().toImage());

    scroll->setValue(from + by);
    QCOMPARE(scroll->value(), from + by);
    // The update the scroll asked for, and nothing else that could come meanwhile.
    QCoreApplication::sendPostedEvents(m_app->window(), QEvent::UpdateRequest);
    const QImage scrolled = onScreen();
    // Now the whole viewport is painted at the same offset. If the moved part or the newly painted
    // strip had been wrong, the screen would change here and the comparison would fail.
    viewport->repaint();
    QCOMPARE(scrolled, onScreen());
}

void MenuScreensTest::searchTypingAndTagChips() {
    open();
    auto* field = page()->searchInput()->ctrlSearch();
    const auto notifier = page()->notifier();
    QTest::keyClicks(field, QStringLiteral("pho "));
    // The blank typed last is dropped from the keyword the dishes are filtered by.
    QCOMPARE(notifier->state().keywordSearch, QStringLiteral("pho"));
    auto* clear = page()->findChild<QWidget*>(QStringLiteral("menuSearchClear"));
    QVERIFY(clear->isVisible());
    // Made at the first search, the clear button still comes right after the box for Tab.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->window()->focusWidget(), clear);

    // Selecting a tag empties the box without the emptying turning the tag off again.
    auto* chip = page()->findChild<QAbstractButton*>(QStringLiteral("tagChip_1"));
    QVERIFY(chip);
    // Samples the chip's background 12 units from its left edge at half its height, scaled to the
    // device pixels of the grabbed picture.
    const auto chipColor = [chip] {
        const QImage picture = chip->grab().toImage();
        return picture.pixelColor(QPoint(12, chip->height() / 2) * picture.devicePixelRatio());
    };
    const QColor unselected = chipColor();
    QVERIFY(unselected != CustomStyle::bgLineMenu);
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
    QVERIFY(notifier->state().tagSelect);
    QCOMPARE(notifier->state().tagSelect->id, qint64(1));
    QVERIFY(!clear->isVisible());
    QCOMPARE(chipColor(), CustomStyle::bgLineMenu);
    // Tapping the selected chip again clears the tag.
    QTest::mouseClick(chip, Qt::LeftButton);
    QVERIFY(!notifier->state().tagSelect);
    QCOMPARE(chipColor(), unselected);

    // The current-order chip empties the search and the tag.
    QTest::keyClicks(field, QStringLiteral("ga"));
    auto* orderChip = page()->findChild<QAbstractButton*>(QStringLiteral("tagOrderCurrent"));
    QVERIFY(orderChip->isVisible());
    QTest::mouseClick(orderChip, Qt::LeftButton);
    QVERIFY(notifier->state().onlyDishOrderCurrent);
    QCOMPARE(field->text(), QString());
    QCOMPARE(notifier->state().keywordSearch, QString());

    // Blanks only count as no search: the clear button stays hidden, the blanks stay in the box.
    QTest::keyClicks(field, QStringLiteral("   "));
    QCOMPARE(notifier->state().keywordSearch, QString());
    // Typing blanks leaves the keyword empty, yet it still ends the filter on the current order,
    // so an input in the box always takes over from the chips.
    QVERIFY(!notifier->state().onlyDishOrderCurrent);
    QCOMPARE(field->text(), QStringLiteral("   "));
    QVERIFY(!clear->isVisible());

    // A reload empties the box, blanks included.
    QTest::mouseClick(page()->findChild<QAbstractButton*>(QStringLiteral("menuRefreshButton")), Qt::LeftButton);
    QCOMPARE(notifier->state().pageState, MenuIdPageState::loading);
    QTRY_COMPARE(notifier->state().pageState, MenuIdPageState::normal);
    QCOMPARE(field->text(), QString());
}

// The chip is what switches the filter off again. If it went away together with the order, the
// waiter would be left with a filtered list and no control to undo it, so it stays until the
// filter is off and hides only then.
void MenuScreensTest::theOrderFilterStaysReachableWithoutAnOrder() {
    open();
    auto notifier = page()->notifier();
    auto* orderChip = page()->findChild<QAbstractButton*>(QStringLiteral("tagOrderCurrent"));
    QTRY_VERIFY(orderChip->isVisible());
    QTest::mouseClick(orderChip, Qt::LeftButton);
    QVERIFY(notifier->state().onlyDishOrderCurrent);
    m_order.reset();
    m_app->container().read(orderSelectionProvider)->changeOrderSelect(m_order);
    QTRY_VERIFY(!m_app->container().read(selectedOrderProvider));
    QVERIFY(orderChip->isVisible());
    QTest::mouseClick(orderChip, Qt::LeftButton);
    QVERIFY(!notifier->state().onlyDishOrderCurrent);
    QTRY_VERIFY(!orderChip->isVisible());
}

void MenuScreensTest::splitCellRatio_data() {
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("ratioPercent");
    QTest::newRow("tablet") << false << 220;
    QTest::newRow("small device") << true << 205;
}

// The provider that tells a small device is read during opening, so the flag is set before. Width
// over height is compared in whole hundredths, 2.20 against 2.05, which leaves fractional cell
// sizes out of the comparison.
void MenuScreensTest::splitCellRatio() {
    QFETCH(bool, small);
    QFETCH(int, ratioPercent);
    m_smallDevice = small;
    open();
    MenuProductListView* list = page()->productList();
    const QRectF cell = list->cellRect(list->model()->index(0, 0, list->model()->index(0, 0)));
    QCOMPARE(qRound(cell.width() / cell.height() * 100), ratioPercent);
}

// The side paddings take up 16 units in total, so the first row leaves exactly nothing for the
// cells and the second would leave a negative width if it were not held at 0.
void MenuScreensTest::aNarrowListDrawsNoCells_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("as wide as its paddings") << 16;
    QTest::newRow("narrower than its paddings") << 10;
    QTest::newRow("no width") << 0;
}

void MenuScreensTest::aNarrowListDrawsNoCells() {
    QFETCH(int, width);
    open();
    MenuProductListView* list = page()->productList();
    // What the list needs besides its viewport, such as a scroll bar, is added to the wanted
    // width. If that takes 12, the list is fixed at 28 to get a viewport of 16.
    list->setFixedWidth(width + list->width() - list->viewport()->width());
    QTRY_COMPARE(list->viewport()->width(), width);
    const QRectF cell = list->cellRect(list->model()->index(0, 0, list->model()->index(0, 0)));
    QVERIFY2(cell.width() >= 0 && cell.height() >= 0,
             qPrintable(QStringLiteral("%1x%2").arg(cell.width()).arg(cell.height())));
    QVERIFY(!list->productAt(QPointF(width / 2.0, 200)).isValid());
    // Makes the viewport paint at this width, since drawing has to get through without cells as
    // well as the geometry does.
    list->viewport()->grab();
}

void MenuScreensTest::categoryTapClearsFiltersAndScrolls() {
    open();
    const auto notifier = page()->notifier();
    QTest::keyClicks(page()->searchInput()->ctrlSearch(), QStringLiteral("zzz"));
    MenuProductListView* list = page()->productList();
    // The text matches no dish, and the height is then that of the last section alone. So sections
    // emptied by a search take no space, not even for their titles.
    QCOMPARE(list->model()->totalHeight(), list->model()->sectionHeight(list->model()->rowCount() - 1));
    CategoryTreeView* lines = page()->categories()->lines();
    const auto second = lines->lineRect(2);
    QVERIFY(second);
    QTest::mouseClick(lines, Qt::LeftButton, {}, second->center());
    QCOMPARE(notifier->state().keywordSearch, QString());
    QCOMPARE(page()->searchInput()->ctrlSearch()->text(), QString());
    // Asked for after the click, because the section offsets depend on the dishes shown and the
    // click has just brought them all back. The scroll bar's maximum is passed in, as the list
    // cannot go beyond its end.
    const double target = *list->model()->scrollTarget(QStringLiteral("2"), list->verticalScrollBar()->maximum());
    QVERIFY(target > 0);
    // Waited for rather than compared at once, since the scroll need not have arrived when the
    // click returns.
    QTRY_COMPARE(list->verticalScrollBar()->value(), qRound(target));
    QTRY_COMPARE(notifier->state().categoryIdView, std::optional<qint64>(2));
    QTRY_VERIFY(lines->isSelected(2));
    QVERIFY(!lines->isSelected(1));
}

void MenuScreensTest::scrollingMarksTheCategory() {
    open();
    MenuProductListView* list = page()->productList();
    const auto notifier = page()->notifier();
    QCOMPARE(notifier->state().categoryIdView, std::optional<qint64>(1));
    const int third = int(list->model()->sectionOffset(2));
    // The row number 2 is the third section, whose id is 3. One unit past its start puts it at the
    // top edge for certain, even after the offset has been cut to a whole number; the maximum
    // guards against a list that ends earlier.
    list->verticalScrollBar()->setValue(std::min(third + 1, list->verticalScrollBar()->maximum()));
    QTRY_COMPARE(notifier->state().categoryIdView, std::optional<qint64>(3));
    QVERIFY(page()->categories()->lines()->isSelected(3));
    // The tail never becomes the visible category (the listener decides before its first wait).
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QCOMPARE(notifier->state().categoryIdView, std::optional<qint64>(3));
}

// The first column is how many units of the first section are still in view at the top, the second
// the row of the section that has to be marked. With 30 or 40 left the next section is marked,
// with 150 the first one is.
void MenuScreensTest::aSliverOfASectionLeavesTheNextMarked_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("marked");
    QTest::newRow("30 px of the first") << 30 << 1;
    QTest::newRow("less than a header of the first") << 40 << 1;
    QTest::newRow("a row of the first") << 150 << 0;
}

void MenuScreensTest::aSliverOfASectionLeavesTheNextMarked() {
    QFETCH(int, shown);
    QFETCH(int, marked);
    open();
    MenuProductListView* list = page()->productList();
    const auto notifier = page()->notifier();
    const MenuSectionsModel* model = list->model();
    // Shown from the second section, the first one is marked again only when it fills the top.
    list->verticalScrollBar()->setValue(int(model->sectionOffset(2)));
    QTRY_COMPARE(notifier->state().categoryIdView,
                 std::optional<qint64>(model->index(2, 0).data(MenuSectionsModel::SectionIdRole).toLongLong()));
    // The second section's offset less the wanted amount: with 30, the first section covers the
    // top 30 units and the second follows directly below. The list comes from further down, so
    // either result is a change of the marked category that can be waited for.
    list->verticalScrollBar()->setValue(int(model->sectionOffset(1)) - shown);
    const qint64 expected = model->index(marked, 0).data(MenuSectionsModel::SectionIdRole).toLongLong();
    QTRY_COMPARE(notifier->state().categoryIdView, std::optional<qint64>(expected));
    QTRY_VERIFY(page()->categories()->lines()->isSelected(expected));
}

void MenuScreensTest::aFilterShowsItsDishesFromTheTop_data() {
    QTest::addColumn<bool>("byTag");
    QTest::newRow("search") << false;
    QTest::newRow("tag") << true;
}

// A search or a tag chip while the list is scrolled down shows its dishes from the top, the first of them marked.
void MenuScreensTest::aFilterShowsItsDishesFromTheTop() {
    QFETCH(bool, byTag);
    open();
    MenuProductListView* list = page()->productList();
    const auto notifier = page()->notifier();
    QScrollBar* bar = list->verticalScrollBar();
    // The test starts from the far end, where the first category is no longer marked. Otherwise a
    // list that stayed where it was would look the same as one that went back to the top.
    bar->setValue(bar->maximum());
    QTRY_VERIFY(notifier->state().categoryIdView != std::optional<qint64>(1));
    if (byTag)
        QTest::mouseClick(page()->findChild<QAbstractButton*>(QStringLiteral("tagChip_1")), Qt::LeftButton);
    else
        QTest::keyClicks(page()->searchInput()->ctrlSearch(), QStringLiteral("pho"));
    // Checked without waiting: the jump to the top happens together with the filter and is not an
    // animated scroll.
    QCOMPARE(bar->value(), 0);
    const MenuSectionsModel* model = list->model();
    int first = 0;
    // Sections without a match stay in the model with no rows, so the first shown dish is found by
    // skipping them. The last section is the tail, not a category, so the search stops before it.
    while (first < model->rowCount() - 1 && model->rowCount(model->index(first, 0)) == 0)
        ++first;
    QVERIFY(first < model->rowCount() - 1);
    const QModelIndex dish = model->index(0, 0, model->index(first, 0));
    QVERIFY(list->viewport()->rect().contains(list->cellRect(dish).center().toPoint()));
    const qint64 section = model->index(first, 0).data(MenuSectionsModel::SectionIdRole).toLongLong();
    QTRY_COMPARE(notifier->state().categoryIdView, std::optional<qint64>(section));
    saveScreenshot(m_app->window(),
                   QStringLiteral("menu_filtered_from_scrolled_") + QLatin1String(byTag ? "tag" : "search"));
}

// A badge is text to be drawn: nothing for 0 or less, the number itself up to 99, and "99+" from
// 100 on, which keeps it at three characters at most.
void MenuScreensTest::onlineBadge_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("badge");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("below none") << -1 << QString();
    QTest::newRow("one") << 1 << QStringLiteral("1");
    QTest::newRow("99") << 99 << QStringLiteral("99");
    QTest::newRow("100") << 100 << QStringLiteral("99+");
    QTest::newRow("many") << 4321 << QStringLiteral("99+");
}

void MenuScreensTest::onlineBadge() {
    QFETCH(int, count);
    QFETCH(QString, badge);
    QCOMPARE(onlineBadgeText(count), badge);
}

void MenuScreensTest::fullScreenSharesStateAndDiffers() {
    open();
    const auto notifier = page()->notifier();
    // The split view's list is not scrolled here; only the shared category is set. The full screen
    // has to open at the section this state names.
    notifier->updateCategoryViewId(3);
    QTest::mouseClick(page()->findChild<QAbstractButton*>(QStringLiteral("menuFullScreenButton")), Qt::LeftButton);
    QTRY_VERIFY(m_app->topAs<MenuFullScreenPage>());
    auto* full = m_app->topAs<MenuFullScreenPage>();
    MenuProductListView* grid = full->productGrid();
    QTRY_VERIFY(grid->viewport()->width() > 0);
    // Opens at the section the split view showed, marked in the bar; the bar shows the raw titles.
    QTRY_COMPARE(grid->verticalScrollBar()->value(),
                 qRound(*grid->model()->scrollTarget(QStringLiteral("3"), grid->verticalScrollBar()->maximum())));
    QVERIFY(full->categoryBar()->button(3)->property("selected").toBool());
    QCOMPARE(full->categoryBar()->button(3)->text(), QStringLiteral("Đồ uống"));
    QCOMPARE(grid->delegate()->variant(), TileVariant::fullScreen);
    const QModelIndex first = grid->model()->index(0, 0, grid->model()->index(0, 0));
    const QRectF cell = grid->cellRect(first);
    QCOMPARE(qRound(cell.width() / cell.height() * 100), 220);
    // The full screen has neither a search box nor the footer, and shows the cart in a widget of
    // its own.
    QVERIFY(!full->findChild<SearchInputWidget*>());
    QVERIFY(!full->findChild<MenuFooterWidget*>());
    QVERIFY(full->findChild<FScreenCartInfoWidget*>());

    // Scrolling the grid marks the category in the split view's column too; the split list stays.
    grid->verticalScrollBar()->setValue(0);
    QTRY_COMPARE(notifier->state().categoryIdView, std::optional<qint64>(1));
    QTRY_VERIFY(full->categoryBar()->button(1)->property("selected").toBool());

    // A bar button with a search typed clears it, then scrolls the grid.
    notifier->changeSearch(QStringLiteral("tra"));
    QTest::mouseClick(full->categoryBar()->button(2), Qt::LeftButton);
    QCOMPARE(notifier->state().keywordSearch, QString());
    QTRY_COMPARE(grid->verticalScrollBar()->value(),
                 qRound(*grid->model()->scrollTarget(QStringLiteral("2"), grid->verticalScrollBar()->maximum())));
    QTest::mouseClick(full->findChild<QAbstractButton*>(QStringLiteral("fScreenExit")), Qt::LeftButton);
    QTRY_VERIFY(m_app->topAs<MenuIdPage>());
    // The split list kept its own scroll position through all of this, while its category column
    // followed the shared state and now marks the category tapped last in the full screen.
    QCOMPARE(page()->productList()->verticalScrollBar()->value(), 0);
    QTRY_VERIFY(page()->categories()->lines()->isSelected(2));
}

void MenuScreensTest::theFullScreenCartCoversNoTile_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Wherever the grid stands, the cart leaves the price and the controls of every tile in view uncovered.
void MenuScreensTest::theFullScreenCartCoversNoTile() {
    // Walks through the tiles at three scroll positions and compares two parts of each, the price
    // and the plus button, with the area of the cart. The size is set before the full screen
    // opens, so that page is laid out at it from the start.
    QFETCH(QSize, window);
    open();
    m_app->window()->resize(window);
    QTest::mouseClick(page()->findChild<QAbstractButton*>(QStringLiteral("menuFullScreenButton")), Qt::LeftButton);
    QTRY_VERIFY(m_app->topAs<MenuFullScreenPage>());
    auto* full = m_app->topAs<MenuFullScreenPage>();
    MenuProductListView* grid = full->productGrid();
    auto* cart = full->findChild<FScreenCartInfoWidget*>();
    QTRY_VERIFY(grid->viewport()->width() > 0 && cart->isVisible());
    // Both rectangles are brought into the coordinates of the full screen page, as the cart and
    // the grid's viewport are different widgets in it.
    const QRect cartArea(cart->mapTo(full, QPoint(0, 0)), cart->size());
    MenuSectionsModel* model = grid->model();
    QScrollBar* bar = grid->verticalScrollBar();
    int checked = 0;
    // The top, a third and half of the way down, so that rows meet the cart's edge at different
    // heights.
    for (const int offset : {0, bar->maximum() / 3, bar->maximum() / 2}) {
        bar->setValue(offset);
        for (int section = 0; section < model->rowCount() - 1; ++section) {
            const QModelIndex parent = model->index(section, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const TileLayout tile(grid->cellRect(model->index(row, 0, parent)));
                for (const QRectF& part : {tile.price, tile.plus}) {
                    // The part is cut to what the viewport shows. Tiles scrolled out of view have
                    // no area left and are passed over, since nothing can cover them.
                    const QRect inView = part.toAlignedRect() & grid->viewport()->rect();
                    if (inView.isEmpty())
                        continue;
                    ++checked;
                    const QRect shown(grid->viewport()->mapTo(full, inView.topLeft()), inView.size());
                    QVERIFY2(!shown.intersects(cartArea),
                             qPrintable(
                                 QStringLiteral("dish row %1 of section %2 at %3").arg(row).arg(section).arg(offset)));
                }
            }
        }
    }
    // Without this the test would also pass if no tile had been in view at all.
    QVERIFY(checked > 0);
    m_app->saveShot(QStringLiteral("menu_full_screen_cart_%1x%2").arg(window.width()).arg(window.height()));
}

// The first row adds 3 times 65000 and 1 times 5000, which makes 200000. A price that cannot be
// read adds nothing to the total, but its line is still counted: three lines, and 1000 from the
// last one only.
void MenuScreensTest::cartSummary_data() {
    QTest::addColumn<QList<ProductModel>>("lines");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("total");
    QTest::newRow("two dishes") << QList<ProductModel>{pricedDish(1, QStringLiteral("65000"), 3),
                                                       pricedDish(2, QStringLiteral("5000"), 1)}
                                << 2 << 200000.0;
    QTest::newRow("a price that is no number counts as 0")
        << QList<ProductModel>{pricedDish(1, QStringLiteral("abc"), 2), pricedDish(2, QString(), 4),
                               pricedDish(3, QStringLiteral("1000"), 1)}
        << 3 << 1000.0;
    // Twice 2500.5 is 5001, so the fraction has to survive until after the multiplication.
    QTest::newRow("decimal price") << QList<ProductModel>{pricedDish(1, QStringLiteral("2500.5"), 2)} << 1 << 5001.0;
    QTest::newRow("nothing selected") << QList<ProductModel>{} << 0 << 0.0;
}

void MenuScreensTest::cartSummary() {
    QFETCH(QList<ProductModel>, lines);
    QFETCH(int, count);
    QFETCH(double, total);
    const auto summary = CartSelectionSummary::of(ProductSelectingModel{7, lines});
    QCOMPARE(summary.lines, count);
    QCOMPARE(summary.total, total);
    // No selection at all is a different input from a selection without lines, and it has to give
    // the same empty summary.
    QCOMPARE(CartSelectionSummary::of(std::nullopt).lines, 0);
}

void MenuScreensTest::footerFollowsOrderAndRealtime() {
    // Dishes of the menu: a load drops selected dishes that left the menu.
    LocalStorage::updateProductsSelecting(7, pricedDish(101, QStringLiteral("65000")), std::nullopt, 3);
    LocalStorage::updateProductsSelecting(7, pricedDish(302, QStringLiteral("5000")), std::nullopt, 1);
    m_orderedAmount = 150000;
    open();
    auto* footer = page()->findChild<MenuFooterWidget*>();
    QCOMPARE(footer->orderText(), QStringLiteral("Bàn 5"));
    QVERIFY(footer->waiterText().startsWith(S::current().waiter() + QStringLiteral(": ")));
    QTRY_COMPARE(footer->cartInfo()->totalShown(), CartInfoWidget::TotalShown::amount);
    QCOMPARE(footer->cartInfo()->lineCount(), 2);
    // The total joins what is selected with what is already ordered: 3 times 65000 and 1 times
    // 5000 make 200000, and the ordered 150000 brings it to 350000. A no-break space stands before
    // the currency sign.
    QCOMPARE(footer->cartInfo()->totalText(), QStringLiteral("350.000\u00a0₫"));
    QVERIFY(footer->cartInfo()->sweep()->isVisible());

    QVERIFY(!footer->realtimeConnected());
    // Setting the state by hand shows that the footer follows the notifier at once, without a
    // wait. The second flag on its own does not count as connected.
    m_realtime->setState({true, false});
    QVERIFY(footer->realtimeConnected());
    m_realtime->setState({false, true});
    QVERIFY(!footer->realtimeConnected());

    m_order.reset();
    // Taking the order away empties the cart in the footer although the two lines are still stored
    // under order 7: the footer shows the lines of the selected order only.
    m_app->container().read(orderSelectionProvider)->changeOrderSelect(m_order);
    QTRY_COMPARE(footer->orderText(), QStringLiteral("Chưa chọn đơn bàn"));
    QTRY_COMPARE(footer->cartInfo()->lineCount(), 0);
    QTRY_VERIFY(footer->cartInfo()->sweep()->isHidden());
    // A tap on the cart without an order brings up a dialog.
    QTest::mouseClick(footer->cartInfo(), Qt::LeftButton);
    QTRY_VERIFY(m_app->topDialog());
}

void MenuScreensTest::footerAmountFailureRetries() {
    m_amountFails = true;
    open();
    CartInfoWidget* cart = page()->findChild<MenuFooterWidget*>()->cartInfo();
    QTRY_COMPARE(cart->totalShown(), CartInfoWidget::TotalShown::error);
    m_amountFails = false;
    m_orderedAmount = 5000;
    // The flag and the amount are changed first, since the provider reads them when it runs again.
    // The footer has to leave its error on its own once the new amount is there.
    m_app->container().invalidate(priceProductCheckoutProvider);
    QTRY_COMPARE(cart->totalShown(), CartInfoWidget::TotalShown::amount);
    QCOMPARE(cart->totalText(), QStringLiteral("5.000\u00a0₫"));
}

void MenuScreensTest::lockLogoAndLinks() {
    // The links have to exist before open(), which overrides their provider only when this pointer
    // is set.
    m_links = std::make_shared<MenuHomeLinks>();
    // Makes a link that notes its name instead of opening anything. The name is copied into the
    // inner function, because that one is kept in the links and called long after this one has
    // returned.
    const auto record = [this](const QString& name) {
        return [this, name](QWidget*) {
            m_opened.append(name);
        };
    };
    m_links->openCheckout = record(QStringLiteral("checkout"));
    m_links->openCart = record(QStringLiteral("cart"));
    m_links->openAccountSwitch = record(QStringLiteral("account"));
    m_links->openOrderOptions = record(QStringLiteral("orderOptions"));
    m_links->openRestaurantInfo = record(QStringLiteral("restaurant"));
    m_links->openOnlineOrders = [this](QWidget*, std::optional<qint64>) {
        m_opened.append(QStringLiteral("online"));
    };
    open();
    const auto notifier = page()->notifier();
    auto* lock = page()->findChild<QAbstractButton*>(QStringLiteral("menuLockButton"));

    // Locked: the lock asks for the code, and nothing changes without it.
    QTest::mouseClick(lock, Qt::LeftButton);
    QTRY_VERIFY(m_app->topDialog());
    QCOMPARE(m_app->topDialog()->objectName(), QStringLiteral("confirmCodeDialog"));
    m_app->click(QStringLiteral("confirmCodeCancel"));
    QTRY_VERIFY(!m_app->topDialog());
    QVERIFY(!notifier->state().ignoreCheckCodeWaiter);

    // Unlocked (as after a good code): the lock locks at once; the guarded actions no longer ask.
    notifier->changeIgnoreCheckCodeWaiter();
    QTest::mouseClick(lock, Qt::LeftButton);
    QVERIFY(!notifier->state().ignoreCheckCodeWaiter);
    QVERIFY(!m_app->topDialog());
    // Set again after the lock has just cleared it; otherwise the taps below would ask for the
    // code first.
    notifier->changeIgnoreCheckCodeWaiter();

    auto* logo = page()->findChild<QWidget*>(QStringLiteral("menuLogo"));
    QTest::mouseClick(logo, Qt::LeftButton);
    QCOMPARE(m_opened, QStringList{QStringLiteral("restaurant")});
    // A press held on the logo opens the sheet, while the short tap before opened the restaurant
    // information. The release waits for the sheet, so the press lasts long enough.
    QTest::mousePress(logo, Qt::LeftButton);
    QTRY_VERIFY(m_app->topDialog());
    QTest::mouseRelease(logo, Qt::LeftButton);
    QCOMPARE(m_app->topDialog()->objectName(), QStringLiteral("menuMoreSheet"));
    QVERIFY(m_app->topDialog()->findChild<QWidget*>(QStringLiteral("morePage")));
    m_app->tapOutside();
    QTRY_VERIFY(!m_app->topDialog());

    auto* order = page()->findChild<QWidget*>(QStringLiteral("footerOrder"));
    QTest::mousePress(order, Qt::LeftButton);
    // The link itself is recorded during the hold, so the growing list shows that the long press
    // has taken effect before the button is let go.
    QTRY_COMPARE(m_opened.size(), 2);
    QTest::mouseRelease(order, Qt::LeftButton);
    QCOMPARE(m_opened.last(), QStringLiteral("orderOptions"));
    auto* waiter = page()->findChild<QWidget*>(QStringLiteral("footerWaiter"));
    QTest::mousePress(waiter, Qt::LeftButton);
    QTRY_COMPARE(m_opened.size(), 3);
    QTest::mouseRelease(waiter, Qt::LeftButton);
    QCOMPARE(m_opened.last(), QStringLiteral("account"));
    // A plain tap on the waiter line does nothing.
    QTest::mouseClick(waiter, Qt::LeftButton);
    QCOMPARE(m_opened.size(), 3);

    QTest::mouseClick(page()->findChild<MenuFooterWidget*>()->cartInfo(), Qt::LeftButton);
    QCOMPARE(m_opened.last(), QStringLiteral("cart"));
    auto* pay = page()->findChild<QWidget*>(QStringLiteral("menuPaymentNow"))->findChild<QAbstractButton*>();
    QTest::mouseClick(pay, Qt::LeftButton);
    QCOMPARE(m_opened.last(), QStringLiteral("checkout"));

    // Without an order, "Payment now" only says so.
    m_order.reset();
    m_app->container().read(orderSelectionProvider)->changeOrderSelect(m_order);
    QTest::mouseClick(pay, Qt::LeftButton);
    QTRY_VERIFY(m_app->topDialog());
    QCOMPARE(m_app->topDialog()->objectName(), QStringLiteral("messageDialog"));
    // Five openings in total: restaurant, order options, account, cart and checkout. The last tap
    // on the payment button added none.
    QCOMPARE(m_opened.size(), 5);
}

// No links are recorded here, so the tap opens the real dialog. The code check is switched off
// first, or the tap on the logo would be met by the question for the code.
void MenuScreensTest::logoOpensRestaurantInformation() {
    open();
    page()->notifier()->changeIgnoreCheckCodeWaiter();
    QTest::mouseClick(page()->findChild<QWidget*>(QStringLiteral("menuLogo")), Qt::LeftButton);
    QTRY_VERIFY(m_app->topDialog());
    QCOMPARE(m_app->topDialog()->objectName(), QStringLiteral("infoRestaurantDialog"));
    // Its Zalo button opens the registration QR code.
    m_app->click(QStringLiteral("infoRestaurantZaloButton"));
    QTRY_VERIFY(m_app->topDialog() && m_app->topDialog()->objectName() == QStringLiteral("createCustomerZaloOADialog"));
}

void MenuScreensTest::detailShowsHostileDescriptionSafely() {
    open();
    ProductModel product = pricedDish(55, QStringLiteral("75000"));
    product.unit = QStringLiteral("bát");
    // The picture and the link both point at the test's own back end, which keeps a list of
    // requests. If the label tried to load either of them, the request would be found there at the
    // end.
    product.description = QStringLiteral("<b>Nước dùng</b> ninh <img src=\"%1/tracker.png\"><script>alert(1)</script>"
                                         "<a href=\"%1/tracker.png\">xem</a><style>b{}</style>")
                              .arg(fx.backend().baseUrl());
    showDetailProductWidget(page(), m_app->container(), product);
    QTRY_VERIFY(m_app->topAs<DetailProductDialog>());
    auto* dialog = m_app->topAs<DetailProductDialog>();
    auto* description = dialog->findChild<QLabel*>(QStringLiteral("detailDescription"));
    QVERIFY(description);
    const QString shown = description->text();
    // Simple formatting such as bold is kept; only the elements that load, run or lead somewhere
    // are expected to be gone from the text.
    QVERIFY(shown.contains(QStringLiteral("<b>Nước dùng</b>")));
    QVERIFY(!shown.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
    QVERIFY(!shown.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    QVERIFY(!shown.contains(QStringLiteral("href"), Qt::CaseInsensitive));
    QVERIFY(!description->openExternalLinks());
    // The dialog shows the name in capitals, so "Món 55" appears as "MÓN 55", accents included.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("detailName"))->text(), QStringLiteral("MÓN 55"));
    QVERIFY(dialog->findChild<ProductHistoryWidget*>());
    m_app->saveShot(QStringLiteral("menu_detail_hostile_vi"));
    QVERIFY(fx.backend().requestsTo(QStringLiteral("/tracker.png")).isEmpty());
    // The close button closes it.
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(), Qt::LeftButton);
    QTRY_VERIFY(!m_app->topDialog());
}

void MenuScreensTest::detailShowsComboRows() {
    open();
    ProductModel combo = pricedDish(60, QStringLiteral("120000"));
    // A description that holds a JSON list of dishes makes the product a combo and is shown as
    // rows instead of text. The second entry has no quantity and still has to get its row.
    combo.description =
        QStringLiteral("[{\"id\":101,\"name\":\"Phở bò\",\"quantity\":2},{\"id\":302,\"name\":\"Trà đá\"}]");
    showDetailProductWidget(page(), m_app->container(), combo);
    QTRY_VERIFY(m_app->topAs<DetailProductDialog>());
    auto* dialog = m_app->topAs<DetailProductDialog>();
    const auto rows = dialog->findChildren<QWidget*>(QStringLiteral("detailComboRow"));
    QCOMPARE(rows.size(), 2);
    QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("detailDescription")));
    const auto texts = rows.first()->findChildren<QLabel*>();
    QVERIFY(std::any_of(texts.cbegin(), texts.cend(),
                        [](const QLabel* label) { return label->text() == QStringLiteral("Phở bò (SL: 2)"); }));
    m_app->tapOutside();
    QTRY_VERIFY(!m_app->topDialog());

    // A dish without a description shows a fixed sentence in the same label, so the dialog never
    // has an empty place there.
    showDetailProductWidget(page(), m_app->container(), pricedDish(61, QStringLiteral("1000")));
    QTRY_VERIFY(m_app->topAs<DetailProductDialog>());
    QCOMPARE(m_app->topAs<DetailProductDialog>()->findChild<QLabel*>(QStringLiteral("detailDescription"))->text(),
             QStringLiteral("Không có thông tin"));
}

void MenuScreensTest::namesFromTheBackEndArePlainText_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("dish name") << "detailName";
    QTest::newRow("combo component") << "detailComboName";
    QTest::newRow("footer order") << "footerOrderText";
    QTest::newRow("footer waiter") << "footerWaiterText";
}

void MenuScreensTest::namesFromTheBackEndArePlainText() {
    QFETCH(QString, label);
    const QString hostile = QStringLiteral("<img src=\"file:///etc/zanthor.png\">");
    // The order's name has to be set before open(), which passes the order on to the selection.
    m_order->name = hostile + QStringLiteral("Bàn 5");
    open();
    QLabel* shown = nullptr;
    // The labels of the dialog and those of the footer are found in different windows, and the
    // prefix of the object name tells which. Only the combo row needs a description with a
    // component in it; the dish name is enough for the other.
    if (label.startsWith(QLatin1String("detail"))) {
        ProductModel dish = pricedDish(60, QStringLiteral("120000"));
        dish.name = hostile + QStringLiteral("Combo");
        if (label == QLatin1String("detailComboName"))
            dish.description =
                QStringLiteral("[{\"id\":101,\"name\":\"<img src='file:///etc/zanthor.png'>\",\"quantity\":2}]");
        showDetailProductWidget(page(), m_app->container(), dish);
        QTRY_VERIFY(m_app->topAs<DetailProductDialog>());
        shown = m_app->topAs<DetailProductDialog>()->findChild<QLabel*>(label);
    } else {
        shown = page()->findChild<QLabel*>(label);
    }
    QVERIFY(shown);
    // Drawn as text: the markup shows as typed and loads nothing.
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    // The waiter's label does not show the order's name, so the markup cannot be expected in it
    // and only its text format is checked.
    if (label != QLatin1String("footerWaiterText"))
        QVERIFY2(shown->text().contains(QStringLiteral("<img"), Qt::CaseInsensitive), qPrintable(shown->text()));
}

void MenuScreensTest::failedLoadShowsErrorPanelAndRetries() {
    // The back end answers with success but without a category. The page has to treat that as an
    // error with a message of its own, since a menu cannot be shown without categories.
    fx.backend().routeJson("GET", QStringLiteral("/v1/make-waiter-restaurant-category"),
                           QByteArray("{\"data\":{\"status\":200,\"data\":[]}}"));
    open(QStringLiteral("vi"), MenuIdPageState::errorLoading);
    auto* error = page()->findChild<AppErrorWidget*>(QStringLiteral("menuError"));
    QTRY_VERIFY(error && error->isVisible());
    QCOMPARE(error->message(), S::current().error_category_not_set());
    saveScreenshot(m_app->window(), QStringLiteral("menu_error_vi"));

    // The route is replaced before the retry is tapped, because the tap starts the load at once.
    fx.backend().routeJson("GET", QStringLiteral("/v1/make-waiter-restaurant-category"), "restaurant/categories.json");
    auto* retry = error->findChild<QAbstractButton*>(QStringLiteral("appErrorRetry"));
    QVERIFY(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(page()->notifier()->state().pageState, MenuIdPageState::normal);
    QTRY_VERIFY(page()->productList() && page()->productList()->isVisible());
}

// Each state of a tile, side by side: nothing selected with a tag, one selected and called, several with a
// discount, sold out, a component of an ordered combo, a picture that cannot be loaded.
void MenuScreensTest::tileStatesScreenshot() {
    S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
    MenuIdState state;
    CategoryModel category;
    category.id = 1;
    category.title = QStringLiteral("Các trạng thái");
    state.categories = {category};
    const QStringList names{
        QStringLiteral("Phở bò tái"), QStringLiteral("Bún chả"),  QStringLiteral("Gà nướng mật ong lá chanh"),
        QStringLiteral("Lẩu cá kèo"), QStringLiteral("Gỏi cuốn"), QStringLiteral("Combo gỏi")};
    // The dish in row i gets the id i + 1. Below, the state is changed by row while the selection,
    // the ordered lines and the combo refer to ids: the sold-out dish in row 3 has id 4, for
    // example.
    for (int i = 0; i < names.size(); ++i) {
        ProductModel product = pricedDish(i + 1, QStringLiteral("65000"));
        product.name = names[i];
        product.unit = QStringLiteral("phần");
        product.categoryId = 1;
        state.products.append(product);
    }
    state.products[0].tags = QList<qint64>{1, 2};
    state.products[2].discountPrice = QStringLiteral("80000");
    state.products[3].outOfStock = true;
    state.products[5].description = QStringLiteral("[{\"id\":5,\"name\":\"Gỏi cuốn\",\"quantity\":2}]");
    state.tags = {TagProductModel{1, QStringLiteral("Cay"), QStringLiteral("Spicy"), {}},
                  TagProductModel{2, QStringLiteral("Bán chạy"), QStringLiteral("Best seller"), {}}};
    MenuSectionsModel model;
    model.applyState(state);
    model.setSelection(ProductSelectingModel{
        7, {pricedDish(2, QStringLiteral("65000"), 1), pricedDish(3, QStringLiteral("65000"), 4)}});
    // Dish 2 has been called three times. The combo 6 is ordered once, and its description names
    // dish 5, so row 4 has to carry the combo mark without having been ordered itself.
    ProductCheckoutResponse ordered = orderedLines({{2, 3}, {6, 1}});
    model.setOrderedLines(ordered.dataCheckout().orderItem);
    ProductImageCache images;
    ProductTileDelegate delegate(TileVariant::split, &images);
    delegate.setTags(state.tags);
    MenuProductListView list(&model, &delegate);
    list.resize(960, 760);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto at = [&](int row) {
        return model.index(row, 0, model.index(0, 0));
    };
    QCOMPARE(at(1).data(MenuSectionsModel::CalledQuantityRole), QVariant(qint64(3)));
    QVERIFY(at(4).data(MenuSectionsModel::InOrderedComboRole).toBool());
    // The sold-out tile in row 3 has no plus button, so a tap at its place counts as the card.
    // This uses the real cell of the list, where the hit area test uses a made-up one.
    QCOMPARE(ProductTileDelegate::hitTest(list.cellRect(at(3)), at(3), TileLayout(list.cellRect(at(3))).plus.center()),
             TileHit::card);
    saveScreenshot(&list, QStringLiteral("menu_tile_states_vi"));
}

// Scrolling through a long menu must not keep every picture it drew: past the bound the least recently
// drawn go, and come back (from disk) when drawn again.
void MenuScreensTest::pictureMemoryIsBounded() {
    const QByteArray png = plainPng(QSize(200, 100), Qt::darkGreen);
    for (int i = 1; i <= 3; ++i)
        fx.backend().route("GET", QStringLiteral("/img/%1.png").arg(i),
                           FakeReply{.status = 200, .body = png, .contentType = "image/png"});
    const QSize size(200, 100);
    // A 200 by 100 picture at 4 bytes a pixel takes 80000 bytes. The bound of twice that plus 10
    // has room for two of them, and the third has to push one out.
    const qint64 onePicture = QImage(size, QImage::Format_RGB32).sizeInBytes();
    ProductImageCache images(2 * onePicture + 10);
    const auto url = [this](int i) {
        return fx.backend().baseUrl() + QStringLiteral("/img/%1.png").arg(i);
    };
    for (int i = 1; i <= 3; ++i) {
        // The first request only starts the load and says so; the picture is there when a later
        // request finds it ready. Asking also counts as a use, which decides what is dropped
        // first.
        QCOMPARE(images.image(url(i), size).status, ProductImageCache::Status::loading);
        QTRY_COMPARE(images.image(url(i), size).status, ProductImageCache::Status::ready);
        QVERIFY(images.heldBytes() <= 2 * onePicture + 10);
    }
    QCOMPARE(images.image(url(3), size).status, ProductImageCache::Status::ready);
    // The first went to make room; asked again, it loads again.
    QCOMPARE(images.image(url(1), size).status, ProductImageCache::Status::loading);
    QTRY_COMPARE(images.image(url(1), size).status, ProductImageCache::Status::ready);
    // An address of blanks fails at once instead of starting a load that would never bring a
    // picture.
    QCOMPARE(images.image(QStringLiteral("  "), size).status, ProductImageCache::Status::failed);
}

namespace {

// Three bands across the long side of the picture: red, green, blue.
QImage threeBands(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const bool wide = size.width() >= size.height();
    // The long side should be divisible by three: a new image is not cleared, so pixels left over
    // by the division would stay undefined. A 300 by 100 picture gets three bands of 100 by 100.
    const int band = (wide ? size.width() : size.height()) / 3;
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    QPainter painter(&image);
    for (int i = 0; i < 3; ++i)
        painter.fillRect(wide ? QRect(i * band, 0, band, size.height()) : QRect(0, i * band, size.width(), band),
                         colors[i]);
    return image;
}

// The colour may be slightly off, because scaling blends neighbouring pixels near the band edges,
// but the pixel has to be fully opaque.
bool isGreen(QRgb pixel) {
    return qGreen(pixel) > 200 && qRed(pixel) < 60 && qBlue(pixel) < 60 && qAlpha(pixel) == 255;
}

// Paints (of every widget) seen by the application while it is alive.
class PaintRecorder : public QObject {
public:
    QSet<QObject*> painted;

    // Installed on the application, the filter sees events for objects in all windows, not just
    // one widget. It lets them through, and Qt takes it away when the recorder is destroyed.
    PaintRecorder() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        return false;
    }
};

} // namespace

// A tile's picture is cropped about its centre to its box and rounded on its left once, at the screen's pixel
// size and in the screen's format, so that a paint only copies it.
void MenuScreensTest::tilePicturesAreShapedOnce_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");

    // Scaled to fill a square box, a source three times as long as it is wide keeps exactly its
    // middle third. So 300 by 100 leaves the green band, and 30 by 10 is first enlarged tenfold
    // and then cut the same way.
    QTest::newRow("wider than its box") << QSize(300, 100) << QSize(100, 100) << 1.0;
    QTest::newRow("taller than its box") << QSize(100, 300) << QSize(100, 100) << 1.0;
    QTest::newRow("a dense screen") << QSize(600, 200) << QSize(200, 200) << 2.0;
    QTest::newRow("smaller than its box") << QSize(30, 10) << QSize(100, 100) << 1.0;
}

void MenuScreensTest::tilePicturesAreShapedOnce() {
    QFETCH(QSize, source);
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    // The size is given in device pixels and the ratio says how many make one unit. The dense row
    // asks for 200 by 200 at ratio 2, a picture that covers 100 by 100 units on the screen.
    const QPixmap shaped = ProductImageCache::shaped(threeBands(source), size, ratio, BorderRadius{12, 0, 0, 12});
    QCOMPARE(shaped.size(), size);
    QCOMPARE(shaped.devicePixelRatio(), ratio);
    const QImage pixels = shaped.toImage();
    QCOMPARE(pixels.format(), QImage::Format_ARGB32_Premultiplied);
    // Only the middle band is shown, edge to edge.
    const int middle = size.height() / 2;
    // The points lie 3 pixels from each edge, at the middle of the side, where the rounded corners
    // do not reach. Red or blue there would mean that the crop is off centre or the picture was
    // not scaled enough.
    for (const QPoint at : {QPoint(3, middle), QPoint(size.width() / 2, middle), QPoint(size.width() - 4, middle),
                            QPoint(size.width() / 2, 3), QPoint(size.width() / 2, size.height() - 4)})
        QVERIFY2(isGreen(pixels.pixel(at)), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    // The left corners are cut round, the right ones stay square.
    QCOMPARE(qAlpha(pixels.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(pixels.pixel(0, size.height() - 1)), 0);
    QCOMPARE(qAlpha(pixels.pixel(size.width() - 1, 0)), 255);
    QCOMPARE(qAlpha(pixels.pixel(size.width() - 1, size.height() - 1)), 255);
}

// The same picture on a denser screen is shaped again at that size; the first stays as it was.
void MenuScreensTest::aPictureFollowsTheScreenScale() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    threeBands(QSize(600, 200)).save(&buffer, "PNG");
    fx.backend().route("GET", QStringLiteral("/img/bands.png"),
                       FakeReply{.status = 200, .body = png, .contentType = "image/png"});
    const QString url = fx.backend().baseUrl() + QStringLiteral("/img/bands.png");
    ProductImageCache images;
    QCOMPARE(images.image(url, QSize(100, 100)).status, ProductImageCache::Status::loading);
    QTRY_COMPARE(images.image(url, QSize(100, 100)).status, ProductImageCache::Status::ready);
    const QPixmap single = images.image(url, QSize(100, 100)).picture;
    // The same address at another size and ratio counts as a picture not held yet, so the cache
    // starts again with loading although the first one is ready.
    QCOMPARE(images.image(url, QSize(200, 200), 2.0).status, ProductImageCache::Status::loading);
    QTRY_COMPARE(images.image(url, QSize(200, 200), 2.0).status, ProductImageCache::Status::ready);
    const QPixmap dense = images.image(url, QSize(200, 200), 2.0).picture;
    QCOMPARE(dense.size(), QSize(200, 200));
    QCOMPARE(dense.devicePixelRatio(), 2.0);
    QCOMPARE(single.size(), QSize(100, 100));
    // Equal cache keys mean that it is the very same pixmap, so asking for the denser one neither
    // replaced nor reshaped the first.
    QCOMPARE(images.image(url, QSize(100, 100)).picture.cacheKey(), single.cacheKey());
    QVERIFY(isGreen(dense.toImage().pixel(100, 100)));
}

// A search keystroke repaints the list (and the box), not the category column, the tag chips or the buttons
// beside the box.
void MenuScreensTest::aKeystrokeRepaintsTheListOnly() {
    open();
    QWidget* viewport = page()->productList()->viewport();
    // What the opening still had to paint is painted before the recording starts.
    QTRY_COMPARE(page()->notifier()->state().pageState, MenuIdPageState::normal);
    page()->window()->repaint();
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    // An update of the known viewport, waited for and then cleared, makes sure that the recorder
    // works and that paints still pending at this moment are not blamed on the typing.
    viewport->update();
    QTRY_VERIFY(recorder.painted.contains(viewport));
    recorder.painted.clear();

    QTest::keyClicks(page()->searchInput()->ctrlSearch(), QStringLiteral("pho"));
    QTRY_VERIFY(recorder.painted.contains(viewport));
    QList<QWidget*> unchanged;
    unchanged.append(page()->categories()->lines());
    for (QWidget* chip : page()->findChild<QWidget*>(QStringLiteral("tagsSelect"))->findChildren<QAbstractButton*>())
        unchanged.append(chip);
    for (QWidget* button : page()->searchInput()->findChildren<MenuToolButton*>())
        unchanged.append(button);
    // The widgets are found by name and type, and a lookup that found nothing would leave the
    // check below with nothing to test. The number makes sure that chips and buttons are really
    // among them.
    QVERIFY(unchanged.size() > 5);
    for (QWidget* widget : std::as_const(unchanged))
        QVERIFY2(!recorder.painted.contains(widget), qPrintable(widget->objectName()));
}

// A tile drawn before is copied from its kept picture while it shows the same; after a change of its dish, its
// quantity, its picture, its tags or the text scale the list shows what a list painted afresh shows.
void MenuScreensTest::aChangedTileShowsItsNewState_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("the dish renamed") << QStringLiteral("name");
    QTest::newRow("its price") << QStringLiteral("price");
    QTest::newRow("sold out") << QStringLiteral("soldOut");
    QTest::newRow("its quantity in the order") << QStringLiteral("quantity");
    QTest::newRow("its picture arrived") << QStringLiteral("picture");
    QTest::newRow("its tag renamed") << QStringLiteral("tag");
    QTest::newRow("a larger text scale") << QStringLiteral("textScale");
}

void MenuScreensTest::aChangedTileShowsItsNewState() {
    QFETCH(QString, change);
    fx.backend().route("GET", QStringLiteral("/img/tile.png"),
                       FakeReply{.status = 200,
                                 .body = plainPng(QSize(240, 120), QColor(0x2E, 0x6B, 0xC8)),
                                 .contentType = "image/png"});
    // The dishes all get the same tag, so renaming it later changes each tile at once, while the
    // other changes touch a single dish or the whole list's pictures or scale.
    MenuIdState state = TileListScene::fourDishes([&](ProductModel& dish) {
        dish.tags = QList<qint64>{1};
        // Only where the picture is what changes: one arriving in another row would change the list meanwhile.
        if (change == QStringLiteral("picture"))
            dish.image = fx.backend().baseUrl() + QStringLiteral("/img/tile.png");
    });
    TileListScene scene;
    scene.tags = {TagProductModel{1, QStringLiteral("Cay"), QStringLiteral("Spicy"), {}}};
    QVERIFY(scene.show(state));
    const QImage before = scene.painted();
    // The second paint can use the tiles kept from the first and has to give the same pixels,
    // before any change is made.
    QCOMPARE(scene.painted(), before);

    const QSizeF screen = ScreenUtil::screenSize();
    // The screen size is shared by the whole program, so it is put back when the function is left,
    // also when a check fails half way.
    const auto restoreScreen = qScopeGuard([screen] { ScreenUtil::setScreenSize(screen); });
    QSignalSpy arrived(&scene.images, &ProductImageCache::imageChanged);
    if (change == QStringLiteral("name") || change == QStringLiteral("price") || change == QStringLiteral("soldOut")) {
        // Only the second dish is changed, then the whole state is applied again, as a reload
        // would do it. The model and the list have to find out by themselves which tile is out of
        // date.
        ProductModel& dish = state.products[1];
        if (change == QStringLiteral("name"))
            dish.name = QStringLiteral("Phở bò tái lăn");
        else if (change == QStringLiteral("price"))
            dish.unitPrice = QStringLiteral("65000");
        else
            dish.outOfStock = true;
        scene.model.applyState(state);
    } else if (change == QStringLiteral("quantity")) {
        scene.model.setSelection(ProductSelectingModel{7, {pricedDish(2, QStringLiteral("50000"), 2)}});
    } else if (change == QStringLiteral("picture")) {
        QTRY_VERIFY(!arrived.isEmpty());
    } else if (change == QStringLiteral("tag")) {
        // Changed in the scene as well as handed to the delegate, since the freshly painted list
        // takes its tags from the scene. Otherwise the two pictures would be compared with
        // different tag names.
        scene.tags.first().name = QStringLiteral("Rất cay");
        scene.delegate.setTags(scene.tags);
    } else {
        ScreenUtil::setScreenSize(screen * 1.2);
    }

    const QImage after = scene.painted();
    // Two checks belong together: the picture must have changed at all, and it must equal one
    // painted without any kept tiles. A tile copied although it is out of date would fail at least
    // one of them.
    QVERIFY(after != before);
    QCOMPARE(after, scene.paintedAfresh());
}

// Tiles are drawn over a kept picture of what they share (the card and the picture's stand-in) and with kept tag
// labels: after a change of that (the picture's state, the tile's size, the palette) the list shows what a list
// painted afresh shows.
void MenuScreensTest::aTileBackdropFollowsWhatItShows_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("its picture failed to arrive") << QStringLiteral("pictureFailed");
    QTest::newRow("the list resized") << QStringLiteral("resized");
    QTest::newRow("another palette") << QStringLiteral("palette");
}

void MenuScreensTest::aTileBackdropFollowsWhatItShows() {
    QFETCH(QString, change);
    // The back end answers that the picture does not exist. Until that arrives the tiles show the
    // state of a picture being loaded, and after it the state of a failed one.
    fx.backend().route("GET", QStringLiteral("/img/missing.png"), FakeReply{.status = 404});
    TileListScene scene;
    scene.tags = {TagProductModel{1, QStringLiteral("Cay"), QStringLiteral("Spicy"), {}}};
    QVERIFY(scene.show(TileListScene::fourDishes([&](ProductModel& dish) {
        dish.tags = QList<qint64>{1};
        if (change == QStringLiteral("pictureFailed"))
            dish.image = fx.backend().baseUrl() + QStringLiteral("/img/missing.png");
    })));
    QSignalSpy arrived(&scene.images, &ProductImageCache::imageChanged);
    const QImage before = scene.painted();

    // The palette is shared by the whole program too, so the one with number 0 is put back on any
    // way out and the tests that follow start from it.
    const auto restorePalette = qScopeGuard([] { CustomStyle::updateStyle(0); });
    if (change == QStringLiteral("pictureFailed"))
        QTRY_VERIFY(!arrived.isEmpty());
    else if (change == QStringLiteral("resized"))
        scene.list->resize(760, 500);
    else
        // A palette whose tag labels differ too.
        CustomStyle::updateStyle(8);

    // The resize and the new palette take no event loop here: the grab lays the list out and
    // paints it as it now has to look, and the fresh list takes over the new size.
    const QImage after = scene.painted();
    QVERIFY(after != before);
    QCOMPARE(after, scene.paintedAfresh());
}

// The plus button is drawn with what tiles share: a sold-out tile drawn after one for sale, or the other way round,
// still shows its own.
void MenuScreensTest::onlyADishForSaleShowsItsPlusButton() {
    TileListScene scene;
    // Dishes with an even id are sold out. Ids start at 1 and rows at 0, so rows 0 and 2 are for
    // sale and the two kinds follow each other in turn.
    QVERIFY(scene.show(TileListScene::fourDishes([](ProductModel& dish) { dish.outOfStock = dish.id % 2 == 0; })));
    const QImage painted = scene.painted();
    for (int row = 0; row < 4; ++row) {
        const QModelIndex dish = scene.model.index(row, 0, scene.model.index(0, 0));
        // The place of the button is worked out for sold-out tiles too, which is how the test can
        // look at the spot where it must not be drawn. Four tenths of the width from the centre is
        // still within the circle, whose radius is half of it.
        const QRectF plus = TileLayout(scene.list->cellRect(dish)).plus;
        // Inside the button's circle, beside its icon.
        const QPoint beside = (plus.center() + QPointF(plus.width() * 0.4, 0)).toPoint();
        const bool forSale = row % 2 == 0;
        QCOMPARE(QColor(painted.pixel(beside)) == CustomStyle::secondColor, forSale);
    }
}

// The list draws the tiles in view together, away from the UI thread: each shows what the delegate draws for it
// alone, here.
void MenuScreensTest::tilesDrawnTogetherShowWhatATileDrawnAloneShows() {
    TileListScene scene;
    scene.tags = {TagProductModel{1, QStringLiteral("Cay"), QStringLiteral("Spicy"), {}}};
    // Each tile shows something different: dish 1 is plain, 2 is sold out, 3 has a tag and a
    // discount, and 4 gets a quantity of two below. If tiles drawn at the same time mixed up their
    // contents, one of them would differ.
    QVERIFY(scene.show(TileListScene::fourDishes([](ProductModel& dish) {
        dish.outOfStock = dish.id == 2;
        if (dish.id == 3) {
            dish.tags = QList<qint64>{1};
            dish.discountPrice = QStringLiteral("70000");
        }
    })));
    scene.model.setSelection(ProductSelectingModel{7, {pricedDish(4, QStringLiteral("50000"), 2)}});
    const QImage painted = scene.painted();

    ProductTileDelegate alone(TileVariant::split, &scene.images);
    alone.setTags(scene.tags);
    for (int row = 0; row < 4; ++row) {
        const QModelIndex dish = scene.model.index(row, 0, scene.model.index(0, 0));
        const QRect cell = scene.list->cellRect(dish).toRect();
        // Same pixel format as the grabbed list and the list's background colour beneath, so that
        // what the tile leaves uncovered, and the blended edges, can match exactly.
        QImage drawn(cell.size(), painted.format());
        drawn.fill(CustomStyle::bgListProduct);
        QPainter painter(&drawn);
        QStyleOptionViewItem option;
        // The tile is drawn at the origin of its own small image, while the list has it at the
        // cell's place; cutting the cell out of the list's picture brings the two together.
        option.rect = QRect(QPoint(), cell.size());
        alone.paint(&painter, option, dish);
        // Drawing has to be finished before the image is read for the comparison.
        painter.end();
        QCOMPARE(painted.copy(cell), drawn);
    }
}

void MenuScreensTest::screenshots_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("vi") << QStringLiteral("vi");
    QTest::newRow("en") << QStringLiteral("en");
}

// Takes the split view, the full screen and the dish dialog in one run per language. The pictures
// are saved and not compared with anything, so a row fails only when a screen does not open or its
// pictures do not arrive.
void MenuScreensTest::screenshots() {
    QFETCH(QString, language);
    fx.backend().route("GET", QStringLiteral("/img/dish.png"),
                       FakeReply{.status = 200,
                                 .body = plainPng(QSize(640, 480), QColor(0xC8, 0x6B, 0x2E)),
                                 .contentType = "image/png"});
    // This address is put in place of each marker in the reply below. Two dishes have no picture,
    // so tiles without one are seen as well.
    const QString image = fx.backend().baseUrl() + QStringLiteral("/img/dish.png");
    fx.backend().routeJson(
        "GET", QStringLiteral("/v1/make-menu-search"),
        QStringLiteral(
            "{\"data\":{\"status\":200,\"data\":["
            "{\"id\":101,\"name\":\"Phở bò tái\",\"name_en\":\"Rare beef "
            "pho\",\"unit_price\":\"65000\",\"unit\":\"bát\",\"category_id\":1,\"image\":\"%1\",\"tags\":[2]},"
            "{\"id\":102,\"name\":\"Phở gà\",\"name_en\":\"Chicken "
            "pho\",\"unit_price\":\"60000\",\"discount_price\":\"70000\",\"unit\":\"bát\",\"category_id\":1,\"image\":"
            "\"%1\"},"
            "{\"id\":103,\"name\":\"Bún chả Hà Nội đặc biệt với chả viên nướng than "
            "hoa\",\"unit_price\":\"55000\",\"unit\":\"suất\",\"category_id\":1,\"out_of_stock\":true,\"image\":\"%1\"}"
            ","
            "{\"id\":104,\"name\":\"Combo phở và "
            "trà\",\"unit_price\":\"70000\",\"unit\":\"suất\",\"category_id\":1,\"description\":\"[{\\\"id\\\":302,"
            "\\\"name\\\":\\\"Trà đá\\\",\\\"quantity\\\":1}]\"},"
            "{\"id\":201,\"name\":\"Nem "
            "rán\",\"unit_price\":\"45000\",\"unit\":\"đĩa\",\"category_id\":2,\"image\":\"%1\"},"
            "{\"id\":202,\"name\":\"Gỏi cuốn tôm "
            "thịt\",\"unit_price\":\"40000\",\"unit\":\"đĩa\",\"category_id\":2,\"tags\":[1],\"image\":\"%1\"},"
            "{\"id\":301,\"name\":\"Cà phê sữa "
            "đá\",\"unit_price\":\"25000\",\"unit\":\"cốc\",\"category_id\":3,\"image\":\"%1\"},"
            "{\"id\":302,\"name\":\"Trà đá\",\"unit_price\":\"5000\",\"unit\":\"cốc\",\"category_id\":3}]}}")
            .arg(image)
            .toUtf8());
    LocalStorage::updateProductsSelecting(7, pricedDish(101, QStringLiteral("65000")), std::nullopt, 1);
    LocalStorage::updateProductsSelecting(7, pricedDish(102, QStringLiteral("60000")), std::nullopt, 3);
    m_ordered = orderedLines({{101, 2}, {104, 1}});
    m_orderedAmount = 135000;
    open(language);
    // Possible only after open(), which creates the notifier; set before, there would be nothing
    // to set it on.
    m_realtime->setState({true, false});
    // The pictures of the visible tiles arrive.
    QTRY_VERIFY(page()->images().heldBytes() > 0);
    saveScreenshot(m_app->window(), QStringLiteral("menu_split_view_") + language);

    QTest::mouseClick(page()->findChild<QAbstractButton*>(QStringLiteral("menuFullScreenButton")), Qt::LeftButton);
    QTRY_VERIFY(m_app->topAs<MenuFullScreenPage>());
    // The full screen page is asked for its own picture cache, so what the split view has loaded
    // does not tell that the pictures here are ready.
    QTRY_VERIFY(m_app->topAs<MenuFullScreenPage>()->images().heldBytes() > 0);
    m_app->saveShot(QStringLiteral("menu_full_screen_") + language);
    m_app->topAs<MenuFullScreenPage>()->reject();
    QTRY_VERIFY(m_app->topAs<MenuIdPage>());

    // The dialog shows the product it is given, so this one repeats the name, unit and picture and
    // adds a formatted description that the dish in the menu reply lacks.
    ProductModel product = pricedDish(102, QStringLiteral("60000"));
    product.name = QStringLiteral("Phở gà");
    product.unit = QStringLiteral("bát");
    product.image = image;
    product.description = QStringLiteral("<p>Nước dùng <b>ninh xương gà</b> 12 tiếng, bánh phở tươi, hành lá.</p>");
    showDetailProductWidget(page(), m_app->container(), product);
    QTRY_VERIFY(m_app->topAs<DetailProductDialog>());
    auto* detailPicture =
        m_app->topAs<DetailProductDialog>()->findChild<AppImageCacheNetworkWidget*>(QStringLiteral("detailPicture"));
    // The dialog loads its picture by itself, and the shot has to wait until that is shown instead
    // of a placeholder.
    QTRY_COMPARE(detailPicture->shown(), AppImageCacheNetworkWidget::Shown::image);
    m_app->saveShot(QStringLiteral("menu_detail_") + language);
}

ZANTHOR_GUI_TEST(MenuScreensTest)
#include "tst_menu_screens.moc"
