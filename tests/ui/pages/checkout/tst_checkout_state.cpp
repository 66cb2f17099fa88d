/*
 * Checks CheckoutState as a plain value, with no page or back end behind it. The tests share
 * nothing: one reads a default state, two build pairs of states and compare them, and the last
 * searches the text that toString() gives. Both outcomes of the comparison are pinned, equal as
 * well as unequal.
 */
#include "support/test_registry.h"
#include "ui/pages/checkout/checkout_state.h"

// The record of a checkout: its starting values, equality and text form.
class CheckoutStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNewStateHoldsTheStartingValues() {
        const CheckoutState state;
        QCOMPARE(state.order.id, -1);
        QCOMPARE(state.numberOfAdults, 1);
        QCOMPARE(state.beforeNumberOfAdults, 1);
        QCOMPARE(state.priceDataBillState, PageStateInitializeCommon::loading);
        QCOMPARE(state.pageState, CheckoutPageState::normal);
        QCOMPARE(state.event, CheckoutEvent::normal);
        // A new state holds an empty JSON array, not a JSON null. The type is checked apart
        // because empty() alone would hold for null too.
        QVERIFY(state.createVouchers.json().is_array());
        QVERIFY(state.createVouchers.json().empty());
        QVERIFY(!state.customer && !state.comment && !state.paymentMethodSelected && !state.customerPortraitSelect &&
                !state.totalPaymentGateway);
        QVERIFY(state.products.isEmpty() && state.coupons.isEmpty() && state.imageBills.isEmpty());
    }

    void listsInAnotherOrderMakeAnotherState() {
        ProductCheckoutModel soup;
        soup.id = 101;
        ProductCheckoutModel coffee;
        coffee.id = 301;
        CheckoutState first;
        first.products = {soup, coffee};
        CheckoutState second = first;
        QCOMPARE(second, first);
        // States that compare equal must also hash equal, or a lookup by hash would miss one of
        // them.
        QCOMPARE(qHash(second), qHash(first));
        second.products = {coffee, soup};
        QVERIFY(second != first);
    }

    void untypedValuesCompareDeeply() {
        CheckoutState first;
        first.createVouchers = Json::parse(R"([{"code":"A","value":1}])");
        CheckoutState second;
        // The members stand in another order than in `first`. That order carries no meaning in a
        // JSON object, unlike the order of the product lists above.
        second.createVouchers = Json::parse(R"([{"value":1,"code":"A"}])");
        QCOMPARE(second, first);
        second.totalPaymentGateway = JsonNumber(qint64(45000));
        // One side holds the integer 45000, the other the floating-point 45000.0: they count as
        // the same amount.
        first.totalPaymentGateway = JsonNumber(45000.0);
        QCOMPARE(second, first);
        second.createVouchers = Json::array();
        QVERIFY(second != first);
    }

    void theTextFormNamesEveryFieldInOrder() {
        CheckoutState state;
        state.event = CheckoutEvent::applyPolicyErrorRetry;
        const QString text = state.toString();
        QVERIFY(text.startsWith(QStringLiteral("CheckoutState(order: OrderModel(")));
        QVERIFY(text.contains(QStringLiteral(", event: CheckoutEvent.applyPolicyErrorRetry, pageState: "
                                             "CheckoutPageState.normal, isCancelDish: false, ")));
        QVERIFY(text.contains(QStringLiteral("viewProductSelected: ViewProductSelected.normal")));
        QVERIFY(text.contains(QStringLiteral("priceDataBillState: PageStateInitializeCommon.loading")));
        // endsWith pins the end of the text as well: a field written after billPosted makes this
        // check fail until it is added here.
        QVERIFY(text.endsWith(QStringLiteral(", beforeNumberOfAdults: 1, unscopedPayment: null, unreleasedCoupons: [], "
                                             "paymentUnreadable: false, readBackDiffers: false, billPosted: false)")));
    }
};

ZANTHOR_TEST(CheckoutStateTest)
#include "tst_checkout_state.moc"
