#pragma once

#include "base/state/subscription.h"
#include "models/customer_policy_model.h"
#include "models/product_checkout_model.h"

#include <QWidget>

#include <functional>

class FilledButton;
class ProviderContainer;
class QVBoxLayout;

// The coupons applied to the order, each with the rules that concern its dishes: discount rows, the dishes
// to choose for a promotion coupon, or the dishes a per-guest coupon discounts for the adult guests. Each
// coupon opens its detail; with editing on, each can be removed. Follows the menu's products and the
// number of adults.
class CouponInfoWidget : public QWidget {
    Q_OBJECT
public:
    CouponInfoWidget(ProviderContainer& container, QList<CustomerPolicyModel> coupons,
                     std::function<void(CustomerPolicyModel)> onRemove, QList<ProductCheckoutModel> lines, bool editing,
                     QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* couponEntry(const CustomerPolicyModel& coupon);
    void addChoiceRow(QVBoxLayout* column, const CustomerPolicyModel& coupon, const DiscountPolicy& rule);

    ProviderContainer& m_container;
    QList<CustomerPolicyModel> m_coupons;
    std::function<void(CustomerPolicyModel)> m_onRemove;
    QList<ProductCheckoutModel> m_lines;
    bool m_editing;
    Subscription m_menuHold;
    Subscription m_menuProducts;
    Subscription m_adults;
    QVBoxLayout* m_column;
};

// The square scan button beside the add-code button; scanning is not available on this device.
class ButtonScanCouponWidget : public QWidget {
    Q_OBJECT
public:
    explicit ButtonScanCouponWidget(QWidget* parent = nullptr);
};
