/*
 * Builds the order history, dish history, bill preview, payment line and promotion widgets and
 * compares the labels, states and callbacks they produce. Widgets that load data get a
 * ProviderContainer whose overrides read fields of the test object, so a test steers a load
 * through m_checkout, m_failure, m_hold and m_useKds. A held load waits for m_gate, which lets a
 * test look at the widget before the answer and again after it. init() resets those fields and
 * makes a new container before each test and data row; cleanup() drops it.
 */
#include "support/gate.h"
#include "support/test_registry.h"

using zanthor::test::Gate;

#include "app/app_theme.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/network/app_exception.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/switch_button.h"
#include "ui/shared/widgets/bill_preview_widgets.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/order_history_widgets.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Holds a load until the test lets it answer.
namespace {

// The cancel flag and the sign of the quantity are independent, so a caller describing a
// cancellation passes both, as in line(7, 2, -2, true).
ProductHistory line(qint64 itemId, qint64 turn, qint64 quantity, bool cancel, qint64 status = 1,
                    const QString& notes = QString()) {
    ProductHistory product;
    product.itemId = itemId;
    product.timesOrder = turn;
    product.name = QStringLiteral("Lẩu thái %1").arg(itemId);
    product.quantity = quantity;
    product.cancel = cancel;
    product.status = status;
    product.notes = notes;
    return product;
}

// Turns lie ten minutes apart, so each has its own time: turn 1 is at 1718000600000 ms, turn 3 at
// 1718001800000 ms. The number is not copied into the lines; callers pass the same value to
// line().
OrderHistory turn(qint64 number, QList<ProductHistory> lines, const QString& notes = QString()) {
    OrderHistory history;
    history.timesOrder = number;
    history.notes = notes;
    history.createdAt = DateTime::fromMillisecondsSinceEpoch(1'718'000'000'000 + number * 600'000);
    history.products = std::move(lines);
    return history;
}

// Searches the whole subtree and gives an empty list when no label has the name. Tests compare the
// list as it comes, so the order of the labels counts as well as their words.
QStringList texts(QWidget* root, const QString& name) {
    QStringList result;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        result << label->text();
    return result;
}

} // namespace

// Qt Test calls initTestCase() once, a test's _data() slot once before its rows, and init() and
// cleanup() around every row, so rows never share a container.
class TestOrderHistoryWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void turnsNewestFirst();
    void cancellationMarksTheTurn();
    void kitchenStatus_data();
    void kitchenStatus();
    void noTurns();
    void historySwitch();

    void historyOfOneDish();
    void productHistoryStates();

    void paymentLines_data();
    void paymentLines();
    void billPreviewLabels();
    void totalAmountPreviewStates();
    void promotionItems();
    void retryButtonOutlivesItsClick_data();
    void retryButtonOutlivesItsClick();

    void screenshots();

private:
    // The overrides capture this and look at the fields when they run, not when the container is
    // built. That is why init() can make the container first and a test can set its data
    // afterwards, before the widget reads the provider.
    std::unique_ptr<ProviderContainer> makeContainer();

    bool m_useKds = false;
    // Serves both the checkout and the bill override. A test that keeps m_hold set opens it once
    // for each load.
    Gate m_gate;
    // Looked at once, when a load starts. Clearing it does not release a load that already waits;
    // that takes the gate.
    bool m_hold = false;
    // Looked at after the wait, so it can be set while a load is held and still make that load
    // fail. Empty means the load succeeds.
    std::optional<QString> m_failure;
    ProductCheckoutResponse m_checkout;
    // Counted as a load starts, so held and failed loads are included.
    int m_checkoutLoads = 0;
    // Declared last and therefore destroyed first, while the fields its overrides refer to still
    // exist.
    std::unique_ptr<ProviderContainer> m_container;
};

// Stand-ins for the providers the table-orders screens supply.
const FutureProvider<ProductCheckoutResponse> testCheckoutProvider{QStringLiteral("testCheckoutProvider"),
                                                                   [](Ref&) -> QCoro::Task<ProductCheckoutResponse> {
                                                                       // Never runs in m_container, because makeContainer()
                                                                       // overrides the provider. The object is needed as
                                                                       // the key that the override, the widgets and
                                                                       // invalidate() all name; the same holds for
                                                                       // testBillProvider.
                                                                       co_return {};
                                                                   }};
const FutureProvider<DataBillResponseData> testBillProvider{QStringLiteral("testBillProvider"),
                                                            [](Ref&) -> QCoro::Task<DataBillResponseData> {
                                                                co_return {};
                                                            }};

// Runs before any _data() slot, so tables such as kitchenStatus_data() can already take Vietnamese
// texts from S::current().
void TestOrderHistoryWidgets::initTestCase() {
    AppTheme::apply(*qApp);
    S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
}

std::unique_ptr<ProviderContainer> TestOrderHistoryWidgets::makeContainer() {
    return std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{override(checkUseKDSProvider, [this](Ref&) { return m_useKds; }),
                                      override(testCheckoutProvider,
                                               [this](Ref&) -> QCoro::Task<ProductCheckoutResponse> {
                                                   ++m_checkoutLoads;
                                                   if (m_hold) {
                                                       auto opening = qCoro(&m_gate, &Gate::opened);
                                                       co_await std::move(opening);
                                                   }
                                                   if (m_failure)
                                                       throw AppException(*m_failure);
                                                   // Copied after the wait, so the load answers with
                                                   // what m_checkout holds when the gate opens.
                                                   const ProductCheckoutResponse reply = m_checkout;
                                                   co_return reply;
                                               }),
                                      override(testBillProvider, [this](Ref&) -> QCoro::Task<DataBillResponseData> {
                                          if (m_hold) {
                                              auto opening = qCoro(&m_gate, &Gate::opened);
                                              co_await std::move(opening);
                                          }
                                          if (m_failure)
                                              throw AppException(*m_failure);
                                          DataBillResponseData data;
                                          // The amounts agree with each other: 350000 less the
                                          // voucher of 35000 is 315000, the tax of 25200 is 8% of
                                          // that, and the sum is 340200. Tests look for the last
                                          // figure as "340.200 ₫", so change them together.
                                          data.price.totalPrice = JsonNumber(qint64(350000));
                                          data.price.totalPriceVoucher = JsonNumber(qint64(35000));
                                          data.price.totalPriceTax = JsonNumber(qint64(25200));
                                          data.price.totalPriceFinal = JsonNumber(qint64(340200));
                                          co_return data;
                                      })});
}

void TestOrderHistoryWidgets::init() {
    m_useKds = false;
    m_hold = false;
    m_failure.reset();
    m_checkoutLoads = 0;
    m_checkout = {};
    m_container = makeContainer();
}

void TestOrderHistoryWidgets::cleanup() {
    // The widgets under test are locals or children of locals, so they are gone by now and none
    // outlives the container it was given.
    m_container.reset();
}

void TestOrderHistoryWidgets::turnsNewestFirst() {
    // The input order 1, 3, 2 is neither ascending nor descending, so keeping it or merely
    // reversing it to 2, 3, 1 would both fail the check for 3, 2, 1.
    ViewOrderHistoryWidget view(
        {turn(1, {line(1, 1, 2, false)}), turn(3, {line(2, 3, 1, false)}), turn(2, {line(3, 2, 1, false)})},
        *m_container);
    QList<qint64> order;
    for (const OrderHistory& shown : view.turns())
        order << shown.timesOrder;
    QCOMPARE(order, (QList<qint64>{3, 2, 1}));
    const QStringList titles = texts(&view, QStringLiteral("turnTitle"));
    QCOMPARE(titles.first(), S::current().turn() + QStringLiteral(" 3 "));
}

void TestOrderHistoryWidgets::cancellationMarksTheTurn() {
    // One cancelled line beside an ordinary one is enough to mark the whole turn: in its title, in
    // the card's property and in the colour of its head.
    ViewOrderHistoryWidget view(
        {turn(4, {line(1, 4, 2, false), line(2, 4, -1, true)}, QStringLiteral("Khách đổi món"))}, *m_container);
    QCOMPARE(texts(&view, QStringLiteral("turnTitle")),
             QStringList{S::current().turn() + QStringLiteral(" 4  - ") + S::current().cancelDish()});
    auto* card = view.findChild<QFrame*>(QStringLiteral("historyCard"));
    // property() gives an invalid QVariant for a name that was never set, and toBool() makes that
    // false, so a missing mark fails here too.
    QVERIFY(card->property("hasCancel").toBool());
    QVERIFY(card->findChild<QFrame*>(QStringLiteral("turnHead"))->styleSheet().contains(QStringLiteral("#ffebee")));
    // Quantities keep their sign in this view, so the cancelled line reads -1. The dish history in
    // productHistoryStates() shows the bare amount instead.
    QCOMPARE(texts(&view, QStringLiteral("historyQuantity")),
             (QStringList{S::current().quantityCut() + QStringLiteral(": 2"),
                          S::current().quantityCut() + QStringLiteral(": -1")}));
}

void TestOrderHistoryWidgets::kitchenStatus_data() {
    QTest::addColumn<bool>("useKds");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("no kitchen display") << false << QStringList();
    // One label for each line built in kitchenStatus(), in order: status 1, status 6, status 7,
    // which falls to the wording for an undetermined state, and the cancelled line. That last one
    // has status 2 but shows the cancel label, so cancellation wins over the status.
    QTest::newRow("kitchen display") << true
                                     << QStringList{QStringLiteral("Mới gọi"), QStringLiteral("Đã mang lên"),
                                                    QStringLiteral("Không xác định"), S::current().cancel()};
}

void TestOrderHistoryWidgets::kitchenStatus() {
    QFETCH(bool, useKds);
    QFETCH(QStringList, labels);
    m_useKds = useKds;
    ViewOrderHistoryWidget view(
        {turn(1, {line(1, 1, 1, false, 1), line(2, 1, 1, false, 6), line(3, 1, 1, false, 7), line(4, 1, -1, true, 2)})},
        *m_container);
    QCOMPARE(texts(&view, QStringLiteral("kitchenStatus")), labels);
}

void TestOrderHistoryWidgets::noTurns() {
    ViewOrderHistoryWidget view({}, *m_container);
    auto* empty = view.findChild<EmptyWidget*>();
    QVERIFY(empty);
    QCOMPARE(empty->text(), S::current().no_data());
}

void TestOrderHistoryWidgets::historySwitch() {
    // Both switches write to one list, so the last comparison also shows that building the second
    // switch, already checked, reported nothing: the list holds true from the first click and
    // false from the second, with no extra entry.
    QList<bool> changes;
    ButtonSwitchViewProductSelectedWidget normal(ViewProductSelected::normal, [&](bool on) { changes << on; });
    QCOMPARE(normal.findChild<QLabel*>(QStringLiteral("switchViewLabel"))->text(),
             S::current().view_order_and_cancel_history());
    QVERIFY(!normal.switchButton()->isChecked());
    // Showing the widget lays it out. mouseClick() aims at the centre of the button, so its
    // geometry has to be settled first.
    normal.show();
    QTest::mouseClick(normal.switchButton(), Qt::LeftButton);
    QCOMPARE(changes, QList<bool>{true});
    ButtonSwitchViewProductSelectedWidget history(ViewProductSelected::orderHistory, [&](bool on) { changes << on; });
    QVERIFY(history.switchButton()->isChecked());
    history.show();
    QTest::mouseClick(history.switchButton(), Qt::LeftButton);
    QCOMPARE(changes, (QList<bool>{true, false}));
}

void TestOrderHistoryWidgets::historyOfOneDish() {
    // Dish 7 is in each turn, given in the order 1, 3, 2, while dish 8 shares turn 3 and must be
    // filtered out. Three lines come back, newest turn first.
    const QList<OrderHistory> turns{turn(1, {line(7, 1, 2, false, 1, QStringLiteral("ít cay"))}),
                                    turn(3, {line(7, 3, -2, true, 1, QStringLiteral("bỏ qua")), line(8, 3, 1, false)},
                                         QStringLiteral("Khách báo huỷ")),
                                    turn(2, {line(7, 2, 3, false)})};
    const QList<ProductHistory> lines = productHistoryOfItem(turns, 7);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].timesOrder, 3);
    // The cancelled line has the note "bỏ qua" and its turn has "Khách báo huỷ": the turn's note
    // replaces the line's own. Turn 1 has no note, so there the line's "ít cay" stays.
    QCOMPARE(lines[0].notes, QStringLiteral("Khách báo huỷ"));
    // turns[1] is turn 3, so the line has taken over the time of its own turn; that of turn 2
    // would be ten minutes earlier.
    QCOMPARE(lines[0].timeByOrderHistory, std::optional<DateTime>(turns[1].createdAt));
    QCOMPARE(lines[1].timesOrder, 2);
    QCOMPARE(lines[2].notes, QStringLiteral("ít cay"));
}

// Follows one widget through waiting, lines, a reload that fails and a retry that finds nothing.
// Each state is reached from the one before, so the steps cannot be reordered.
void TestOrderHistoryWidgets::productHistoryStates() {
    ProductCheckoutResponseData order;
    order.orderHistory = {turn(1, {line(7, 1, 3, false)}), turn(2, {line(7, 2, -2, true)})};
    m_checkout.data = {order};
    m_hold = true;
    ProductHistoryWidget view(7, testCheckoutProvider, *m_container);
    QCOMPARE(view.shown(), ProductHistoryWidget::Shown::nothing);
    QVERIFY(view.findChildren<QLabel*>().isEmpty());
    m_gate.open();
    QTRY_COMPARE(view.shown(), ProductHistoryWidget::Shown::lines);
    // Newest turn first, with words in place of the sign: -2 becomes "2" after the cancel wording,
    // 3 becomes "3" after the call-more wording.
    QCOMPARE(texts(&view, QStringLiteral("productHistoryTitle")),
             (QStringList{S::current().cancelRequest() + QStringLiteral(" 2"),
                          S::current().callMore() + QStringLiteral(" 3")}));

    // m_hold is still set, so the reload waits as well. The lines already shown stay meanwhile,
    // whereas the bill preview goes back to its loading state.
    m_container->invalidate(testCheckoutProvider);
    QCOMPARE(view.shown(), ProductHistoryWidget::Shown::lines);
    QCOMPARE(texts(&view, QStringLiteral("productHistoryTitle")).size(), 2);
    // Set while the reload waits. The override reads m_failure only after the gate opens, so it is
    // this load that fails.
    m_failure = QStringLiteral("Mất kết nối máy chủ");
    m_gate.open();
    QTRY_COMPARE(view.shown(), ProductHistoryWidget::Shown::error);
    auto* error = view.findChild<ErrorLineWidget*>();
    QVERIFY(error);

    // These changes come before the click, so the load it starts meets them. With m_hold cleared
    // no gate is needed, and a checkout without orders leads to the empty state, not to an error.
    m_failure.reset();
    m_hold = false;
    m_checkout.data = {};
    // Taken after the failed load, so the check for loads + 1 shows that one click starts exactly
    // one load.
    const int loads = m_checkoutLoads;
    QTest::mouseClick(error->findChild<QAbstractButton*>(QStringLiteral("errorLineRetry")), Qt::LeftButton);
    QTRY_COMPARE(view.shown(), ProductHistoryWidget::Shown::empty);
    QCOMPARE(m_checkoutLoads, loads + 1);
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("productHistoryEmpty"))->text(), S::current().no_data());
}

// The expected texts have a dot between thousands and a no-break space before the currency sign;
// an ordinary space would not compare equal.
void TestOrderHistoryWidgets::paymentLines_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QString>("expected");
    // Zero gets no minus, even on a line that is a deduction.
    QTest::newRow("discount 0") << 0.0 << true << QStringLiteral("0\u00A0₫");
    QTest::newRow("discount") << 15000.0 << true << QStringLiteral("-15.000\u00A0₫");
    // The amount brings its own sign, so the flag must not add a second one: -5000 gives "-5.000
    // ₫", not "--5.000 ₫".
    QTest::newRow("negative never signed") << -5000.0 << true << QStringLiteral("-5.000\u00A0₫");
    QTest::newRow("plain") << 340200.0 << false << QStringLiteral("340.200\u00A0₫");
}

void TestOrderHistoryWidgets::paymentLines() {
    QFETCH(double, amount);
    QFETCH(bool, minus);
    QFETCH(QString, expected);
    LinePaymentResultWidget line(QStringLiteral("Giảm giá"), amount, std::nullopt, minus);
    QCOMPARE(line.amount(), expected);
}

void TestOrderHistoryWidgets::billPreviewLabels() {
    PriceDataBill price;
    price.totalPriceVoucher = JsonNumber(qint64(15000));
    // Only the first label depends on the flag; discount, tax and total keep their words and
    // places in both rounds.
    for (const bool selected : {true, false}) {
        PriceDataBillPreviewWidget preview(price, selected);
        QCOMPARE(
            texts(&preview, QStringLiteral("linePaymentLabel")),
            (QStringList{selected ? S::current().total_amount_dish_selected() : S::current().total_amount(),
                         S::current().discount_money(), S::current().tax_money(), S::current().totalAmountPayment()}));
        // Index 1 is the discount line. The voucher is stored as plus 15000 and the preview shows
        // it as a deduction.
        QCOMPARE(texts(&preview, QStringLiteral("linePaymentAmount"))[1], QStringLiteral("-15.000\u00A0₫"));
    }
}

void TestOrderHistoryWidgets::totalAmountPreviewStates() {
    // The hold stays on for the whole test, so the first load, the retry and the reload after
    // invalidate() each need their own open().
    m_hold = true;
    TotalAmountPaymentPreviewWidget preview(true, testBillProvider, *m_container);
    QCOMPARE(preview.shown(), TotalAmountPaymentPreviewWidget::Shown::loading);
    QVERIFY(preview.findChild<AppLoadingSimpleWidget*>());
    m_failure = QStringLiteral("Hết thời gian chờ");
    m_gate.open();
    QTRY_COMPARE(preview.shown(), TotalAmountPaymentPreviewWidget::Shown::error);
    // The expected reason comes from an AppException made from the same failure, so the test does
    // not repeat how that class words it.
    QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("appErrorSimpleMessage"))->text(),
             S::current().error_loading_invoice_data() + QStringLiteral("\n") + S::current().ex_problem() +
                 QStringLiteral(": ") + AppException(m_failure).messageError);

    m_failure.reset();
    QTest::mouseClick(preview.findChild<QAbstractButton*>(QStringLiteral("appErrorSimpleRetry")), Qt::LeftButton);
    QTRY_COMPARE(preview.shown(), TotalAmountPaymentPreviewWidget::Shown::loading);
    m_gate.open();
    QTRY_COMPARE(preview.shown(), TotalAmountPaymentPreviewWidget::Shown::data);
    QCOMPARE(texts(&preview, QStringLiteral("linePaymentLabel")).first(), S::current().total_amount_dish_selected());
    QCOMPARE(texts(&preview, QStringLiteral("linePaymentAmount")).last(), QStringLiteral("340.200\u00A0₫"));

    // Loaded amounts do not stay up during a reload: the preview is loading again as soon as
    // invalidate() returns, which the comparison checks without waiting.
    m_container->invalidate(testBillProvider);
    QCOMPARE(preview.shown(), TotalAmountPaymentPreviewWidget::Shown::loading);
    m_gate.open();
    QTRY_COMPARE(preview.shown(), TotalAmountPaymentPreviewWidget::Shown::data);
}

// The retry handler rebuilds the view that holds the button; the click still reaches every listener and the
// old view goes afterwards.
void TestOrderHistoryWidgets::retryButtonOutlivesItsClick_data() {
    QTest::addColumn<bool>("bill");
    QTest::newRow("dish history") << false;
    QTest::newRow("bill preview") << true;
}

void TestOrderHistoryWidgets::retryButtonOutlivesItsClick() {
    QFETCH(bool, bill);
    // m_hold is off, so the failure arrives without the gate and brings up the retry button.
    m_failure = QStringLiteral("Mất kết nối máy chủ");
    std::unique_ptr<QWidget> view;
    if (bill)
        view = std::make_unique<TotalAmountPaymentPreviewWidget>(true, testBillProvider, *m_container);
    else
        view = std::make_unique<ProductHistoryWidget>(7, testCheckoutProvider, *m_container);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QString name = bill ? QStringLiteral("appErrorSimpleRetry") : QStringLiteral("errorLineRetry");
    QTRY_VERIFY(view->findChild<QAbstractButton*>(name));
    // A QPointer turns null when the button is destroyed, so the test can watch for that without
    // touching a dead object.
    const QPointer<QAbstractButton> retry = view->findChild<QAbstractButton*>(name);
    // Connected after the view's own handler and therefore called after it, as Qt runs slots in
    // the order of connection. If that handler deleted the button at once, the spy would count 0.
    QSignalSpy clicked(retry.data(), &QAbstractButton::clicked);

    m_failure.reset();
    QTest::mouseClick(retry, Qt::LeftButton);

    QCOMPARE(clicked.count(), 1);
    // Waiting runs the event loop, which is where a deferred deletion takes place.
    QTRY_VERIFY(retry.isNull());
    QVERIFY(!view->findChild<QAbstractButton*>(name));
}

void TestOrderHistoryWidgets::promotionItems() {
    PromotionItem free;
    free.name = QStringLiteral("Trà đá");
    free.unitPrice = QStringLiteral("10000");
    free.quantity = 2;
    PromotionItem named = free;
    named.name = QStringLiteral("Bia Hà Nội");
    named.namePromotion = QStringLiteral("Mua 5 tặng 1");
    // Without a promotion name the title still ends in the space that would come before the
    // bracket.
    QCOMPARE(PromotionItemWidget::titleOf(free), QStringLiteral("Trà đá "));
    QCOMPARE(PromotionItemWidget::titleOf(named), QStringLiteral("Bia Hà Nội (Mua 5 tặng 1)"));

    PromotionItemWidget none({});
    // With no items the widget asks for no height and allows none.
    QCOMPARE(none.sizeHint().height(), 0);
    QCOMPARE(none.maximumHeight(), 0);
    PromotionItemWidget items({free, named});
    // The price is that of one piece: 10000 at quantity 2 stays "10.000 ₫" and is not multiplied
    // to 20.000.
    QCOMPARE(texts(&items, QStringLiteral("promotionPrice")),
             (QStringList{QStringLiteral("10.000\u00A0₫"), QStringLiteral("10.000\u00A0₫")}));
    QCOMPARE(texts(&items, QStringLiteral("promotionQuantity")).first(),
             S::current().quantityCut() + QStringLiteral(": 2"));
}

// Saves a picture of the widgets side by side. It is compared with nothing; the checks only make
// sure that the page is exposed and its data loaded.
void TestOrderHistoryWidgets::screenshots() {
    m_useKds = true;
    ProductCheckoutResponseData order;
    order.orderHistory = {turn(1, {line(7, 1, 3, false, 6, QStringLiteral("ít cay"))}),
                          turn(2, {line(7, 2, -1, true, 2)}, QStringLiteral("Khách đổi món"))};
    m_checkout.data = {order};

    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    // Lets a plain widget paint the background from its style sheet. The #page selector keeps that
    // colour off the child widgets.
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet(QStringLiteral("#page { background: #FAFAFA; }"));
    auto* row = new QHBoxLayout(&page);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->addWidget(new ButtonSwitchViewProductSelectedWidget(ViewProductSelected::orderHistory, {}, &page));
    left->addWidget(new ViewOrderHistoryWidget(
                        {turn(1, {line(1, 1, 2, false, 6), line(2, 1, 1, false, 4, QStringLiteral("không hành"))}),
                         turn(2, {line(3, 2, 1, false, 2), line(1, 2, -1, true, 1)}, QStringLiteral("Khách đổi ý")),
                         turn(3, {line(4, 3, 4, false, 1)})},
                        *m_container, &page),
                    1);
    // Stretch 3 against 2: of the 1152 pixels left after margins and spacing, about 691 go to the
    // left column and 461 to the right, as far as the size limits of the widgets allow.
    row->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    PromotionItem item;
    item.name = QStringLiteral("Nước cam ép");
    item.namePromotion =
        QStringLiteral("Sinh nhật tháng 6 - tặng nước cho khách hàng thân thiết có hoá đơn trên 1 triệu");
    item.unitPrice = QStringLiteral("45000");
    item.quantity = 1;
    right->addWidget(new PromotionItemWidget({item}, &page));
    right->addWidget(new ProductHistoryWidget(7, testCheckoutProvider, *m_container, &page));
    right->addWidget(new TotalAmountPaymentPreviewWidget(true, testBillProvider, *m_container, &page));
    right->addStretch(1);
    row->addLayout(right, 2);
    page.resize(1200, 720);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Both loads must be done, or the picture would catch a widget that is still blank or loading.
    QTRY_VERIFY(page.findChild<ProductHistoryWidget*>()->shown() == ProductHistoryWidget::Shown::lines &&
                page.findChild<TotalAmountPaymentPreviewWidget*>()->shown() ==
                    TotalAmountPaymentPreviewWidget::Shown::data);
    QCoreApplication::processEvents();
    // ZANTHOR_TEST_OUTPUT has to be a string literal, because it is joined to the file name at
    // compile time.
    page.grab().save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/widgets_order_history_bill.png"));
}

// The Q_OBJECT class is declared in a .cpp, so the generated .moc has to be included after it.
ZANTHOR_GUI_TEST(TestOrderHistoryWidgets)
#include "tst_order_history_widgets.moc"
