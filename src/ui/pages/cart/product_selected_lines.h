#pragma once

#include "models/responses/product_checkout_response.h"

// What the ordered tab shows of the ordered data: the dishes that promotion coupons grant, and the ordered lines
// with the granted units counted in their quantityPromotion.
struct SelectedTabLines {
    QList<PromotionItem> promotionItems;
    // Every ordered line, in order.
    QList<ProductCheckoutModel> lines;
    // The lines that still have a unit beyond those granted.
    QList<ProductCheckoutModel> shown;
    QList<OrderHistory> history;

    static SelectedTabLines of(const ProductCheckoutResponse& reply);
};
