/*
 * Edits the coupons and chosen customer policies of the checkout and sends them to the back end,
 * whose reply sets the vouchers, the total discount and the amount to pay. The edits go into the
 * notifier's state first and runApply reads them from there, so a change has to be set before an
 * application starts. Applications are numbered through m_applies, so that only the newest writes
 * its results. After a wait, the disposal flag is checked before the state is written. Operations
 * that a frozen bill forbids return the refusal text instead of starting.
 */
#include "ui/pages/checkout/checkout_notifier.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"

#include <algorithm>

namespace {

// The placeholder is filled before this is joined to a failure text, so a percent sign inside that
// text is left alone.
const QString kReenterCoupon = QStringLiteral("\nHãy xoá và nhập lại mã giảm giá (%1) rồi áp dụng!");
const QString kBillNeedsPolicy = QStringLiteral("Hoá đơn chỉ khả dụng khi ưu đãi được áp dụng thành công\n-\n");

// The coupons as the back end takes them: a promotion coupon keeps only the dishes chosen.
QList<CustomerPolicyModel> couponsToSend(QList<CustomerPolicyModel> coupons) {
    // The list is a copy, so the trimming does not reach the state, where dishes with a count of 0
    // stay available for choosing. A promotion coupon with counts 2, 0 and 1 goes out with the
    // dishes of 2 and 1.
    for (CustomerPolicyModel& coupon : coupons) {
        if (coupon.isPromotion())
            coupon.discount.removeIf([](const DiscountPolicy& discount) { return discount.numberSelect <= 0; });
    }
    return coupons;
}

} // namespace

QCoro::Task<std::optional<QString>> CheckoutNotifier::applyCustomerPolicy(bool hotReload, bool retry) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        co_return frozen;
    // The hold lives until the application ends, so a second call made meanwhile gets the applying
    // text and sends nothing. Code that calls runApply directly does not take the hold; the run
    // number settles the order there.
    const auto hold = m_userApply.tryStart();
    if (!hold)
        co_return S::current().applyingOffer();
    auto applying = runApply(hotReload, retry);
    co_return co_await std::move(applying);
}

QCoro::Task<std::optional<QString>> CheckoutNotifier::runApply(bool hotReload, bool retry) {
    const auto flag = disposalFlag();
    // If run 4 starts while run 3 waits, m_applies is 4, so the reply of run 3 fails the
    // comparison below and is dropped.
    const quint64 run = ++m_applies;
    const auto cover = coverWith(CheckoutEvent::applyPolicy);
    try {
        // The reload sits inside the same try, so a failed read of the order is reported as a
        // failed application.
        if (hotReload) {
            auto fetching = fetchOrder();
            const LoadedOrder loaded = co_await std::move(fetching);
            if (flag.isDisposed())
                co_return std::nullopt;
            update([&](CheckoutState& reloaded) {
                // The chosen policy is the same customer's: it stays chosen.
                const bool sameCustomer =
                    reloaded.customer && loaded.customer && reloaded.customer->id == loaded.customer->id;
                // Both lists and the customer comparison are taken before showLoadedOrder changes
                // the state. With no customer on either side sameCustomer is false, and the lists
                // stay as the load left them.
                const QList<CustomerPolicyModel> policies = reloaded.customerPolicies;
                const QList<CustomerPolicyModel> chosen = reloaded.customerPolicySelects;
                showLoadedOrder(reloaded, loaded);
                if (sameCustomer) {
                    reloaded.customerPolicies = policies;
                    reloaded.customerPolicySelects = chosen;
                }
            });
        }

        const CheckoutState& current = state();
        // The inputs are noted before the request goes out and become m_appliedInputs only on
        // success, so they describe what the results were computed from even if the state changes
        // during the wait.
        const DiscountInputs inputs = DiscountInputs::of(current);
        ApplyPolicyParam param{.coupons = couponsToSend(current.coupons),
                               .customer = current.customer,
                               .customerPolicies = current.customerPolicySelects,
                               .numberOfAdults = current.numberOfAdults,
                               .order = current.order,
                               .pointsAmount = 0,
                               .products = current.products,
                               .totalOrder = current.totalOrder};
        auto sending = m_customerRepository->applyPolicy(std::move(param));
        const ApplyPolicyResponse reply = co_await std::move(sending);
        if (flag.isDisposed())
            co_return std::nullopt;
        // A newer application owns the results and the event.
        if (run != m_applies)
            co_return std::nullopt;
        updateEvent(CheckoutEvent::normal);

        // A fresh copy taken after the wait, so that edits made while the request ran are kept.
        auto next = state();
        // The counts are rebuilt from zero, so a dish no longer granted loses its promotion
        // quantity and a repeated application does not add up.
        for (ProductCheckoutModel& line : next.products)
            line.quantityPromotion = 0;
        double totalDiscount = 0.0;
        QList<PromotionItem> granted;
        for (const PolicyResultModel& result : reply.data.data) {
            // Results of both kinds count towards the discount, but only promotions bring dishes.
            // Totals of 20 and 30 give 50, and an order of 200 then leaves 150 to pay.
            totalDiscount += result.total;
            if (!result.isPromotion())
                continue;
            granted << result.promotionItems;
            for (const PromotionItem& item : result.promotionItems) {
                // The first line with the dish's id takes the quantity, and two items of 1 and 2
                // for the same dish add up to 3. An item without a line still appears in
                // promotionItems.
                const auto line =
                    std::find_if(next.products.begin(), next.products.end(),
                                 [&item](const ProductCheckoutModel& each) { return each.id == item.menuItemId; });
                if (line != next.products.end())
                    line->quantityPromotion += item.quantity;
            }
        }
        next.vouchers = reply.data.data;
        next.createVouchers = reply.data.dataCreateVouchers;
        next.totalDiscount = totalDiscount;
        next.totalPayment = next.totalOrder - totalDiscount;
        next.promotionItems = granted;
        m_lastApplyFailed = false;
        m_appliedInputs = inputs;
        setState(std::move(next));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const QString text = exceptionText(failure);
        // The caller of an overtaken run still gets its failure text, but the event, the bill
        // error and m_lastApplyFailed are left to the newer run.
        if (flag.isDisposed() || run != m_applies)
            co_return text;
        m_lastApplyFailed = true;
        update([&](CheckoutState& failed) {
            // The checkout page starts its retry loop on applyPolicyError only. The loop itself
            // applies with retry false, so a failure inside it does not start another loop.
            failed.event = retry ? CheckoutEvent::applyPolicyError : CheckoutEvent::applyPolicyErrorRetry;
            failed.messageError = text;
            failed.ignoreRetryApplyPolicy = isFinalPolicyRefusal(failure);
            failed.priceDataBillState = PageStateInitializeCommon::error;
            failed.priceDataBillMessageError = kBillNeedsPolicy + text;
        });
        co_return text;
    }
    // Reached only after a successful application, and outside the try, so that an exception from
    // loading the bill is not recorded as a failed application.
    auto billing = loadPriceDataBill();
    co_await std::move(billing);
    co_return std::nullopt;
}

// Looks the code up and puts the coupons found ahead of those already there. A failed look-up
// comes back as text in the result; a failure of the application that follows is told through the
// state, and the result stays empty.
QCoro::Task<AddCouponResult> CheckoutNotifier::addCoupon(QString code) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        co_return AddCouponResult{.error = frozen, .declined = true};
    const auto flag = disposalFlag();
    const auto cover = coverWith(CheckoutEvent::checkTicket);
    const S& s = S::current();
    // Names are compared in lower case before anything is sent, so "abc" is refused when "ABC" is
    // already in the list.
    const bool applied =
        std::any_of(state().coupons.begin(), state().coupons.end(),
                    [&code](const CustomerPolicyModel& coupon) { return coupon.name.toLower() == code.toLower(); });
    if (applied) {
        updateEvent(CheckoutEvent::normal);
        co_return AddCouponResult{s.discount_code_already_exists(), std::nullopt};
    }
    const QString notValid = s.discount_code_is_not_valid() + QStringLiteral(" (") + code + QLatin1Char(')');
    bool apply = false;
    try {
        const CheckoutState& current = state();
        auto looking =
            m_couponRepository->getCouponByCode(code, current.order, current.numberOfAdults, current.totalOrder);
        const CouponResponse reply = co_await std::move(looking);
        if (flag.isDisposed())
            co_return AddCouponResult{};
        updateEvent(CheckoutEvent::normal);
        const QList<CustomerPolicyModel>& found = reply.data.data;
        if (found.isEmpty()) {
            if (!reply.data.message.isEmpty())
                co_return AddCouponResult{reply.data.message, notValid};
            co_return AddCouponResult{notValid, std::nullopt};
        }
        auto next = state();
        next.coupons = found + next.coupons;
        // The first coupon's customer fills an empty place only; a customer already chosen stays.
        if (!next.customer)
            next.customer = found.first().customer;
        // The whole list decides, not just the new coupons. While it holds promotions only,
        // nothing is applied here; changeSelectDiscountPromotion does that once dishes are chosen.
        apply = std::any_of(next.coupons.begin(), next.coupons.end(),
                            [](const CustomerPolicyModel& coupon) { return !coupon.isPromotion(); });
        setState(std::move(next));
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        if (!flag.isDisposed())
            updateEvent(CheckoutEvent::normal);
        co_return AddCouponResult{text, QStringLiteral("Áp dụng mã thất bại (") + code + QLatin1Char(')')};
    }
    if (apply) {
        auto applying = runApply(false, true);
        co_await std::move(applying);
    }
    co_return AddCouponResult{};
}

// The back end releases the coupon first, and the state drops it only afterwards, so a failed
// release leaves the list as it was and returns the text.
QCoro::Task<std::optional<QString>> CheckoutNotifier::removeCoupon(CustomerPolicyModel coupon, bool isApplyPolicy) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        co_return frozen;
    const auto flag = disposalFlag();
    const auto cover = coverWith(CheckoutEvent::removeTicket);
    try {
        // The callback may run while the release is waiting, when the checkout may already be
        // closed, hence its own check.
        const auto checking = [this, flag] {
            if (!flag.isDisposed())
                updateEvent(CheckoutEvent::checkingWithServer);
        };
        auto releasing = m_couponRelease->release(state().order, coupon.id, checking);
        co_await std::move(releasing);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        if (!flag.isDisposed())
            updateEvent(CheckoutEvent::normal);
        co_return text;
    }
    if (flag.isDisposed())
        co_return std::nullopt;
    updateEvent(CheckoutEvent::normal);
    auto next = state();
    next.coupons.removeIf([&coupon](const CustomerPolicyModel& each) { return each.id == coupon.id; });
    // A customer with the same id as the coupon's leaves together with it; one with another id
    // stays.
    if (coupon.customer && next.customer && coupon.customer->id == next.customer->id)
        next.customer.reset();
    setState(std::move(next));
    if (isApplyPolicy) {
        auto applying = runApply(false, true);
        co_await std::move(applying);
    }
    co_return std::nullopt;
}

// Releases the coupons one by one without applying, then applies once for the lot: three coupons
// cost one application instead of three. A single coupon that was not released is enough to skip
// that application.
QCoro::Task<MethodCouponRelease> CheckoutNotifier::releaseCouponsForMethod(QList<CustomerPolicyModel> coupons) {
    const auto flag = disposalFlag();
    MethodCouponRelease outcome;
    if (std::optional<QString> frozen = refuseFrozenBill()) {
        for (const CustomerPolicyModel& coupon : coupons)
            outcome.notReleased << coupon.name;
        outcome.applyError = frozen;
        co_return outcome;
    }
    for (const CustomerPolicyModel& coupon : coupons) {
        auto removing = removeCoupon(coupon, false);
        if (const std::optional<QString> error = co_await std::move(removing))
            outcome.notReleased << coupon.name;
    }
    if (!outcome.notReleased.isEmpty() || flag.isDisposed())
        co_return outcome;
    // This goes through the user's hold, so an application already running makes applyError the
    // applying text.
    auto applying = applyCustomerPolicy(false, false);
    outcome.applyError = co_await std::move(applying);
    co_return outcome;
}

// A refused coupon does not stop the ones after it. The order is loaded again whether or not there
// were failures, unless the checkout was disposed.
QCoro::Task<QStringList> CheckoutNotifier::releaseCouponsAfterCancellation(QList<CustomerPolicyModel> coupons) {
    const auto flag = disposalFlag();
    QStringList failures;
    for (const CustomerPolicyModel& coupon : coupons) {
        auto removing = removeCoupon(coupon);
        if (const std::optional<QString> failure = co_await std::move(removing))
            failures << *failure + kReenterCoupon.arg(coupon.name);
    }
    if (flag.isDisposed())
        co_return failures;
    auto reloading = init();
    co_await std::move(reloading);
    co_return failures;
}

std::optional<QString> CheckoutNotifier::changeSelectDiscountPromotion(CustomerPolicyModel coupon,
                                                                       DiscountPolicy discount, qint64 value) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        return frozen;
    discount.numberSelect = value;
    // The new count goes into the coupon passed in, and that whole coupon then replaces the one
    // with the same id in the state.
    for (DiscountPolicy& each : coupon.discount) {
        if (each.id == discount.id)
            each = discount;
    }
    auto next = state();
    for (CustomerPolicyModel& each : next.coupons) {
        if (each.id == coupon.id)
            each = coupon;
    }
    // The discount's id is text and the product's a number, so product 42 matches "42". The chosen
    // count shows on the line at once, until the reply of the application recounts it.
    const auto line =
        std::find_if(next.products.begin(), next.products.end(),
                     [&discount](const ProductCheckoutModel& each) { return discount.id == QString::number(each.id); });
    if (line != next.products.end())
        line->quantityPromotion = value;
    setState(std::move(next));
    startDetached(runApply(false, true));
    return std::nullopt;
}

// At most one policy is chosen: a new one replaces the former and none clears the choice. Only the
// state changes; no application starts here.
std::optional<QString> CheckoutNotifier::onToggleCustomerPolicy(std::optional<CustomerPolicyModel> policy) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        return frozen;
    update([&](CheckoutState& next) {
        next.customerPolicySelects = policy ? QList<CustomerPolicyModel>{*policy} : QList<CustomerPolicyModel>();
    });
    return std::nullopt;
}

// Compares methods by key and returns an empty check when no coupon forbids this one. Nothing is
// released here; the caller gets the refused coupons together with the message.
PaymentMethodCheck CheckoutNotifier::checkPaymentMethodSelect(const PaymentMethod& method) {
    updateEvent(CheckoutEvent::checkPaymentMethod);
    QList<CustomerPolicyModel> refused;
    QStringList names;
    for (const CustomerPolicyModel& coupon : state().coupons) {
        const bool forbidden = std::any_of(coupon.paymentNotAllowed.begin(), coupon.paymentNotAllowed.end(),
                                           [&method](const PaymentMethod& each) { return each.key == method.key; });
        if (forbidden) {
            refused << coupon;
            names << coupon.name;
        }
    }
    updateEvent(CheckoutEvent::normal);
    if (refused.isEmpty())
        return {};
    return PaymentMethodCheck{
        refused, QStringLiteral("Có %1 mã giảm giá %2 không được phép dùng với PTTT (%3).\n Vui lòng xoá bỏ mã hoặc "
                                "chọn phương thức thanh toán khác!")
                     .arg(QString::number(refused.size()), names.join(QLatin1Char(',')), method.name.toUpper())};
}
