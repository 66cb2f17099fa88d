/*
 * Checks which discount rules of a coupon apply to an order, how many units they reach, and what
 * changes when other coupons or cancellations are involved. Small builders make dishes, order
 * lines, rules and coupons, and one shared menu supplies prices and combo contents. The data rows
 * feed these to the functions of coupon_rules, and ruleIds and entryTexts turn the results into
 * short strings, so that a comparison shows order and quantities at once.
 */
#include "support/test_registry.h"

#include "base/records/json.h"
#include "core/rules/coupon_rules.h"

#include <QtTest>

using namespace coupon_rules;

namespace {

// The price is text, as in the model, so a row can also use one that is not a number. The
// description is left unset unless given; for a combo it holds the components as JSON.
ProductModel dish(qint64 id, const QString& price, const QString& description = QString()) {
    ProductModel product;
    product.id = id;
    product.name = QStringLiteral("Món %1").arg(id);
    product.unitPrice = price;
    if (!description.isEmpty())
        product.description = description;
    return product;
}

// The quantity given away and the quantity cancelled are separate from the ordered quantity, which
// stays whole. Cancelled units are passed as a negative number.
ProductCheckoutModel checkoutLine(qint64 id, qint64 quantity, qint64 promotion = 0, qint64 cancel = 0) {
    ProductCheckoutModel ordered;
    ordered.id = id;
    ordered.name = QStringLiteral("Món %1").arg(id);
    ordered.quantity = quantity;
    ordered.quantityPromotion = promotion;
    ordered.quantityCancel = cancel;
    return ordered;
}

// Without a dish the id stays unset, which makes it a rule on the whole bill. The amount changes
// its meaning with the kind of coupon: in the per-guest rows it is the price after the discount.
DiscountPolicy rule(std::optional<qint64> dishId, qint64 amount = 0, qint64 numberSelect = 0, qint64 maxNumber = 5) {
    DiscountPolicy discount;
    if (dishId) {
        discount.id = QString::number(*dishId);
        discount.name = QStringLiteral("Món %1").arg(*dishId);
    }
    discount.amount = amount;
    discount.numberSelect = numberSelect;
    discount.maxNumber = maxNumber;
    return discount;
}

// The type is left unset unless a test needs a kind: 3 for quantity rules, 5 for promotion choices
// and 6, through perGuest, for per-guest coupons. The flag only marks a coupon used alone, and a
// non-zero isCombo lets it reach the components of combos.
CustomerPolicyModel coupon(const QString& id, QList<DiscountPolicy> rules, std::optional<qint64> isType = std::nullopt,
                           bool only = false, qint64 isCombo = 0) {
    CustomerPolicyModel applied;
    applied.id = id;
    applied.name = id;
    applied.discount = std::move(rules);
    applied.isType = isType;
    applied.only = only;
    applied.isCombo = isCombo;
    return applied;
}

CustomerPolicyModel perGuest(QList<DiscountPolicy> rules, std::optional<qint64> perCustomer = std::nullopt,
                             qint64 isCombo = 0) {
    CustomerPolicyModel applied = coupon(QStringLiteral("G"), std::move(rules), 6, false, isCombo);
    // Without a number the condition stays unset, and the rules then fall back to one adult for
    // each discounted dish.
    if (perCustomer)
        applied.conditionApply = JsonValue(Json{{"discount_items_per_customer", *perCustomer}});
    return applied;
}

// A combo of one 201 and two 202.
const QString kCombo =
    QStringLiteral("[{\"id\":201,\"name\":\"Món 201\"},{\"id\":202,\"name\":\"Món 202\",\"quantity\":2}]");

// Dish 300 is the combo and 104 has a price that cannot be read as a number. Dish 999 is missing,
// so that rows can order something off the menu.
QList<ProductModel> menu() {
    return {dish(101, QStringLiteral("90000")),  dish(102, QStringLiteral("50000")),
            dish(103, QStringLiteral("120000")), dish(201, QStringLiteral("30000")),
            dish(202, QStringLiteral("40000")),  dish(300, QStringLiteral("150000"), kCombo),
            dish(104, QStringLiteral("giá"))};
}

QStringList ruleIds(const QList<DiscountPolicy>& rules) {
    QStringList ids;
    for (const DiscountPolicy& each : rules)
        ids << each.id.value_or(QStringLiteral("bill"));
    return ids;
}

// "id:quantity/withCombo" of each entry.
QStringList entryTexts(const QList<ProductModel>& entries) {
    QStringList texts;
    for (const ProductModel& entry : entries)
        texts << QStringLiteral("%1:%2/%3").arg(entry.id).arg(entry.quantityDiscount).arg(entry.withComboDiscount);
    return texts;
}

} // namespace

// QtTest stores column values in QVariant, so these types are declared to the meta-type system.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CustomerPolicyModel)
Q_DECLARE_METATYPE(QList<CustomerPolicyModel>)
Q_DECLARE_METATYPE(QList<ProductCheckoutModel>)

// The rules of applied coupons that concern an order, worked out from its lines and the menu.
class CouponRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matched_data() {
        QTest::addColumn<CustomerPolicyModel>("applied");
        QTest::addColumn<QList<ProductCheckoutModel>>("lines");
        QTest::addColumn<QStringList>("expected");
        // Two units of 101 and one combo 300, which brings in 201 and 202 as components.
        const QList<ProductCheckoutModel> order{checkoutLine(101, 2), checkoutLine(300, 1)};
        QTest::newRow("bill rules all match")
            << coupon(QStringLiteral("B"), {rule(std::nullopt, 10)}) << order << QStringList{QStringLiteral("bill")};
        QTest::newRow("only ordered dishes") << coupon(QStringLiteral("D"), {rule(102), rule(101), rule(103)}) << order
                                             << QStringList{QStringLiteral("101")};
        // Both 101 and 300 are ordered, but a coupon used alone keeps a single rule: the first in
        // the coupon's own order that matches, here 101 after 102 is passed over.
        QTest::newRow("used alone keeps the first match")
            << coupon(QStringLiteral("D"), {rule(102), rule(101), rule(300)}, std::nullopt, true) << order
            << QStringList{QStringLiteral("101")};
        // Dish 202 is not on a line of its own and is found only inside combo 300. The next row
        // drops the combo flag and the same rule no longer matches.
        QTest::newRow("combo components count when the coupon reaches combos")
            << coupon(QStringLiteral("D"), {rule(202)}, std::nullopt, false, 1) << order
            << QStringList{QStringLiteral("202")};
        QTest::newRow("combo components ignored otherwise")
            << coupon(QStringLiteral("D"), {rule(202)}) << order << QStringList{};
        // The dish is ordered, yet it has to be on the menu to match. Cancellations treat such a
        // dish differently, see the last row of cancellationHitsCoupons_data.
        QTest::newRow("dish off the menu matches nothing")
            << coupon(QStringLiteral("D"), {rule(999)}) << QList<ProductCheckoutModel>{checkoutLine(999, 1)}
            << QStringList{};
        // Per-guest coupons are worked out by perGuestEntries, so this path returns nothing
        // although dish 101 is ordered.
        QTest::newRow("per-guest coupon has no matched rules")
            << perGuest({rule(101, 50000)}) << order << QStringList{};
    }
    void matched() {
        QFETCH(CustomerPolicyModel, applied);
        QFETCH(QList<ProductCheckoutModel>, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(ruleIds(matchedRules(applied, lines, menu())), expected);
    }

    void quantityRule_data() {
        QTest::addColumn<qint64>("isCombo");
        QTest::addColumn<QList<ProductCheckoutModel>>("lines");
        QTest::addColumn<qint64>("dishId");
        QTest::addColumn<qint64>("expected");
        // Units already given away do not count: 5 - 2 = 3.
        QTest::newRow("remaining units of the dish")
            << qint64(0) << QList<ProductCheckoutModel>{checkoutLine(101, 5, 2)} << qint64(101) << qint64(3);
        QTest::newRow("two lines add up")
            << qint64(0) << QList<ProductCheckoutModel>{checkoutLine(101, 1), checkoutLine(101, 2)} << qint64(101)
            << qint64(3);
        // Three combos hold six units of 202, but the count is the 2 written in the combo's
        // description.
        QTest::newRow("component quantity, not times the line")
            << qint64(1) << QList<ProductCheckoutModel>{checkoutLine(300, 3)} << qint64(202) << qint64(2);
        QTest::newRow("combo without the combo flag")
            << qint64(0) << QList<ProductCheckoutModel>{checkoutLine(300, 3)} << qint64(202) << qint64(0);
        QTest::newRow("all given away") << qint64(0) << QList<ProductCheckoutModel>{checkoutLine(101, 2, 2)}
                                        << qint64(101) << qint64(0);
    }
    void quantityRule() {
        QFETCH(qint64, isCombo);
        QFETCH(QList<ProductCheckoutModel>, lines);
        QFETCH(qint64, dishId);
        QFETCH(qint64, expected);
        const CustomerPolicyModel applied = coupon(QStringLiteral("Q"), {rule(dishId, 1000)}, 3, false, isCombo);
        // A single rule is asked about at a time; the coupon goes along for its combo flag.
        QCOMPARE(quantityRuleCount(applied, applied.discount.first(), lines, menu()), expected);
    }

    void perGuestEntries_data() {
        QTest::addColumn<CustomerPolicyModel>("applied");
        QTest::addColumn<QList<CustomerPolicyModel>>("others");
        QTest::addColumn<QList<ProductCheckoutModel>>("lines");
        QTest::addColumn<qint64>("adults");
        QTest::addColumn<QStringList>("expected");
        // The number divides the adults and does not multiply them: one dish is discounted for
        // every two adults.
        const CustomerPolicyModel three = perGuest({rule(101, 10000), rule(102, 10000), rule(103, 10000)}, 2);
        const QList<ProductCheckoutModel> order{checkoutLine(101, 1), checkoutLine(102, 3), checkoutLine(103, 2)};
        // 5 adults / 2 gives 2 units with the remainder dropped. They go to the dearest dish
        // first, and 103 at 120000 has exactly two units, so nothing is left for 101 and 102.
        QTest::newRow("two per guest, five adults: the dearest two")
            << three << QList<CustomerPolicyModel>{} << order << qint64(5) << QStringList{QStringLiteral("103:2/0")};
        QTest::newRow("no adults, no dish")
            << three << QList<CustomerPolicyModel>{} << order << qint64(0) << QStringList{};
        // Four units are shared out by falling price: two of 103, one of 101, and the last goes to
        // 102, although three of it were ordered.
        QTest::newRow("one per guest by default, spread dearest first")
            << perGuest({rule(101, 10000), rule(102, 10000), rule(103, 10000)}) << QList<CustomerPolicyModel>{} << order
            << qint64(4)
            << QStringList{QStringLiteral("103:2/0"), QStringLiteral("101:1/0"), QStringLiteral("102:1/0")};
        // A dish that costs less than the discounted price gets no entry. 102 at 50000 is below
        // 60000 and drops out, while 101 at 90000 stays.
        QTest::newRow("price after discount above the dish's price")
            << perGuest({rule(102, 60000), rule(101, 60000)}) << QList<CustomerPolicyModel>{} << order << qint64(9)
            << QStringList{QStringLiteral("101:1/0")};
        // With a price of 0, even a discounted price of 1 is too high, so the dish is left out.
        QTest::newRow("unreadable price counts as 0")
            << perGuest({rule(104, 1)}) << QList<CustomerPolicyModel>{}
            << QList<ProductCheckoutModel>{checkoutLine(104, 2)} << qint64(9) << QStringList{};
        QTest::newRow("one dish on two lines is one entry")
            << perGuest({rule(101, 0)}) << QList<CustomerPolicyModel>{}
            << QList<ProductCheckoutModel>{checkoutLine(101, 1), checkoutLine(101, 2)} << qint64(9)
            << QStringList{QStringLiteral("101:3/0")};
        // Each of the two other coupons takes one unit of 101 before this one counts: 3 - 2 = 1.
        QTest::newRow("two coupons used alone each keep a unit")
            << perGuest({rule(101, 0)})
            << QList<CustomerPolicyModel>{coupon(QStringLiteral("A"), {rule(101)}, std::nullopt, true),
                                          coupon(QStringLiteral("B"), {rule(101)}, std::nullopt, true)}
            << QList<ProductCheckoutModel>{checkoutLine(101, 3)} << qint64(9) << QStringList{QStringLiteral("101:1/0")};
        // There is one unit sold alone and two inside the combo, and two adults allow two. The
        // unit sold alone goes first and one combo unit fills the rest.
        QTest::newRow("combo units after units sold alone")
            << perGuest({rule(202, 0)}, std::nullopt, 1) << QList<CustomerPolicyModel>{}
            << QList<ProductCheckoutModel>{checkoutLine(300, 1), checkoutLine(202, 1)} << qint64(2)
            << QStringList{QStringLiteral("202:2/1")};
    }
    void perGuestEntries() {
        QFETCH(CustomerPolicyModel, applied);
        QFETCH(QList<CustomerPolicyModel>, others);
        QFETCH(QList<ProductCheckoutModel>, lines);
        QFETCH(qint64, adults);
        QFETCH(QStringList, expected);
        // The namespace is written out because the test of the same name hides the function inside
        // this class; promotionChoice needs it for the same reason.
        QCOMPARE(entryTexts(coupon_rules::perGuestEntries(applied, others, lines, menu(), adults)), expected);
    }

    void optimizeKeepsTheCap_data() {
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << qint64(0) << QStringList{};
        // Entry 1 has 4 - 2 = 2 units sold alone and entry 2 has 2. A cap of 3 takes two and one
        // of these and does not touch the combo units of entry 1.
        QTest::newRow("alone units first")
            << qint64(3) << QStringList{QStringLiteral("1:2/0"), QStringLiteral("2:1/0")};
        // The four units sold alone come first across both entries. The fifth is a combo unit and
        // is added to entry 1, giving 3 with 1 from a combo, and does not open a second entry for
        // the dish.
        QTest::newRow("then combo units join their entry")
            << qint64(5) << QStringList{QStringLiteral("1:3/1"), QStringLiteral("2:2/0")};
        // A cap above the total of 6 changes nothing.
        QTest::newRow("everything") << qint64(50) << QStringList{QStringLiteral("1:4/2"), QStringLiteral("2:2/0")};
    }
    void optimizeKeepsTheCap() {
        QFETCH(qint64, cap);
        QFETCH(QStringList, expected);
        ProductModel first = dish(1, QStringLiteral("10"));
        // The quantity includes the combo part, so this is two units sold alone and two from
        // combos.
        first.quantityDiscount = 4;
        first.withComboDiscount = 2;
        ProductModel second = dish(2, QStringLiteral("5"));
        second.quantityDiscount = 2;
        QCOMPARE(entryTexts(optimizeByMax({first, second}, cap)), expected);
    }

    void promotionChoice_data() {
        QTest::addColumn<qint64>("chosenHere");
        QTest::addColumn<qint64>("chosenElsewhere");
        QTest::addColumn<qint64>("maxSelected");
        QTest::addColumn<qint64>("promotion");
        QTest::addColumn<bool>("checkEnabled");
        QTest::addColumn<bool>("spinEnabled");
        QTest::addColumn<qint64>("maximum");
        // The line has three units. The maximum is the smaller of the coupon's cap and the units
        // of the line still open to this coupon, here min(2, 3).
        QTest::newRow("free to choose, within the cap")
            << qint64(0) << qint64(0) << qint64(2) << qint64(0) << true << true << qint64(2);
        QTest::newRow("free to choose, within the line")
            << qint64(0) << qint64(0) << qint64(5) << qint64(0) << true << true << qint64(3);
        // With no unit left under the cap neither control can be used.
        QTest::newRow("coupon full: unchosen row off")
            << qint64(0) << qint64(0) << qint64(0) << qint64(0) << false << false << qint64(0);
        // The check box stays usable so that the choice can be taken back, but the count cannot be
        // changed.
        QTest::newRow("coupon full: chosen row can be unchosen")
            << qint64(2) << qint64(0) << qint64(2) << qint64(0) << true << false << qint64(2);
        // All three units belong to the other coupon, so nothing can be chosen although this
        // coupon has room left.
        QTest::newRow("taken by another coupon")
            << qint64(0) << qint64(3) << qint64(2) << qint64(0) << false << true << qint64(0);
        // Only the other coupon's unit is taken off, 3 - 1 = 2. The unit already chosen here still
        // counts as open to this coupon, otherwise the maximum would be 1.
        QTest::newRow("partly taken by another coupon")
            << qint64(1) << qint64(1) << qint64(5) << qint64(0) << true << true << qint64(2);
        // Two of the three units are already free, which leaves one.
        QTest::newRow("units already free are not offered again")
            << qint64(0) << qint64(0) << qint64(5) << qint64(2) << true << true << qint64(1);
    }
    void promotionChoice() {
        QFETCH(qint64, chosenHere);
        QFETCH(qint64, chosenElsewhere);
        QFETCH(qint64, maxSelected);
        QFETCH(qint64, promotion);
        QFETCH(bool, checkEnabled);
        QFETCH(bool, spinEnabled);
        QFETCH(qint64, maximum);
        // The rule's own cap of 9 lies above every maximum expected here, so the rows depend on
        // the coupon's cap and on the line.
        CustomerPolicyModel here = coupon(QStringLiteral("P1"), {rule(101, 0, chosenHere, 9)}, 5);
        here.maxNumberSelected = maxSelected;
        CustomerPolicyModel other = coupon(QStringLiteral("P2"), {rule(101, 0, chosenElsewhere)}, 5);
        const std::optional<PromotionChoice> choice = coupon_rules::promotionChoice(
            here, here.discount.first(), {here, other}, {checkoutLine(101, 3, promotion)});
        QVERIFY(choice);
        QCOMPARE(choice->chosen, chosenHere > 0);
        QCOMPARE(choice->checkEnabled, checkEnabled);
        QCOMPARE(choice->spinEnabled, spinEnabled);
        QCOMPARE(choice->maximum, maximum);
        // A rule for a dish that was not ordered gives no choice at all.
        QVERIFY(!coupon_rules::promotionChoice(here, rule(102), {here}, {checkoutLine(101, 3)}));
    }

    void cancellationHitsCoupons_data() {
        QTest::addColumn<QList<ProductCheckoutModel>>("cancelled");
        QTest::addColumn<QStringList>("expected");
        // A dish is cancelled whole when the negative quantity matches the ordered one: 2 and -2.
        // Coupon N has a rule for the same dish but is not used alone, so it is not hit.
        QTest::newRow("dish cancelled whole")
            << QList<ProductCheckoutModel>{checkoutLine(101, 2, 0, -2)} << QStringList{QStringLiteral("A")};
        QTest::newRow("part of the dish") << QList<ProductCheckoutModel>{checkoutLine(101, 2, 0, -1)} << QStringList{};
        // The order of the lines matters: the partly cancelled 102 stops the scan before the whole
        // cancellation of 101 is reached.
        QTest::newRow("a part first ends the scan")
            << QList<ProductCheckoutModel>{checkoutLine(102, 2, 0, -1), checkoutLine(101, 2, 0, -2)} << QStringList{};
        // Coupon C is hit through component 201 even though its combo flag is not set.
        QTest::newRow("combo holding the dish")
            << QList<ProductCheckoutModel>{checkoutLine(300, 1, 0, -1)} << QStringList{QStringLiteral("C")};
        // A dish without a menu entry is still compared by its own id, so a dish taken off the
        // menu after it was ordered can release its coupon.
        QTest::newRow("dish off the menu by its own id")
            << QList<ProductCheckoutModel>{checkoutLine(999, 1, 0, -1)} << QStringList{QStringLiteral("Z")};
    }
    void cancellationHitsCoupons() {
        QFETCH(QList<ProductCheckoutModel>, cancelled);
        QFETCH(QStringList, expected);
        // Three coupons used alone cover a plain dish, a combo component and a dish off the menu;
        // N shares the dish of A and differs only in not being used alone.
        const QList<CustomerPolicyModel> coupons{coupon(QStringLiteral("A"), {rule(101)}, std::nullopt, true),
                                                 coupon(QStringLiteral("N"), {rule(101)}, std::nullopt, false),
                                                 coupon(QStringLiteral("C"), {rule(201)}, std::nullopt, true),
                                                 coupon(QStringLiteral("Z"), {rule(999)}, std::nullopt, true)};
        QStringList hit;
        for (const CustomerPolicyModel& each : couponsHitByCancellation(coupons, cancelled, menu()))
            hit << each.id;
        QCOMPARE(hit, expected);
    }
};

ZANTHOR_TEST(CouponRulesTest)
#include "tst_coupon_rules.moc"
