/*
 * Runs the cart page of one fixed order through its widgets and compares three sides: what the
 * page shows, what local storage holds and which requests the fake back end received. A test fills
 * storage through select() and routes its replies, then calls openCart(), then clicks, because the
 * page reads both as it opens. Later storage changes reach an open page when the test invalidates
 * productsSelectingByOrderProvider. Sending starts with a note dialog and runs asynchronously, so
 * the tests poll with the QTRY macros and wait for isProcessing() to fall. init() clears the
 * order's records between tests, since they share one order id.
 */
#include "cart_fixture.h"
#include "support/fault_proxy.h"
#include "support/manual_clock.h"
#include "support/shown_text.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/records/json.h"
#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "core/changes/pending_record.h"
#include "core/network/reconciled.h"
#include "core/services/kitchen_send.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tab_custom_widget.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/cart/cart_notifier.h"
#include "ui/pages/cart/product_selected_lines.h"
#include "ui/pages/cart/product_selected_widget.h"
#include "ui/pages/cart/product_selecting_line_widget.h"
#include "ui/pages/cart/product_selecting_widget.h"
#include "ui/session/home_providers.h"
#include "ui/session/selected_order_providers.h"
#include "ui/session/widget_services.h"
#include "ui/shared/widgets/bill_preview_widgets.h"
#include "ui/shared/widgets/product_checkout_line_widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace zanthor::test;

namespace {

// stored(), storedNote() and checkMarks() filter by this id and init() clears the records kept
// under it, so entries of another order in storage don't disturb the comparisons.
constexpr qint64 kOrderId = 15;

OrderModel tableOne() {
    OrderModel order;
    order.id = kOrderId;
    order.name = QStringLiteral("Bàn 1");
    order.misc = QStringLiteral("{\"order_code\":\"HK-0015\"}");
    return order;
}

// The price is text, as the model holds it, which lets selectionTotal() pass one that is no
// number.
ProductModel dish(qint64 id, const QString& name, const QString& price, qint64 printerType = 2) {
    ProductModel product;
    product.id = id;
    product.name = name;
    product.unitPrice = price;
    product.unit = QStringLiteral("bát");
    product.printerType = printerType;
    return product;
}

// Writes straight to storage, past the page. Before openCart() this is the selection the page
// starts from. With the page open, the caller must invalidate productsSelectingByOrderProvider
// afterwards, as the tests here do, so that the lines are read again.
void select(const ProductModel& product, qint64 quantity, std::optional<QString> note = std::nullopt) {
    LocalStorage::updateProductsSelecting(kOrderId, product, note, quantity);
}

// The stored lines of the order as "id×quantity".
QStringList stored() {
    // The lines keep their storage order, so comparing with a list checks the order of the dishes
    // too. Dish 101 with quantity 2 gives "101x2", with a plain letter x.
    QStringList lines;
    for (const ProductSelectingModel& entry : LocalStorage::getProductsSelecting())
        if (entry.orderId == kOrderId)
            for (const ProductModel& product : entry.products)
                lines << QStringLiteral("%1x%2").arg(product.id).arg(product.numberSelecting);
    return lines;
}

// No value comes back when the dish is not stored, so comparing with a filled optional also proves
// that the dish is still in the selection.
std::optional<QString> storedNote(qint64 id) {
    for (const ProductSelectingModel& entry : LocalStorage::getProductsSelecting())
        if (entry.orderId == kOrderId)
            for (const ProductModel& product : entry.products)
                if (product.id == id)
                    return product.noteForProcessOrder;
    return std::nullopt;
}

QList<qint64> checkMarks() {
    QList<qint64> ids;
    for (const CheckFoodModel& mark : LocalStorage::getCheckFoods())
        if (mark.orderId == kOrderId)
            ids << mark.productId;
    return ids;
}

// The name follows from the id and the unit price is fixed, since the tests look at ids and
// quantities. quantityPromotion is left alone: SelectedTabLines works out what the coupons grant.
ProductCheckoutModel ordered(qint64 id, qint64 quantity) {
    ProductCheckoutModel line;
    line.id = id;
    line.name = QStringLiteral("Món %1").arg(id);
    line.unitPrice = QStringLiteral("50000");
    line.quantity = quantity;
    return line;
}

// Each pair is a dish id and the quantity granted of it. The item points at the dish through
// menuItemId, so giving the id of an ordered line makes the coupon act on that line. In
// orderedTabLines_data() type 5 counts as a promotion and type 3 does not.
CustomerPolicyModel coupon(qint64 type, const QList<std::pair<qint64, qint64>>& items) {
    CustomerPolicyModel policy;
    policy.isType = type;
    for (const auto& [id, quantity] : items) {
        PromotionItem item;
        item.menuItemId = id;
        item.quantity = quantity;
        item.name = QStringLiteral("Tặng món %1").arg(id);
        policy.promotionItems << item;
    }
    return policy;
}

// The coupons sit beside the data entry, not inside it. There is one entry, for the order under
// test, even when the list of lines is empty.
ProductCheckoutResponse reply(const QList<ProductCheckoutModel>& lines,
                              const QList<CustomerPolicyModel>& coupons = {}) {
    ProductCheckoutResponse response;
    ProductCheckoutResponseData data;
    data.id = kOrderId;
    data.orderItem = lines;
    response.data = {data};
    response.coupons = coupons;
    return response;
}

using Lines = QList<std::pair<qint64, qint64>>;

// The waiter code is asked for an answer, and 1234 is right.
std::vector<ProviderOverride> waiterCodeAsked() {
    // The first override makes the code be asked for, the second decides on it: no value accepts
    // the code, a text is the refusal to show. The inner lambda takes the code by value because it
    // is a coroutine, whose frame then owns its own copy.
    return {override(ignoreCheckCodeWaiterProvider, [](Ref&) { return false; }),
            override(checkCodeWaiterProvider, [](Ref&) -> WaiterCodeCheck {
                return [](QString code) -> QCoro::Task<std::optional<QString>> {
                    co_return code == QLatin1String("1234") ? std::nullopt
                                                            : std::optional(QStringLiteral("Mã không đúng"));
                };
            })};
}

} // namespace

// The cart of the selected order: its tabs, its totals and the send to the kitchen.
class CartPageTest : public QObject {
    Q_OBJECT

    CartFixture m;
    // Turns null by itself when the page is destroyed. The tests rely on this to see that the
    // sheet has closed, by waiting for !m_page.
    QPointer<CartPage> m_page;
    // What the overridden provider answers. It is read at the time of each load, not when the
    // override is made.
    ProductCheckoutResponse m_ordered;
    // Counts loads through the override, so it stays 0 when openCart() gets no ordered data and
    // the page asks the fake back end instead.
    int m_orderedLoads = 0;

    // The cart over the given ordered data, or over the sample restaurant's when none is given.
    void openCart(std::optional<ProductCheckoutResponse> orderedData = std::nullopt,
                  const QString& language = QStringLiteral("vi"), std::vector<ProviderOverride> extra = {}) {
        if (orderedData) {
            // Copied to the member because the override runs again on every reload, long after
            // this function and its parameter are gone.
            m_ordered = *orderedData;
            extra.push_back(override(productCheckoutProvider, [this](Ref&) -> QCoro::Task<ProductCheckoutResponse> {
                ++m_orderedLoads;
                co_return m_ordered;
            }));
        }
        // The overrides go in as the app opens, before the cart exists, so the page's first read
        // of a provider already meets them.
        m.open(tableOne(), language, std::move(extra));
        m_page = m.openCart();
        QVERIFY(m_page);
    }
    // Looks the widgets up afresh on each call, so after a refresh it gives the lines shown now.
    // The page must be open.
    QList<ProductSelectingLineWidget*> selectingLines() const {
        return m_page->findChild<ProductSelectingWidget*>()->lines();
    }
    // Gives null when the dish has no line. After adding a dish to an open page, wait for a
    // non-null result before using it.
    ProductSelectingLineWidget* lineOf(qint64 id) const {
        for (ProductSelectingLineWidget* line : selectingLines())
            if (line->product().id == id)
                return line;
        return nullptr;
    }
    // The order's send history as the back end keeps it, one round per entry of `sends`.
    void serveSendHistory(std::shared_ptr<Json> sends) {
        // The handler shares the list with the caller and builds the answer per request. A send
        // that the confirm route adds later therefore shows up in the next read of the history.
        m.fx.backend().route("GET", kOrdersForTablePath, [sends](const RecordedRequest&) {
            Json history = Json::array();
            // Rounds are numbered from 1: entry 0 of the list becomes id 1 and times_order 1. The
            // time is the same for them all, so two rounds with equal lines differ in nothing but
            // these numbers.
            for (std::size_t i = 0; i < sends->size(); ++i)
                history.push_back({{"id", i + 1},
                                   {"created_at", "2026-03-05 11:25:00"},
                                   {"times_order", i + 1},
                                   {"notes", ""},
                                   {"line_items", sends->at(i)}});
            // The rounds are told through order_history alone; order_item stays empty.
            const Json entry = {{"id", kOrderId},
                                {"order_item", Json::array()},
                                {"status_cancel", false},
                                {"item_cancels", Json::array()},
                                {"order_history", history}};
            const Json body = {{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}};
            return FakeReply::json(QByteArray::fromStdString(body.dump()));
        });
    }

    // Index 0 is the tab of the dishes being selected, index 1 the tab of the dishes already
    // ordered.
    void tapHeader(int index) { QTest::mouseClick(m_page->tabHeader(index), Qt::LeftButton); }
    // Presses "Process order" and answers the note dialog with the note.
    void processWith(const QString& note) {
        // The button depends on the selection and on the open tab, so it is waited for before the
        // click. This helper fits a send that asks for a note; with a send pending the button
        // leads to another dialog and the tests click it directly.
        QTRY_VERIFY(m_page->processShown());
        QTest::mouseClick(m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")),
                          Qt::LeftButton);
        // A non-null topDialog() is not enough here: the cart sheet is itself a dialog and is on
        // top until the note dialog opens. The object name tells the two apart.
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
        // Replaces whatever the field starts with, so a note kept from a failed send does not slip
        // into this one.
        m.app->topDialog()->findChild<TextFieldSimpleWidget*>()->setText(note);
        m.app->click(QStringLiteral("confirmInputAction"));
    }

private Q_SLOTS:
    void initTestCase() { m.fx.initTestCase(); }
    // Clears what an earlier test may have left under the order id. Each item would change the
    // next test: a selection adds lines, a pending record turns the button into "check again", a
    // kept payment makes the send be refused, and check marks spoil the comparison in process().
    void init() {
        m.fx.init();
        LocalStorage::deleteOrder(kOrderId);
        // The kind and the order id as text form the key of the record.
        // reachedOnAnUnreadableSendLeavesTheCartToTheWaiter() writes its broken record under the
        // same pair, which this removes again.
        writePendingRecords(pendingRecordRemoval(QStringLiteral("kitchen_send"), QString::number(kOrderId), {}));
        kept_payment::forget(kOrderId);
        LocalStorage::deleteCheckFoodByOrder(kOrderId);
        m_orderedLoads = 0;
    }
    void cleanup() {
        // The app closes first, while the fixture it works on is still up.
        m.close();
        m.fx.cleanup();
    }

    // The "shown" pairs are dish id and the quantity left after the promotions, and promotionItems
    // counts granted items, not dishes. Most rows start from dish 1 ordered twice and dish 2
    // ordered three times.
    void orderedTabLines_data() {
        QTest::addColumn<QList<ProductCheckoutModel>>("lines");
        QTest::addColumn<QList<CustomerPolicyModel>>("coupons");
        QTest::addColumn<Lines>("shown");
        QTest::addColumn<int>("promotionItems");
        const QList<ProductCheckoutModel> two{ordered(1, 2), ordered(2, 3)};
        QTest::newRow("no coupons") << two << QList<CustomerPolicyModel>{} << Lines{{1, 2}, {2, 3}} << 0;
        // Dish 1: 2 ordered minus 2 granted leaves 0, so its line goes and the granted item stands
        // in for it.
        QTest::newRow("fully granted line hidden")
            << two << QList<CustomerPolicyModel>{coupon(5, {{1, 2}})} << Lines{{2, 3}} << 1;
        // Dish 1: 2 ordered minus 1 granted leaves 1, so the line stays with the rest.
        QTest::newRow("partly granted line shows the rest")
            << two << QList<CustomerPolicyModel>{coupon(5, {{1, 1}})} << Lines{{1, 1}, {2, 3}} << 1;
        // Two coupons each grant one of dish 2: 3 - 1 - 1 leaves 1. The items are not merged, so
        // the count is 2.
        QTest::newRow("two items for one dish add up")
            << two << QList<CustomerPolicyModel>{coupon(5, {{2, 1}}), coupon(5, {{2, 1}})} << Lines{{1, 2}, {2, 1}}
            << 2;
        QTest::newRow("a coupon that is no promotion adds nothing")
            << two << QList<CustomerPolicyModel>{coupon(3, {{1, 2}})} << Lines{{1, 2}, {2, 3}} << 0;
        // Dish 9 has no ordered line to reduce, yet its item is still listed, hence a count of 1
        // with both lines untouched.
        QTest::newRow("an item for a dish not ordered")
            << two << QList<CustomerPolicyModel>{coupon(5, {{9, 1}})} << Lines{{1, 2}, {2, 3}} << 1;
        QTest::newRow("no lines") << QList<ProductCheckoutModel>{} << QList<CustomerPolicyModel>{} << Lines{} << 0;
    }
    void orderedTabLines() {
        QFETCH(QList<ProductCheckoutModel>, lines);
        QFETCH(QList<CustomerPolicyModel>, coupons);
        QFETCH(Lines, shown);
        QFETCH(int, promotionItems);
        // The split is worked out from the reply alone, so this test needs no open page.
        const SelectedTabLines result = SelectedTabLines::of(reply(lines, coupons));
        Lines actual;
        for (const ProductCheckoutModel& line : result.shown)
            actual.append({line.id, line.quantity - line.quantityPromotion});
        QCOMPARE(actual, shown);
        QCOMPARE(result.promotionItems.size(), promotionItems);
        // result.lines keeps the fully granted lines that result.shown drops, which makes it the
        // list to count ordered lines from.
        QCOMPARE(result.lines.size(), lines.size());
    }

    // The headers count lines, not portions: the selection holds 2 + 1 + 1 = 4 portions and the
    // title says 3. The ordered title says 5 although the coupon covers two of those lines
    // completely.
    void headersCountEveryLineAndTheButtonFollowsTheTab() {
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        select(dish(102, QStringLiteral("Bún chả"), QStringLiteral("55000")), 1);
        select(dish(205, QStringLiteral("Cà phê sữa đá"), QStringLiteral("25000"), 4), 1);
        openCart(reply({ordered(1, 2), ordered(2, 1), ordered(3, 1), ordered(4, 1), ordered(5, 1)},
                       {coupon(5, {{1, 2}, {2, 1}})}));
        QCOMPARE(m_page->tabHeader(0)->title(), QStringLiteral("Món đang chọn (3)"));
        // The ordered data arrives asynchronously, so this title is polled, while the title of the
        // stored selection is compared at once.
        QTRY_COMPARE(m_page->tabHeader(1)->title(), QStringLiteral("Món đã gọi (5)"));
        QVERIFY(m_page->processShown());

        tapHeader(1);
        QCOMPARE(m_page->notifier()->state().tabCartSelect, 1);
        QVERIFY(m_page->tabHeader(1)->isSelected());
        QVERIFY(!m_page->processShown());
        auto* selected = m_page->findChild<ProductSelectedWidget*>();
        QTRY_COMPARE(selected->shown(), ProductSelectedWidget::Shown::lines);
        // Five ordered lines, less dish 1 (2 of 2 granted) and dish 2 (1 of 1 granted).
        QCOMPARE(selected->lines().size(), 3);
        QVERIFY(m_page->findChild<TotalAmountPaymentPreviewWidget*>());

        // The switch shows the history and back.
        auto* toggle = selected->findChild<SwitchButton*>();
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(selected->shown(), ProductSelectedWidget::Shown::history);
        QCOMPARE(m_page->notifier()->state().viewProductSelected, ViewProductSelected::orderHistory);
        // The switch is looked up again instead of reusing the pointer, so the test does not
        // depend on both views sharing one widget.
        QTest::mouseClick(selected->findChild<SwitchButton*>(), Qt::LeftButton);
        QTRY_COMPARE(selected->shown(), ProductSelectedWidget::Shown::lines);

        tapHeader(0);
        QVERIFY(m_page->processShown());
        // Empties the selection behind the page's back. After the invalidation the send button
        // must go although the first tab is open, because there is nothing to send.
        LocalStorage::deleteOrder(kOrderId);
        m.app->container().invalidate(productsSelectingByOrderProvider);
        QTRY_COMPARE(m_page->tabHeader(0)->title(), QStringLiteral("Món đang chọn (0)"));
        QVERIFY(!m_page->processShown());
        QVERIFY(m_page->findChild<ProductSelectingWidget*>()->isEmptyShown());
    }

    void reopeningStartsOnTheFirstTab() {
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 1);
        openCart(reply({ordered(1, 2)}));
        // Leaves the page after at least two loads. The last check asks for a third, so reopening
        // has to read the ordered data again.
        QTRY_VERIFY(m_orderedLoads >= 2);
        tapHeader(1);
        // Together with the tab change this moves both parts of the state off their defaults;
        // otherwise the comparison with a fresh CartState would prove nothing.
        m_page->notifier()->changViewProductSelected();
        // A weak pointer, because a shared one held here would itself keep the notifier alive and
        // expired() could never turn true.
        const std::weak_ptr<CartNotifier> closed = m_page->notifier();
        m.app->navigator()->pop();
        QTRY_VERIFY(!m_page);
        // The page's state goes with it.
        QTRY_VERIFY(closed.expired());
        m_page = m.openCart();
        QCOMPARE(m_page->notifier()->state(), CartState());
        QVERIFY(m_page->tabHeader(0)->isSelected());
        QTRY_VERIFY(m_orderedLoads >= 3);
    }

    void orderedDataFailureShowsZeroAndTheError() {
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 1);
        m.fx.backend().route("GET", QStringLiteral("/v1/orders-for-table"),
                             FakeReply::json(R"({"status":500,"message":"Máy chủ bận"})", 500));
        // Opened without ordered data on purpose: an override would answer in place of the failing
        // route.
        openCart();
        tapHeader(1);
        auto* selected = m_page->findChild<ProductSelectedWidget*>();
        QTRY_COMPARE(selected->shown(), ProductSelectedWidget::Shown::error);
        // The failed load counts as no ordered lines, while the other title keeps its 1 because
        // the selection comes from local storage.
        QCOMPARE(m_page->tabHeader(1)->title(), QStringLiteral("Món đã gọi (0)"));
        QCOMPARE(m_page->tabHeader(0)->title(), QStringLiteral("Món đang chọn (1)"));
    }

    // 2 x 45000 gives 90000; the dish whose price is a word adds 0 and does not spoil the sum.
    void selectionTotal() {
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("45000")), 2);
        select(dish(310, QStringLiteral("Nước lọc"), QStringLiteral("miễn phí")), 1);
        openCart(reply({}));
        auto* total = m_page->findChild<LinePaymentResultWidget*>(QStringLiteral("cartTotalSelecting"));
        QVERIFY(total);
        QCOMPARE(total->amount(), appConfig().currencyFormat.format(90000));
    }

    // A dish named like markup shows as typed on its line and in the line's tooltip.
    void dishNamesShowAsTyped() {
        select(dish(101, kMarkupName, QStringLiteral("45000")), 1);
        openCart(reply({}));
        ProductSelectingLineWidget* line = nullptr;
        // The assignment inside the condition polls until the line exists and keeps the pointer
        // for the checks below. The extra parentheses mark it as intended.
        QTRY_VERIFY((line = lineOf(101)));
        QCOMPARE(notShownAsTyped(line, kMarkupName), QStringList());
        QVERIFY(
            shownToolTip(line->findChild<QLabel*>(QStringLiteral("productSelectingLineName"))).contains(kMarkupName));
    }

    // Dish 101 is acted on and dish 205 is a bystander: "205x1" in every expected list shows that
    // the action touched no other line.
    void lineActions_data() {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        // At quantity one the line is taken away through a delete button; the rows that start from
        // three use minus.
        QTest::newRow("one: delete removes the line")
            << qint64(1) << "productSelectingLineDelete" << false << "" << QStringList{"205x1"};
        QTest::newRow("three: minus") << qint64(3) << "productSelectingLineMinus" << false << ""
                                      << QStringList{"101x2", "205x1"};
        QTest::newRow("three: plus") << qint64(3) << "productSelectingLinePlus" << false << ""
                                     << QStringList{"101x4", "205x1"};
        QTest::newRow("three: hold minus, 0 removes")
            << qint64(3) << "productSelectingLineMinus" << true << "0" << QStringList{"205x1"};
        // The typed number replaces the quantity and is not added to it: 3 becomes 5, not 8.
        QTest::newRow("three: hold plus, 5 sets")
            << qint64(3) << "productSelectingLinePlus" << true << "5" << QStringList{"101x5", "205x1"};
        // Text that is no number leaves the quantity as it was, and so does the negative number in
        // the next row. Zero, above, is valid and removes the line.
        QTest::newRow("three: hold plus, no number")
            << qint64(3) << "productSelectingLinePlus" << true << "abc" << QStringList{"101x3", "205x1"};
        QTest::newRow("three: hold plus, negative")
            << qint64(3) << "productSelectingLinePlus" << true << "-2" << QStringList{"101x3", "205x1"};
    }
    void lineActions() {
        QFETCH(qint64, before);
        QFETCH(QString, button);
        QFETCH(bool, hold);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), before);
        select(dish(205, QStringLiteral("Cà phê sữa đá"), QStringLiteral("25000"), 4), 1);
        openCart(reply({}));
        QWidget* target = lineOf(101)->findChild<QWidget*>(button);
        QVERIFY(target);
        if (!hold) {
            QTest::mouseClick(target, Qt::LeftButton);
        } else {
            // The button must stay down while the macro below polls: polling runs the event loop,
            // which lets the time of a long press pass. Releasing before the dialog is up would
            // make it a plain click.
            QTest::mousePress(target, Qt::LeftButton);
            QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
            QTest::mouseRelease(target, Qt::LeftButton);
            m.app->topDialog()->findChild<TextFieldSimpleWidget*>()->setText(typed);
            m.app->click(QStringLiteral("confirmInputAction"));
        }
        // Storage is checked first, then the widgets, so the test covers both the write and the
        // refresh it causes.
        QTRY_COMPARE(stored(), after);
        QStringList shown;
        for (ProductSelectingLineWidget* line : selectingLines())
            shown << QStringLiteral("%1x%2").arg(line->product().id).arg(line->quantityText());
        QTRY_COMPARE(shown, after);
    }

    void noteSurvivesRapidTypingAndTheRefreshes() {
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        select(dish(205, QStringLiteral("Cà phê sữa đá"), QStringLiteral("25000"), 4), 1);
        openCart(reply({}));
        // The same field is used through all the refreshes that follow. A refresh that rebuilt or
        // refilled it would lose the outer spaces and the cursor.
        QLineEdit* note = lineOf(101)->noteField();
        note->setFocus();
        // The outer spaces separate the two copies of the note: the field must keep them, while
        // storage holds the trimmed text.
        const QString typed = QStringLiteral("  ít hành, thêm rau  ");
        // Declared before the subscription, whose callback writes to it by reference, so the
        // counter is destroyed after the subscription. The count is compared with the characters
        // that are not spaces, since a space at the end leaves the trimmed note unchanged and need
        // not cause a reload.
        int loads = 0;
        const Subscription counting =
            m.app->container().listen(productsSelectingByOrderProvider, [&loads](const auto&) { ++loads; });
        typeText(note, typed);
        // Each keystroke was written and read back; the field kept what was typed and where the cursor is.
        QVERIFY(loads >= std::count_if(typed.cbegin(), typed.cend(), [](QChar ch) { return !ch.isSpace(); }));
        QCOMPARE(note->text(), typed);
        QCOMPARE(note->cursorPosition(), typed.size());
        QCOMPARE(storedNote(101), std::optional<QString>(typed.trimmed()));
        QCOMPARE(stored(), (QStringList{"101x2", "205x1"}));
        // A quantity change meanwhile keeps the note being typed.
        QTest::mouseClick(lineOf(205)->findChild<QWidget*>(QStringLiteral("productSelectingLinePlus")), Qt::LeftButton);
        // This refresh comes from another line. The field of dish 101 still holds the outer spaces
        // that storage lacks, so filling it from storage now would show as a difference.
        QTRY_COMPARE(stored(), (QStringList{"101x2", "205x2"}));
        QCOMPARE(lineOf(101)->noteField()->text(), typed);
        QCOMPARE(storedNote(101), std::optional<QString>(typed.trimmed()));

        // A reopened page has no field to preserve and fills it from storage, so here the trimmed
        // note is the right one.
        m.app->navigator()->pop();
        QTRY_VERIFY(!m_page);
        m_page = m.openCart();
        QCOMPARE(lineOf(101)->noteField()->text(), typed.trimmed());
    }

    void aNoteBeingTypedKeepsItsFieldWhenTheLinesChange_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a dish added") << "add";
        QTest::newRow("another dish removed") << "remove";
    }
    void aNoteBeingTypedKeepsItsFieldWhenTheLinesChange() {
        QFETCH(QString, change);
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        const ProductModel coffee = dish(205, QStringLiteral("Cà phê sữa đá"), QStringLiteral("25000"), 4);
        select(coffee, 1);
        openCart(reply({}));
        // A QPointer shows whether the very widget survives: it turns null if the refresh deletes
        // the field, even if a new one with the same text takes its place.
        const QPointer<QLineEdit> note = lineOf(101)->noteField();
        note->setFocus();
        typeText(note, QStringLiteral("ít hành"));
        if (change == QLatin1String("add"))
            select(dish(302, QStringLiteral("Trà đá"), QStringLiteral("5000"), 4), 1);
        else
            LocalStorage::deleteProductsSelecting(kOrderId, coffee);
        // The storage change above went past the page, so the provider has to be told to read
        // again.
        m.app->container().invalidate(productsSelectingByOrderProvider);
        QTRY_COMPARE(selectingLines().size(), change == QLatin1String("add") ? 3 : 1);
        // Lets queued events of the refresh run before the field is checked, so that a late effect
        // on it is seen here.
        QCoreApplication::processEvents();
        QVERIFY(note);
        QCOMPARE(lineOf(101)->noteField(), note.data());
        QCOMPARE(note->text(), QStringLiteral("ít hành"));
        // The same widget with the same text is not enough: the waiter must be able to go on
        // typing, so the focus has to stay as well.
        QVERIFY(note->hasFocus());
        QStringList order;
        for (ProductSelectingLineWidget* line : selectingLines())
            order << QString::number(line->product().id);
        QCOMPARE(order, (change == QLatin1String("add") ? QStringList{"101", "205", "302"} : QStringList{"101"}));
    }

    // The field drops some characters, and storage must hold exactly what remains visible. In
    // "<b>ít hành</b>" just the angle brackets go; the letters and the slash stay, which gives
    // "bít hành/b". In the other rows the last edit is dropped whole and the earlier text stays.
    void noteKeepsWhatTheFieldShows_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("kept");
        QTest::newRow("pasted markup") << QStringList{QStringLiteral("<b>ít hành</b>")} << QStringLiteral("bít hành/b");
        QTest::newRow("trailing emoji typed")
            << QStringList{QStringLiteral("ít cay"), QStringLiteral("\U0001F600")} << QStringLiteral("ít cay");
        QTest::newRow("trailing angle bracket typed")
            << QStringList{QStringLiteral("thêm rau"), QStringLiteral(">")} << QStringLiteral("thêm rau");
    }
    void noteKeepsWhatTheFieldShows() {
        QFETCH(QStringList, edits);
        QFETCH(QString, kept);
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 1);
        openCart(reply({}));
        QLineEdit* note = lineOf(101)->noteField();
        note->setFocus();
        // Each edit reaches the field at once, as a paste does.
        for (const QString& edit : edits) {
            // One key event carries the whole text, and sendEvent() delivers it before returning,
            // so the field gets several characters in one edit instead of one by one.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, edit);
            QCoreApplication::sendEvent(note, &press);
        }
        QCOMPARE(note->text(), kept);
        QTRY_COMPARE(storedNote(101), std::optional<QString>(kept));
    }

    // An empty "dialog" marks the row that succeeds, and an empty "text" means the dialog's words
    // are not checked. The last two columns part the outcomes: if the kitchen got the dishes,
    // selection and check marks go; if not, both stay.
    void process_data() {
        QTest::addColumn<QStringList>("unreachable");
        QTest::addColumn<FakeReply>("sendReply");
        QTest::addColumn<FakeReply>("printReply");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectionKept");
        QTest::addColumn<bool>("marksCleared");
        const FakeReply sent = FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})");
        // The print route answers in plain text: "1" for a printed ticket, "0" in the last row for
        // one that was not.
        const FakeReply printed{.body = "1", .contentType = "text/plain"};
        QTest::newRow("sent and printed")
            << QStringList{} << sent << printed << QString() << QString() << false << true;
        QTest::newRow("kitchen printer down") << QStringList{QStringLiteral("192.168.1.50")} << sent << printed
                                              << "printerConnectFailDialog" << QString() << true << false;
        QTest::newRow("send refused") << QStringList{}
                                      << FakeReply::json(R"({"status":400,"message":"Máy chủ bận"})", 400) << printed
                                      << "errorDialog"
                                      << "Máy chủ bận" << true << false;
        // The send itself went through, so the selection and the marks go although the ticket
        // failed. Keeping them would invite a second send of the same dishes.
        QTest::newRow("sent, never printed")
            << QStringList{} << sent << FakeReply{.body = "0", .contentType = "text/plain"} << "errorDialog"
            << S::current().attention_processed_print() << false << true;
    }
    void process() {
        QFETCH(QStringList, unreachable);
        QFETCH(FakeReply, sendReply);
        QFETCH(FakeReply, printReply);
        QFETCH(QString, dialog);
        QFETCH(QString, text);
        QFETCH(bool, selectionKept);
        QFETCH(bool, marksCleared);
        for (const QString& host : unreachable)
            m.fx.unreachable.insert(host);
        m.fx.backend().route("POST", kConfirmPath, sendReply);
        m.fx.backend().route("POST", kPrintPath, printReply);
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        // Sets one check mark, so that clearing the marks can be observed at all.
        LocalStorage::updateCheckFoods(kOrderId, 101);
        openCart(reply({}));
        // Lets the loads of the opening pass first. The count taken next can then be exceeded by
        // the reload that follows a successful send.
        QTRY_VERIFY(m_orderedLoads >= 2);
        const int loadsBefore = m_orderedLoads;
        processWith(QString());
        if (dialog.isEmpty()) {
            QTRY_COMPARE(m.snackBar(), S::current().processOrderSuccess());
            QVERIFY(m_orderedLoads > loadsBefore);
            QTRY_VERIFY(m_page->findChild<ProductSelectingWidget*>()->isEmptyShown());
            // An empty note is sent as an empty description; the key is not left out.
            QVERIFY(QString::fromUtf8(m.fx.backend().lastRequest(kConfirmPath)->body).contains("\"description\":\"\""));
        } else {
            // The "try printing again" questions come first when the ticket never prints.
            const auto reached = [&] {
                // Runs on each poll. It confirms a reprint question if one is on top, so that the
                // next round can come, and succeeds once the expected dialog is on top.
                QDialog* top = m.app->topDialog();
                if (top && top->objectName() == QStringLiteral("confirmActionDialog"))
                    m.app->click(QStringLiteral("confirmActionButton"));
                return top && top->objectName() == dialog;
            };
            // Several rounds of questions and prints may pass before the last dialog, hence the
            // longer time limit.
            QTRY_VERIFY_WITH_TIMEOUT(reached(), 15000);
            if (!text.isEmpty())
                QVERIFY2(m.dialogTexts().join(QLatin1Char('|')).contains(text),
                         qPrintable(m.dialogTexts().join(QLatin1Char('|'))));
            QCOMPARE(m.snackBar(), QString());
        }
        QCOMPARE(stored().isEmpty(), !selectionKept);
        QCOMPARE(checkMarks().isEmpty(), marksCleared);
        // With an error dialog still open the page may still be processing, so the flag is
        // required to be down just for the row without a dialog.
        QVERIFY(!m_page->isProcessing() || !dialog.isEmpty());
    }

    // One tap whose reply is lost: the order's sends read back show it, the cart reports it sent and nothing
    // is sent again.
    void aLostReplyIsSettledByReadingTheSendsBack() {
        // The confirm route appends to this list and the history route reads it, so the fake back
        // end remembers what it was sent.
        auto sends = std::make_shared<Json>(Json::array());
        m.fx.backend().route("POST", kConfirmPath, [sends](const RecordedRequest& request) {
            const Json body = parseJson(request.body);
            Json lines = Json::array();
            // The items travel as JSON text inside the JSON body, so they are parsed a second
            // time. menuItem_id of the request becomes item_id in the history.
            for (const Json& item : Json::parse(body.at("items").get<std::string>()))
                lines.push_back({{"item_id", item["menuItem_id"]}, {"name", "x"}, {"quantity", item["quantity"]}});
            sends->push_back(lines);
            return FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})");
        });
        serveSendHistory(sends);
        m.fx.backend().route("POST", kPrintPath, FakeReply{.body = "1", .contentType = "text/plain"});
        FaultProxy proxy(m.fx.backend().port());
        // The request reaches the back end and is recorded there, but its answer never reaches the
        // page. The fault covers every request to the confirm path, so a second send would raise
        // both counts checked at the end.
        proxy.inject(Fault::lostReply, FaultScope::everyRequest, kConfirmPath);
        // Has to be set before openCart(), so that the page talks to the proxy and not to the back
        // end directly.
        m.fx.loginContext.serverAddress = proxy.baseUrl();
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}));
        processWith(QString());
        QTRY_COMPARE(m.snackBar(), S::current().processOrderSuccess());
        QTRY_VERIFY(!m_page->isProcessing());
        QVERIFY(stored().isEmpty());
        QCOMPARE(proxy.faulted().size(), 1);
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);
    }

    // A send that the server cannot tell from another tablet's identical one leaves no dead end: the cart names it
    // and offers "Check again" and the waiter's answer; "It did not", confirmed with the waiter code, lets the next
    // press send at once.
    void aSendTheServerCannotTellIsAnsweredByTheWaiter() {
        // After the first POST the history holds two equal rounds, and nothing says which of them
        // is this cart's. The second POST finds two entries already and adds just its own.
        auto sends = std::make_shared<Json>(Json::array());
        m.fx.backend().route("POST", kConfirmPath, [sends](const RecordedRequest& request) {
            const Json body = parseJson(request.body);
            Json lines = Json::array();
            for (const Json& item : Json::parse(body.at("items").get<std::string>()))
                lines.push_back({{"item_id", item["menuItem_id"]}, {"name", "x"}, {"quantity", item["quantity"]}});
            sends->push_back(lines);
            // Another tablet sends the same lines at that moment.
            if (sends->size() == 1)
                sends->push_back(lines);
            return FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})");
        });
        serveSendHistory(sends);
        m.fx.backend().route("POST", kPrintPath, FakeReply{.body = "1", .contentType = "text/plain"});
        FaultProxy proxy(m.fx.backend().port());
        proxy.addScript({.fault = Fault::lostReply, .pathPrefix = kConfirmPath.toUtf8()});
        m.fx.loginContext.serverAddress = proxy.baseUrl();
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        // The waiter code is switched on, since the answer given below has to be confirmed with
        // it.
        openCart(reply({}), QStringLiteral("vi"), waiterCodeAsked());
        processWith(QString());
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("pendingChangeDialog"));
        m.app->saveShot(QStringLiteral("cart_pending_send"));
        // Reading the history back did not settle the question, and the page has not sent again on
        // its own.
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);

        m.app->click(QStringLiteral("pendingChangeNotArrived"));
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmCodeDialog"));
        QTest::keyClicks(m.app->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlCode"))->lineEdit(),
                         QStringLiteral("1234"));
        m.app->click(QStringLiteral("confirmCodeConfirm"));
        auto* process = m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton"));
        // The waiter's answer settles the pending send without sending: the button offers to send
        // again and the selection is still whole.
        QTRY_COMPARE(process->text(), S::current().send_again());
        QTRY_VERIFY(!m_page->isProcessing());
        QCOMPARE(stored(), QStringList{QStringLiteral("101x2")});

        // The note dialog coming up here shows that the page no longer treats the send as pending.
        // The total then rises from 1 to 2.
        processWith(QString());
        QTRY_COMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 2);
        QTRY_COMPARE(m.snackBar(), S::current().processOrderSuccess());
        QTRY_VERIFY(stored().isEmpty());
    }

    // "It reached the kitchen" on a send whose record does not read: nothing tells which dishes went, so the cart is
    // left as it is, the waiter is told to look at it, and nothing is sent.
    void reachedOnAnUnreadableSendLeavesTheCartToTheWaiter() {
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        // A lone brace is cut-off JSON, so the record exists but cannot be read. It is written
        // before the page opens, which is why the button starts as "check again".
        writePendingRecords({PendingWrite{
            settings::pendingChangeIn(pendingChangeScope(), QStringLiteral("kitchen_send"), QString::number(kOrderId)),
            QByteArrayLiteral("{")}});
        openCart(reply({}), QStringLiteral("vi"), waiterCodeAsked());
        auto* process = m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton"));
        QCOMPARE(process->text(), S::current().check_again());

        // Clicked directly and not through processWith(): for a pending send the question comes at
        // once, with no note dialog before it.
        QTest::mouseClick(process, Qt::LeftButton);
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("pendingChangeDialog"));
        m.app->click(QStringLiteral("pendingChangeArrived"));
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmCodeDialog"));
        QTest::keyClicks(m.app->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlCode"))->lineEdit(),
                         QStringLiteral("1234"));
        m.app->click(QStringLiteral("confirmCodeConfirm"));

        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("messageDialog"));
        QVERIFY2(m.dialogTexts().contains(S::current().reached_send_unread()),
                 qPrintable(m.dialogTexts().join(QLatin1Char('|'))));
        m.app->topDialog()->reject();
        QTRY_VERIFY(!m_page->isProcessing());
        QCOMPARE(stored(), QStringList{QStringLiteral("101x2")});
        // The answer removes the record even though its dishes are unknown, so the button returns
        // to a normal send while the cart keeps its line.
        QVERIFY(!KitchenSend::hasPending(kOrderId));
        QTRY_COMPARE(process->text(), S::current().processOrder());
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 0);
    }

    void sendsTheSelectionAsItIsWhenTheNoteIsGiven() {
        const FakeReply sent = FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})");
        m.fx.backend().route("POST", kConfirmPath, sent);
        m.fx.backend().route("POST", kPrintPath, FakeReply{.body = "1", .contentType = "text/plain"});
        // Left out of the menu list passed below, so the reload takes it from the selection.
        const ProductModel leaving = dish(102, QStringLiteral("Bún chả Hà Nội"), QStringLiteral("55000"));
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        select(leaving, 1);
        openCart(reply({}));
        QTRY_VERIFY(m_page->processShown());
        QTest::mouseClick(m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
        // A menu change while the note is typed: one dish leaves the menu, the other changes its price.
        LocalStorage::updateProductSelectingReloadMenu(
            {dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("70000"))});
        m.app->container().invalidate(productsSelectingByOrderProvider);
        // Confirming after the change shows that the items are read when the note is given, not
        // when the dialog opened: one item is sent, at 70000, and the total is 2 x 70000 = 140000.
        m.app->click(QStringLiteral("confirmInputAction"));
        QTRY_COMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);
        const Json body = parseJson(m.fx.backend().lastRequest(kConfirmPath)->body);
        const Json items = parseJson(QByteArray::fromStdString(body.at("items").get<std::string>()));
        QCOMPARE(int(items.size()), 1);
        QCOMPARE(items.at(0).at("menuItem_id").get<qint64>(), 101);
        QCOMPARE(QString::fromStdString(items.at(0).at("unit_price").get<std::string>()), QStringLiteral("70000"));
        QCOMPARE(body.at("total").get<double>(), 140000.0);
        // The send ends within the test, before its window and container go.
        QTRY_VERIFY(!m_page->isProcessing());
    }

    // A send whose outcome stays unknown is pending: the button checks it again, without a note and without a
    // second send, until it is found or proven absent; then it offers to send again.
    void aPendingSendIsCheckedAgainNotSentAgain() {
        // The clock moves just when the test advances it, so waits between the read-backs take no
        // real time and the age of the send is under control.
        const auto clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m.fx.backend().route("POST", kConfirmPath, FakeReply::json(R"({"message":"Máy chủ bận"})", 500));
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}), QStringLiteral("vi"), {clockAt(clock)});
        auto* button = m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton"));
        const S& s = S::current();
        QCOMPARE(button->text(), s.processOrder());
        // Each wait of the read-backs passes at once.
        const auto shownAfterReadBacks = [&](const QString& dialog) {
            // Called on each poll. It moves the clock one step if something is waiting on it, so a
            // series of read-backs runs on until the named dialog opens.
            if (clock->hasWaits())
                clock->advance(std::chrono::microseconds(SettleWindow().step).count());
            return m.app->topDialog() && m.app->topDialog()->objectName() == dialog;
        };

        // Still unknown: the question with "Check again" and the waiter's answer.
        processWith(QString());
        QTRY_VERIFY(shownAfterReadBacks(QStringLiteral("pendingChangeDialog")));
        const QString checking = m.dialogTexts().join(QLatin1Char('|'));
        // The general "still checking" line is left to the line that names this send.
        QVERIFY2(!checking.contains(s.request_still_checking()), qPrintable(checking));
        QVERIFY2(checking.contains(s.pending_kitchen_send()), qPrintable(checking));
        QVERIFY2(checking.contains(s.server_said(QStringLiteral("Máy chủ bận"))), qPrintable(checking));
        // Closing the question gives no answer, so the send stays pending and the button goes on
        // offering the check.
        m.app->topDialog()->reject();
        QTRY_VERIFY(!m_page->isProcessing());
        QCOMPARE(button->text(), s.check_again());
        QVERIFY(!stored().isEmpty());

        // Within the settle window a send missing from the history may still turn up. Once the
        // bound has passed, its absence counts as proof, and the next check ends with "not found".
        clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(shownAfterReadBacks(QStringLiteral("errorDialog")));
        const QString absent = m.dialogTexts().join(QLatin1Char('|'));
        QVERIFY2(absent.contains(s.request_not_found()), qPrintable(absent));
        QVERIFY2(!absent.contains(s.request_not_received()), qPrintable(absent));
        m.app->topDialog()->reject();
        QTRY_VERIFY(!m_page->isProcessing());
        QCOMPARE(button->text(), s.send_again());
        // One POST through the failure, the checks and the verdict: checking reads and does not
        // send.
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);
        QVERIFY(!stored().isEmpty());
    }

    // While a send is pending, the notes of its dishes stay as they went to the kitchen, and their lines say so: a
    // note edited meanwhile would be lost once the send proves arrived. A dish added since keeps its note free, and
    // once the send is settled every note is free again.
    void theNotesOfAPendingSendStayAsTheyWent() {
        const auto clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m.fx.backend().route("POST", kConfirmPath, FakeReply::json(R"({"message":"Máy chủ bận"})", 500));
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2, QStringLiteral("ít hành"));
        openCart(reply({}), QStringLiteral("vi"), {clockAt(clock)});
        const auto shownAfterReadBacks = [&](const QString& dialog) {
            if (clock->hasWaits())
                clock->advance(std::chrono::microseconds(SettleWindow().step).count());
            return m.app->topDialog() && m.app->topDialog()->objectName() == dialog;
        };
        // The lock has to show in three places: the line's own state, a read-only field and the
        // label that says why. isVisibleTo() asks about the label relative to its line, so the
        // answer does not depend on whether the windows around it are shown.
        const auto lockShown = [this](qint64 id) {
            ProductSelectingLineWidget* line = lineOf(id);
            return line->isNoteLocked() && line->noteField()->isReadOnly() &&
                   line->findChild<QLabel*>(QStringLiteral("productSelectingLineNoteLocked"))->isVisibleTo(line);
        };
        QTRY_VERIFY(lineOf(101));
        QVERIFY(!lockShown(101));

        processWith(QString());
        QTRY_VERIFY(shownAfterReadBacks(QStringLiteral("pendingChangeDialog")));
        m.app->topDialog()->reject();
        QTRY_VERIFY(!m_page->isProcessing());
        QVERIFY(lockShown(101));
        // Keys sent to the locked field must not reach storage, where the note stays as it was
        // when the dish was sent.
        QTest::keyClicks(lineOf(101)->noteField(), QStringLiteral("extra chili"));
        QCOMPARE(storedNote(101), std::optional(QStringLiteral("ít hành")));
        // This dish is stored after the send began and is no part of it, so its note must stay
        // open for editing.
        select(dish(102, QStringLiteral("Bún chả Hà Nội"), QStringLiteral("55000")), 1);
        m.app->container().invalidate(productsSelectingByOrderProvider);
        QTRY_VERIFY(lineOf(102));
        QVERIFY(!lockShown(102));

        // Proven absent: the notes are the waiter's again.
        clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
        QTest::mouseClick(m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(shownAfterReadBacks(QStringLiteral("errorDialog")));
        m.app->topDialog()->reject();
        QTRY_VERIFY(!m_page->isProcessing());
        QVERIFY(!lockShown(101));
    }

    // A ticket that may have printed is printed again only by its own button: Enter answers that it printed, and a
    // question closed from outside prints nothing either.
    void aTicketThatMayHavePrintedIsNotPrintedAgainByTheKeyboard_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << QStringLiteral("Enter");
        QTest::newRow("Escape") << QStringLiteral("Escape");
        QTest::newRow("closed") << QStringLiteral("closed");
    }
    void aTicketThatMayHavePrintedIsNotPrintedAgainByTheKeyboard() {
        QFETCH(QString, how);
        m.fx.backend().route("POST", kConfirmPath,
                             FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})"));
        // No answer to the ticket: it may have printed.
        m.fx.backend().route("POST", kPrintPath, FakeReply::json(R"({"message":"Máy in bận"})", 500));
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}));
        processWith(QString());
        // The failed print answer does not tell whether paper came out, so the page asks before
        // printing a second time.
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmActionDialog"));
        QCOMPARE(m.app->inDialog<QAbstractButton>(QStringLiteral("confirmCancelButton"))->text(),
                 S::current().ticket_it_printed());
        QCOMPARE(m.fx.backend().requestsTo(kPrintPath).size(), 1);

        QDialog* question = m.app->topDialog();
        // The key goes to the dialog and not to a button, so its default handling decides. All
        // three ways must end as "it printed", with the print count still at 1.
        if (how == QLatin1String("Enter"))
            QTest::keyClick(question, Qt::Key_Return);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(question, Qt::Key_Escape);
        else
            question->close();
        QTRY_VERIFY(!m_page->isProcessing());
        QCOMPARE(m.fx.backend().requestsTo(kPrintPath).size(), 1);
        QVERIFY(!m.app->topDialog() || m.app->topDialog()->objectName() != QStringLiteral("confirmActionDialog"));
    }

    void theNoteOfAFailedSendStartsTheNextOne_data() {
        QTest::addColumn<FakeReply>("sendReply");
        QTest::addColumn<QString>("nextNote");
        // nextNote has two uses: it is the text expected in the next dialog, and when it is not
        // empty it also marks the row whose error dialog must be closed first.
        QTest::newRow("refused: the note waits")
            << FakeReply::json(R"({"status":400,"message":"Máy chủ bận"})", 400) << QStringLiteral("bàn gấp");
        QTest::newRow("sent: the next note starts empty")
            << FakeReply::json(R"({"status":200,"message":"ok","times_order":2})") << QString();
    }
    void theNoteOfAFailedSendStartsTheNextOne() {
        QFETCH(FakeReply, sendReply);
        QFETCH(QString, nextNote);
        m.fx.backend().route("POST", kConfirmPath, sendReply);
        m.fx.backend().route("POST", kPrintPath, FakeReply{.body = "1", .contentType = "text/plain"});
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}));
        processWith(QStringLiteral("bàn gấp"));
        QTRY_COMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);
        if (!nextNote.isEmpty()) {
            QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("errorDialog"));
            m.app->topDialog()->reject();
        }
        QTRY_VERIFY(!m_page->isProcessing());
        // The next send: with a dish to send again when the first one went through.
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        // Makes the page see the dish stored above. After a successful send the selection had been
        // emptied, and without a dish the button would stay hidden.
        m.app->container().invalidate(productsSelectingByOrderProvider);
        QTRY_VERIFY(m_page->processShown());
        QTest::mouseClick(m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
        // Reads the field before anything is typed, so this is the text the dialog starts with.
        QCOMPARE(m.app->topDialog()->findChild<TextFieldSimpleWidget*>()->text(), nextNote);
    }

    // A paid order takes no dish: the refusal names the payment, and no button but those its screen shows. Nothing
    // failed: it comes as a notice, without the error's title and its ticket button.
    void aPaidOrderRefusesTheSendNamingItsOwnButtons_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << QStringLiteral("vi");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void aPaidOrderRefusesTheSendNamingItsOwnButtons() {
        QFETCH(QString, language);
        // Kept before the page opens. This record is what makes the order count as paid when the
        // send is tried.
        kept_payment::keep(ReportedPaymentModel{.orderId = kOrderId,
                                                .amount = JsonNumber(qint64(130000)),
                                                .reportedAt = DateTime::local(2026, 3, 5, 11, 20)});
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}), language);
        processWith(QString());
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("messageDialog"));
        const QString told = m.app->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))->text();
        QCOMPARE(told, paid_order::refusal(kOrderId).value_or(QString()));
        QCOMPARE(m.app->inDialog<QLabel>(QStringLiteral("messageDialogTitle"))->text(), S::current().notification());
        QVERIFY(!m.app->topDialog()->findChild<QWidget*>(QStringLiteral("errorTicketButton")));
        QStringList buttons;
        // Gathers the visible buttons of the notice and of the cart behind it, since the refusal
        // may name a button of either.
        for (const QWidget* screen : {static_cast<QWidget*>(m.app->topDialog()), static_cast<QWidget*>(m_page.data())})
            for (const QAbstractButton* button : screen->findChildren<QAbstractButton*>())
                if (button->isVisible())
                    buttons << button->text();
        const S& s = S::current();
        // Checked one way: a label that the refusal mentions must be on a visible button, while a
        // label it does not mention is fine either way.
        for (const QString& label : {s.complete_payment(), s.paymentNow(), s.close(), s.continue_text()})
            QVERIFY2(!told.contains(label) || buttons.contains(label),
                     qPrintable(QStringLiteral("\"%1\" in: %2\nbuttons: %3").arg(label, told, buttons.join('|'))));
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 0);
        m.app->topDialog()->reject();
    }

    void emptySelectionSaysNoProducts() {
        openCart(reply({}));
        QVERIFY(!m_page->processShown());
        // With nothing selected the button is hidden, so the page's coroutine is started directly
        // to reach its own check for an empty selection.
        startDetached(m_page->processOrder());
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("messageDialog"));
        QVERIFY(m.dialogTexts().contains(S::current().noProducts()));
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 0);
    }

    void cancelledNoteSendsNothing() {
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}));
        QTRY_VERIFY(m_page->processShown());
        QTest::mouseClick(m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
        m.app->click(QStringLiteral("confirmInputCancel"));
        QTRY_VERIFY(!m_page->isProcessing());
        // Cancelling closes the note dialog alone: the dialog on top is again the sheet that holds
        // the cart page.
        QVERIFY(m.app->topDialog() && m.app->topDialog()->findChild<CartPage*>());
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 0);
        QCOMPARE(stored(), QStringList{"101x2"});
    }

    void aSecondPressWhileSendingIsRefused() {
        // The held reply stops the send halfway until releaseHeldReplies(), so the second press
        // surely falls into the running send without depending on timing.
        m.fx.backend().route("POST", kConfirmPath,
                             FakeReply{.body = R"({"status":200,"message":"ok","times_order":2})", .held = true});
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}));
        processWith(QStringLiteral("bàn gấp"));
        QTRY_COMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);
        QVERIFY(m_page->isProcessing());
        QTest::mouseClick(m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")),
                          Qt::LeftButton);
        // A press that was accepted would start by asking for a note, so the missing note dialog
        // shows the refusal.
        QVERIFY(!m.app->topDialog() || m.app->topDialog()->objectName() != QStringLiteral("confirmInputDialog"));
        m.fx.backend().releaseHeldReplies();
        QTRY_COMPARE(m.snackBar(), S::current().processOrderSuccess());
        QCOMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);
        QVERIFY(!m_page->isProcessing());
    }

    void theSheetStaysWhileASendRuns() {
        m.fx.backend().route("POST", kConfirmPath,
                             FakeReply{.body = R"({"status":200,"message":"ok","times_order":2})", .delayMs = 400});
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2);
        openCart(reply({}));
        // Taken before the note dialog opens, while the cart sheet is the dialog on top.
        QDialog* sheet = m.app->topDialog();
        processWith(QStringLiteral("bàn gấp"));
        QTRY_COMPARE(m.fx.backend().requestsTo(kConfirmPath).size(), 1);
        QVERIFY(m_page->isProcessing());
        // The delayed reply leaves time to try both ways of closing the sheet while the send runs.
        QTest::keyClick(sheet, Qt::Key_Escape);
        m.app->tapOutside();
        QCoreApplication::processEvents();
        QVERIFY(m_page);
        QCOMPARE(m.app->topDialog(), sheet);
        QTRY_COMPARE(m.snackBar(), S::current().processOrderSuccess());
        QTRY_VERIFY(!m_page->isProcessing());
        // The same key closes the sheet once the send is over, which shows that it was the running
        // send that held it open before.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!m_page);
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
    }
    void screenshots() {
        QFETCH(QString, language);
        select(dish(101, QStringLiteral("Phở bò tái"), QStringLiteral("65000")), 2, QStringLiteral("ít hành"));
        select(dish(102, QStringLiteral("Bún chả Hà Nội"), QStringLiteral("55000")), 1);
        select(dish(205, QStringLiteral("Cà phê sữa đá"), QStringLiteral("25000"), 4), 3);
        // Without ordered data the page shows the sample restaurant's own, so the second shot has
        // real lines and totals.
        openCart(std::nullopt, language);
        m.app->saveShot(QStringLiteral("cart_selecting_") + language);
        tapHeader(1);
        // The lines and the total load separately. Both are waited for, so the shot does not catch
        // a loading state.
        QTRY_COMPARE(m_page->findChild<ProductSelectedWidget*>()->shown(), ProductSelectedWidget::Shown::lines);
        QTRY_VERIFY(m_page->findChild<TotalAmountPaymentPreviewWidget*>()->shown() !=
                    TotalAmountPaymentPreviewWidget::Shown::loading);
        m.app->saveShot(QStringLiteral("cart_ordered_") + language);
        tapHeader(0);
        QTRY_VERIFY(m_page->processShown());
        QTest::mouseClick(m_page->findChild<QAbstractButton*>(QStringLiteral("cartProcessOrderButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(m.app->topDialog() && m.app->topDialog()->objectName() == QStringLiteral("confirmInputDialog"));
        m.app->saveShot(QStringLiteral("cart_send_confirmation_") + language);
        standsClearOfTheInvoicePanel(m.app->topDialog(), m.app->window(), m_page);
        // Cancelled, so taking the shots sends nothing to the kitchen.
        m.app->click(QStringLiteral("confirmInputCancel"));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
ZANTHOR_GUI_TEST(CartPageTest)
#include "tst_cart_page.moc"
