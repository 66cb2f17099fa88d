/*
 * Puts the same string, kMarkupName, into the coupon's name, apply condition, refused payment
 * method and discount rule, opens the dialog on that coupon and expects the search for altered
 * texts to return an empty list.
 */
#include "support/shown_text.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "ui/shared/dialogs/coupon_detail/coupon_detail_dialog.h"

using namespace zanthor::test;

// The coupon's detail shows the names the back end gives as they were typed.
class TestCouponDetailDialog : public QObject {
    Q_OBJECT

private slots:
    void namesShowAsTyped() {
        WindowFixture app(vietnameseDeviceOverrides());
        CustomerPolicyModel coupon;
        coupon.name = kMarkupName;
        coupon.conditionApplyMessage = {kMarkupName};
        PaymentMethod method;
        method.name = kMarkupName;
        coupon.paymentNotAllowed = {method};
        DiscountPolicy rule;
        rule.name = kMarkupName;
        coupon.discount = {rule};
        // Declared after the fixture, so it is destroyed before the window it was given.
        CouponDetailDialog dialog(coupon, app.window());
        QCOMPARE(notShownAsTyped(&dialog, kMarkupName), QStringList());
    }
};

ZANTHOR_GUI_TEST(TestCouponDetailDialog)
#include "tst_coupon_detail_dialog.moc"
