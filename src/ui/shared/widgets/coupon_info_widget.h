#pragma once

#include "base/state/subscription.h"
#include "models/customer_policy_model.h"
#include "models/product_checkout_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QVBoxLayout;

// What the coupons are shown with, beside the menu: the order's adult guests and what the staff may do.
struct CouponInfoSource {
    // The adult guests; none when unknown, which leaves out the dishes a per-guest coupon discounts.
    std::optional<qint64> adults;
    // Calls back with the adults at each change; none when they never change.
    std::function<Subscription(std::function<void(qint64)>)> followAdults;
    // Chooses how many dishes of a promotion rule; none shows the choices read-only.
    std::function<void(const CustomerPolicyModel&, const DiscountPolicy&, qint64)> choose;
    // Removes a coupon; none shows no remove button.
    std::function<void(CustomerPolicyModel)> remove;
};

// The coupons applied to an order, each with the rules that concern its dishes: discount rows, the dishes
// to choose for a promotion coupon, or the dishes a per-guest coupon discounts for the adult guests. Each
// coupon opens its detail. Follows the menu's products and the number of adults.
class CouponInfoWidget : public QWidget {
    Q_OBJECT
public:
    CouponInfoWidget(ProviderContainer& container, QList<CustomerPolicyModel> coupons,
                     QList<ProductCheckoutModel> lines, CouponInfoSource source, QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* couponEntry(const CustomerPolicyModel& coupon);
    void addChoiceRow(QVBoxLayout* column, const CustomerPolicyModel& coupon, const DiscountPolicy& rule);

    ProviderContainer& m_container;
    QList<CustomerPolicyModel> m_coupons;
    QList<ProductCheckoutModel> m_lines;
    CouponInfoSource m_source;
    Subscription m_menuHold;
    Subscription m_menuProducts;
    Subscription m_adults;
    QVBoxLayout* m_column;
};
