/*
 * Works out which rules of a coupon touch an order, how many units they discount and how far a
 * promotion row may be raised. Nothing is kept between calls, and results are copies, so the menu
 * and the lines stay as they were. A per-guest coupon has a path of its own: perGuestCandidate
 * makes an entry from a rule and a line, perGuestEntries merges, sorts and reduces the entries,
 * and optimizeByMax cuts them to the cap. In these entries quantityDiscount is the total and
 * withComboDiscount the part of it that sits inside combos.
 */
#include "core/rules/coupon_rules.h"

#include "core/rules/product_helper.h"

#include <algorithm>

namespace coupon_rules {

namespace {

// Gives a copy of the first product with the id, so perGuestCandidate can write discount fields
// into it without changing the menu.
std::optional<ProductModel> menuProduct(const QList<ProductModel>& menu, qint64 id) {
    const auto found =
        std::find_if(menu.begin(), menu.end(), [id](const ProductModel& product) { return product.id == id; });
    return found == menu.end() ? std::nullopt : std::optional<ProductModel>(*found);
}

// A product that describes no combo gives an empty list, so callers can loop over the result
// without a test.
QList<ComboItemModel> components(const ProductModel& product) {
    return ProductHelper().getComboDescription(product).value_or(QList<ComboItemModel>());
}

// The id is tested first because a component may have none, and dereferencing an empty optional is
// undefined.
bool componentNamed(const ComboItemModel& component, const DiscountPolicy& rule) {
    return component.id && ruleNames(rule, *component.id);
}

bool ruleConcernsLine(const CustomerPolicyModel& coupon, const DiscountPolicy& rule, const ProductModel& product) {
    if (ruleNames(rule, product.id))
        return true;
    // Components count only for a coupon with isCombo 1; for others a combo matters only when the
    // rule names the combo itself.
    if (coupon.isCombo != 1)
        return false;
    const QList<ComboItemModel> parts = components(product);
    return std::any_of(parts.begin(), parts.end(),
                       [&rule](const ComboItemModel& part) { return componentNamed(part, rule); });
}

// The discounted copy of a dish that a line gives for a per-guest rule; none when the line gives none.
std::optional<ProductModel> perGuestCandidate(const CustomerPolicyModel& coupon, const DiscountPolicy& rule,
                                              const ProductCheckoutModel& line, const ProductModel& product,
                                              const QList<ProductModel>& menu) {
    // The line's own dish is tested before the combo flag, so this branch serves coupons of either
    // kind and takes the full line quantity.
    if (ruleNames(rule, product.id)) {
        ProductModel candidate = product;
        candidate.unitPriceDiscount = rule.amount;
        candidate.quantityDiscount = line.quantity;
        candidate.withComboDiscount = product.withComboDiscount;
        return candidate;
    }
    if (coupon.isCombo != 1)
        return std::nullopt;
    std::optional<ProductModel> candidate;
    for (const ComboItemModel& part : components(product)) {
        if (!componentNamed(part, rule))
            continue;
        candidate = menuProduct(menu, *part.id);
        if (candidate) {
            candidate->unitPriceDiscount = rule.amount;
            // Two ordered combos with three of the dish in each give 6 units. All 6 are also
            // marked as combo units, so optimizeByMax uses them only after units sold on their
            // own.
            candidate->quantityDiscount = line.quantity * part.quantity;
            candidate->withComboDiscount = candidate->quantityDiscount;
        }
    }
    return candidate;
}

} // namespace

bool ruleNames(const DiscountPolicy& rule, qint64 productId) {
    // The comparison is on text, so a rule id of "07" does not name product 7. A rule without an
    // id names nothing.
    return rule.id && *rule.id == QString::number(productId);
}

QList<DiscountPolicy> matchedRules(const CustomerPolicyModel& coupon, const QList<ProductCheckoutModel>& lines,
                                   const QList<ProductModel>& menu) {
    // Returned before the lines are looked at, so these rules match even an empty order.
    if (coupon.isTotalBill())
        return coupon.discount;
    QList<DiscountPolicy> matched;
    // A coupon of type 6 matches nothing here; its dishes come from perGuestEntries.
    if (coupon.isType == 6)
        return matched;
    for (const DiscountPolicy& rule : coupon.discount) {
        const bool concerns = std::any_of(lines.begin(), lines.end(), [&](const ProductCheckoutModel& line) {
            const std::optional<ProductModel> product = menuProduct(menu, line.id);
            return product && ruleConcernsLine(coupon, rule, *product);
        });
        if (!concerns)
            continue;
        matched << rule;
        // The order of coupon.discount decides which rule a coupon used alone keeps.
        if (coupon.only)
            break;
    }
    return matched;
}

qint64 quantityRuleCount(const CustomerPolicyModel& coupon, const DiscountPolicy& rule,
                         const QList<ProductCheckoutModel>& lines, const QList<ProductModel>& menu) {
    qint64 count = 0;
    for (const ProductCheckoutModel& line : lines) {
        const std::optional<ProductModel> product = menuProduct(menu, line.id);
        if (!product)
            continue;
        // A line of the rule's own dish is counted by its remaining units and then left, so its
        // components are not counted on top.
        if (ruleNames(rule, line.id)) {
            count += line.getQuantityFinal();
            continue;
        }
        if (coupon.isCombo != 1)
            continue;
        for (const ComboItemModel& part : components(*product)) {
            if (componentNamed(part, rule))
                count += part.quantity;
        }
    }
    return count;
}

// Two passes share one count. With cap 4, dish A of 3 units (2 in combos) and dish B of 2 units
// (none in combos), the first pass keeps 1 of A and 2 of B. The second has room for one combo unit
// of A, so A ends with 2 units, 1 of them in a combo. Entries are taken in the order given, so the
// caller's sorting decides who gets the cap.
QList<ProductModel> optimizeByMax(const QList<ProductModel>& entries, qint64 cap) {
    QList<ProductModel> result;
    qint64 count = 0;
    for (const ProductModel& entry : entries) {
        if (count >= cap)
            break;
        // Units sold on their own are the total less the combo part, cut to the room left under
        // the cap.
        const qint64 units = std::min(entry.quantityDiscount - entry.withComboDiscount, cap - count);
        if (units <= 0)
            continue;
        ProductModel kept = entry;
        kept.quantityDiscount = units;
        // Reset to zero because the second pass adds back just the combo units it keeps.
        kept.withComboDiscount = 0;
        result << kept;
        count += units;
    }
    for (const ProductModel& entry : entries) {
        if (count >= cap)
            break;
        const qint64 units = std::min(entry.withComboDiscount, cap - count);
        if (units <= 0)
            continue;
        // A dish kept by the first pass is enlarged, not added again, so it stays one entry; a
        // dish with combo units alone gets its entry here.
        const auto same = std::find_if(result.begin(), result.end(),
                                       [&entry](const ProductModel& each) { return each.id == entry.id; });
        if (same != result.end()) {
            same->quantityDiscount += units;
            same->withComboDiscount += units;
        } else {
            ProductModel kept = entry;
            kept.quantityDiscount = units;
            kept.withComboDiscount = units;
            result << kept;
        }
        count += units;
    }
    return result;
}

// The order of steps matters: entries are merged per dish, sorted by price, reduced by what
// coupons used alone take, and only then capped. Capping earlier would let units that are already
// taken use up places of the cap.
QList<ProductModel> perGuestEntries(const CustomerPolicyModel& coupon, const QList<CustomerPolicyModel>& applied,
                                    const QList<ProductCheckoutModel>& lines, const QList<ProductModel>& menu,
                                    qint64 numberOfAdults) {
    QList<ProductModel> entries;
    for (const DiscountPolicy& rule : coupon.discount) {
        for (const ProductCheckoutModel& line : lines) {
            const std::optional<ProductModel> product = menuProduct(menu, line.id);
            if (!product)
                continue;
            const std::optional<ProductModel> candidate = perGuestCandidate(coupon, rule, line, *product, menu);
            // A dish whose unit price is below the rule's amount is left out; one priced exactly
            // at the amount stays.
            if (!candidate || candidate->getUnitPriceNum() < double(rule.amount))
                continue;
            const auto same = std::find_if(entries.begin(), entries.end(),
                                           [&](const ProductModel& each) { return each.id == candidate->id; });
            // The same dish can come from several lines, on its own or through combos, and its
            // units are added up in the first entry.
            if (same == entries.end()) {
                entries << *candidate;
                continue;
            }
            same->quantityDiscount += candidate->quantityDiscount;
            same->withComboDiscount += candidate->withComboDiscount;
        }
    }
    // Dearest first, because optimizeByMax fills the cap from the front. The stable sort leaves
    // dishes of equal price in the order of rules and lines.
    std::stable_sort(entries.begin(), entries.end(), [](const ProductModel& a, const ProductModel& b) {
        return a.getUnitPriceNum() > b.getUnitPriceNum();
    });
    for (const CustomerPolicyModel& other : applied) {
        if (!other.only || other.discount.isEmpty())
            continue;
        for (ProductModel& entry : entries) {
            if (!ruleNames(other.discount.first(), entry.id) || entry.quantityDiscount <= 0)
                continue;
            // One unit goes per coupon used alone, out of the combo part while there is one. An
            // entry of 3 units with 1 in a combo becomes 2 with none, so its 2 units sold on their
            // own remain.
            entry.quantityDiscount -= 1;
            entry.withComboDiscount = std::max<qint64>(0, entry.withComboDiscount - 1);
        }
    }
    // Integer division rounds down: 5 adults with a divisor of 2 give a cap of 2. A cap of 0 gives
    // an empty list.
    return optimizeByMax(entries, numberOfAdults / coupon.getDiscountItemsPerCustomer());
}

qint64 chosenCount(const CustomerPolicyModel& coupon) {
    qint64 count = 0;
    for (const DiscountPolicy& rule : coupon.discount)
        count += rule.numberSelect;
    return count;
}

std::optional<PromotionChoice> promotionChoice(const CustomerPolicyModel& coupon, const DiscountPolicy& rule,
                                               const QList<CustomerPolicyModel>& applied,
                                               const QList<ProductCheckoutModel>& lines) {
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&rule](const ProductCheckoutModel& each) { return ruleNames(rule, each.id); });
    if (line == lines.end())
        return std::nullopt;
    qint64 takenByOthers = 0;
    for (const CustomerPolicyModel& other : applied) {
        // This coupon is left out by id because its own choices enter below through chosenSoFar
        // and rule.numberSelect.
        if (!other.isPromotion() || other.id == coupon.id)
            continue;
        for (const DiscountPolicy& each : other.discount) {
            if (ruleNames(each, line->id))
                takenByOthers += each.numberSelect;
        }
    }
    const qint64 chosenSoFar = chosenCount(coupon);
    PromotionChoice choice;
    choice.line = *line;
    choice.chosen = rule.numberSelect >= 1;
    // Neither more than the coupon still grants nor more than the other coupons left of the line, counted on the
    // units to be paid for, as the check box is.
    const qint64 leftInCoupon = rule.numberSelect + std::max<qint64>(0, coupon.maxNumberSelected - chosenSoFar);
    // The row's own units are added back, since they may be chosen again. Take a line of 5 with 2
    // taken by others, 2 still to be paid for and 1 chosen here: min(5 - 2, 2 + 1) is 3. If the
    // coupon allows 4 and has 3 chosen, leftInCoupon is 1 + 1 = 2, so with a rule maximum of 5 the
    // row offers 2.
    const qint64 leftInLine = std::min(line->quantity - takenByOthers, line->getQuantityFinal() + rule.numberSelect);
    // The outer max keeps the result at zero when other coupons hold more units than the line has.
    choice.maximum = std::max<qint64>(0, std::min({rule.maxNumber, leftInLine, leftInCoupon}));
    choice.spinEnabled = chosenSoFar < coupon.maxNumberSelected;
    // A chosen row stays enabled even when the coupon's cap is used up, so that it can be cleared
    // again.
    choice.checkEnabled = choice.chosen || (takenByOthers < line->getQuantityFinal() + rule.numberSelect &&
                                            chosenSoFar < coupon.maxNumberSelected);
    return choice;
}

namespace {

bool ruleHitByCancellation(const DiscountPolicy& rule, const QList<ProductCheckoutModel>& cancelled,
                           const QList<ProductModel>& menu) {
    for (const ProductCheckoutModel& line : cancelled) {
        // Cancelled units are negative: 3 and -3 sum to 0, a line cancelled whole, while 3 and -1
        // leave 2 and end the scan without a hit.
        if (line.quantity + line.quantityCancel != 0)
            return false;
        // Tested before the menu lookup, so it also works for a dish that is not on the menu.
        if (ruleNames(rule, line.id))
            return true;
        const std::optional<ProductModel> product = menuProduct(menu, line.id);
        if (!product)
            continue;
        const QList<ComboItemModel> parts = components(*product);
        // Components are matched by name here, not by id. The name is then looked up on the menu,
        // and only if the first dish of that name has the rule's id is the rule hit.
        const bool named = std::any_of(parts.begin(), parts.end(),
                                       [&rule](const ComboItemModel& part) { return part.name == rule.name; });
        if (!named)
            continue;
        const auto dish = std::find_if(menu.begin(), menu.end(),
                                       [&rule](const ProductModel& each) { return each.name == rule.name; });
        if (dish != menu.end() && ruleNames(rule, dish->id))
            return true;
    }
    return false;
}

} // namespace

QList<CustomerPolicyModel> couponsHitByCancellation(const QList<CustomerPolicyModel>& coupons,
                                                    const QList<ProductCheckoutModel>& cancelled,
                                                    const QList<ProductModel>& menu) {
    QList<CustomerPolicyModel> hit;
    for (const CustomerPolicyModel& coupon : coupons) {
        if (!coupon.only)
            continue;
        // One hit rule is enough. Each rule scans the cancelled lines from the start, so an early
        // line not cancelled whole stops them all.
        const bool affected =
            std::any_of(coupon.discount.begin(), coupon.discount.end(),
                        [&](const DiscountPolicy& rule) { return ruleHitByCancellation(rule, cancelled, menu); });
        if (affected)
            hit << coupon;
    }
    return hit;
}

} // namespace coupon_rules
