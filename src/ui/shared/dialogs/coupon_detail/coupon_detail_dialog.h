#pragma once

#include "models/customer_policy_model.h"
#include "ui/kit/app_dialog.h"

class QWidget;

// What a coupon requires and grants: its conditions, the payment methods it may not be used with, whether it
// reaches the dishes inside sets and combos, and every discount rule (in a section closed at first). A tap
// outside closes it.
class CouponDetailDialog : public AppDialog {
    Q_OBJECT
public:
    explicit CouponDetailDialog(const CustomerPolicyModel& coupon, QWidget* parent = nullptr);

    // The right-hand text of a rule: its promotion for a promotion coupon, else the amount taken off.
    static QString ruleAmountText(const CustomerPolicyModel& coupon, const DiscountPolicy& rule);
};

// Opens the dialog and returns once it is open.
void showCouponDetailDialog(QWidget* context, const CustomerPolicyModel& coupon);
