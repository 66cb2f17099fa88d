/*
 * Derives the ordered tab's lists from a checkout reply: it collects the items of promotion
 * coupons, adds their quantities to the matching lines and then filters the lines.
 */
#include "ui/pages/cart/product_selected_lines.h"

SelectedTabLines SelectedTabLines::of(const ProductCheckoutResponse& reply) {
    SelectedTabLines result;
    const ProductCheckoutResponseData data = reply.dataCheckout();
    result.lines = data.orderItem;
    result.history = data.orderHistory;
    for (const CustomerPolicyModel& coupon : reply.coupons) {
        if (coupon.isPromotion())
            result.promotionItems += coupon.promotionItems;
    }
    for (const PromotionItem& item : result.promotionItems) {
        for (ProductCheckoutModel& line : result.lines) {
            if (line.id == item.menuItemId)
                line.quantityPromotion += item.quantity;
        }
    }
    // With 3 ordered and 2 granted, 1 unit is left and the line is shown; with 2 and 2 it is
    // dropped.
    for (const ProductCheckoutModel& line : result.lines) {
        if (line.quantity - line.quantityPromotion >= 1)
            result.shown << line;
    }
    return result;
}
