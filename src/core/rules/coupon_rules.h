#pragma once

#include "models/customer_policy_model.h"
#include "models/product_checkout_model.h"
#include "models/product_model.h"

#include <QList>

#include <optional>

// What the coupon list works out from the applied coupons, the ordered lines and the menu. Rules name a menu
// product by its id in decimal text; ordered lines whose dish left the menu count for nothing.
namespace coupon_rules {

// Whether the rule names the product with this id.
bool ruleNames(const DiscountPolicy& rule, qint64 productId);

// The rules that concern the order: every rule of a coupon on the whole bill; else, except for a per-guest
// coupon, the rules naming an ordered dish (or, for a coupon reaching combos, a component of an ordered
// combo), at most the first one for a coupon used alone.
QList<DiscountPolicy> matchedRules(const CustomerPolicyModel& coupon, const QList<ProductCheckoutModel>& lines,
                                   const QList<ProductModel>& menu);

// The units a quantity rule discounts: the remaining units of the lines of its dish and, for a coupon reaching
// combos, the component quantity of each ordered combo holding the dish.
qint64 quantityRuleCount(const CustomerPolicyModel& coupon, const DiscountPolicy& rule,
                         const QList<ProductCheckoutModel>& lines, const QList<ProductModel>& menu);

// Keeps at most `cap` units of the entries: units sold on their own first, then units inside combos.
QList<ProductModel> optimizeByMax(const QList<ProductModel>& entries, qint64 cap);

// The dishes a per-guest coupon discounts, dearest first, one entry per dish, capped by the adult guests;
// `applied` are all applied coupons (this one included), each coupon used alone keeping one unit of the dish
// of its first rule.
QList<ProductModel> perGuestEntries(const CustomerPolicyModel& coupon, const QList<CustomerPolicyModel>& applied,
                                    const QList<ProductCheckoutModel>& lines, const QList<ProductModel>& menu,
                                    qint64 numberOfAdults);

// The units chosen over all rules of a promotion coupon.
qint64 chosenCount(const CustomerPolicyModel& coupon);

// One choice row of a promotion coupon.
struct PromotionChoice {
    ProductCheckoutModel line;
    bool chosen = false;
    // The most units the spin box offers: within the rule's maximum, the units of the line that other
    // coupons left (no more than its units to be paid for and this row's own), and what the coupon's cap
    // leaves after its other rows.
    qint64 maximum = 0;
    bool checkEnabled = false;
    bool spinEnabled = false;
    bool operator==(const PromotionChoice&) const = default;
};

// The row of the rule; none when no ordered line is of its dish.
std::optional<PromotionChoice> promotionChoice(const CustomerPolicyModel& coupon, const DiscountPolicy& rule,
                                               const QList<CustomerPolicyModel>& applied,
                                               const QList<ProductCheckoutModel>& lines);

// The coupons used alone that a cancellation of `cancelled` (lines with their cancel marks) invalidates, in
// order. A rule is hit when, scanning the lines in order up to the first one not cancelled whole, a line's
// dish (or, for a combo on the menu, a component named like the rule) is the rule's dish. A dish no longer on
// the menu is matched by the line's own id.
QList<CustomerPolicyModel> couponsHitByCancellation(const QList<CustomerPolicyModel>& coupons,
                                                    const QList<ProductCheckoutModel>& cancelled,
                                                    const QList<ProductModel>& menu);

} // namespace coupon_rules
