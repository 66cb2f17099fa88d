/*
 * Loads an order into the checkout page and tracks whether the bill price shown still fits the
 * discounts chosen. On init, fetchOrder builds a LoadedOrder apart from the state, showLoadedOrder
 * lays it over a copy of the state, a payment already reported overrides parts of that copy, and
 * the result is set in one go. The price follows, through runApply when there is something to
 * apply, otherwise through loadPriceDataBill. The members m_applies, m_billAfterApply,
 * m_appliedInputs and m_lastApplyFailed link the later steps: billIsCurrent compares them, and
 * refreshBill uses the last two to choose between a new apply and a plain price load.
 */
#include "ui/pages/checkout/checkout_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "core/services/bill_post.h"
#include "core/storages/bill_photo_folder.h"
#include "core/storages/local_storage.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

// The coupons whose discounted dishes are capped by the adult guests.
constexpr qint64 kPerGuestCouponType = 6;

// Gives each discount of a promotion coupon the quantity of the first granted dish with its id.
CustomerPolicyModel withGrantedQuantities(CustomerPolicyModel coupon) {
    for (DiscountPolicy& discount : coupon.discount) {
        // The discount's id is text and the dish's id a number, so they are compared as text: "15"
        // matches 15, "015" does not.
        const auto item = std::find_if(
            coupon.promotionItems.begin(), coupon.promotionItems.end(),
            [&discount](const PromotionItem& granted) { return discount.id == QString::number(granted.menuItemId); });
        // Without a match the discount keeps the numberSelect it came with.
        if (item != coupon.promotionItems.end())
            discount.numberSelect = item->quantity;
    }
    return coupon;
}

// The stored photos that are files of the app's photo folder; the others could not be sent with the bill.
QList<ImageNoteLocal> ownPhotos(const QList<ImageNoteLocal>& stored) {
    QList<ImageNoteLocal> own;
    for (const ImageNoteLocal& photo : stored) {
        if (BillPhotoFolder::contains(photo.path) && QFileInfo::exists(photo.path))
            own << photo;
    }
    return own;
}

} // namespace

// Leaves the page state untouched, so readBackBeforePost can use it too and decide for itself what
// to show. A reply without an entry throws: init turns that into the loadingError page,
// readBackBeforePost into a refusal of the post.
QCoro::Task<LoadedOrder> CheckoutNotifier::fetchOrder() {
    LoadedOrder loaded;
    loaded.kitchenDisplay = LocalStorage::getKdsStatus();
    auto loading = m_orderRepository->getProductCheckout(state().order);
    const ProductCheckoutResponse reply = co_await std::move(loading);
    if (reply.data.isEmpty())
        throw std::runtime_error(S::current().orderDishesNotFound().toStdString());
    loaded.entry = reply.data.first();
    loaded.lines = loaded.entry.orderItem;
    loaded.customer = reply.customer;
    // A reply of 0 adults counts as 1.
    loaded.numberOfAdults = reply.numberOfAdults == 0 ? 1 : reply.numberOfAdults;
    for (const ProductCheckoutModel& line : loaded.lines)
        loaded.totalOrder += line.totalOrdered;
    for (const CustomerPolicyModel& coupon : reply.coupons) {
        if (!coupon.isPromotion()) {
            loaded.coupons << coupon;
            continue;
        }
        // The granted dishes of all promotion coupons go into one flat list, which the loop below
        // matches against the order lines.
        loaded.promotionItems << coupon.promotionItems;
        loaded.coupons << withGrantedQuantities(coupon);
    }
    // Grants add up: two coupons granting 1 and 2 of dish 7 raise quantityPromotion of its line by
    // 3. If several lines share that id, each gets the full sum.
    for (const PromotionItem& item : loaded.promotionItems) {
        for (ProductCheckoutModel& line : loaded.lines) {
            if (line.id == item.menuItemId)
                line.quantityPromotion += item.quantity;
        }
    }
    co_return loaded;
}

// Works on the caller's copy, so nothing shows until that is set. Discount choices, vouchers and
// points start again from nothing, which is why totalPayment equals totalOrder here.
void CheckoutNotifier::showLoadedOrder(CheckoutState& next, const LoadedOrder& loaded) {
    next.pageState = CheckoutPageState::normal;
    next.products = loaded.lines;
    next.totalOrder = loaded.totalOrder;
    next.totalPayment = loaded.totalOrder;
    next.customer = loaded.customer;
    next.customerPolicies.clear();
    next.customerPolicySelects.clear();
    next.coupons = loaded.coupons;
    next.createVouchers = Json::array();
    next.totalDiscount = 0.0;
    next.pointUse = 0;
    // Without the kitchen display, cancellations are shown as none, whatever the reply says.
    next.statusCancel = loaded.kitchenDisplay && loaded.entry.statusCancel;
    next.productCancels = loaded.kitchenDisplay ? loaded.entry.itemCancels : QList<ProductCancelModel>();
    next.orderHistory = loaded.entry.orderHistory;
}

QCoro::Task<> CheckoutNotifier::init() {
    // Taken before the first wait, because the notifier may be gone on resumption; members are
    // touched only after the flag has been checked.
    const auto flag = disposalFlag();
    update([&](CheckoutState& loadingState) { loadingState.pageState = CheckoutPageState::loading; });

    bool applyPolicies = false;
    try {
        auto fetching = fetchOrder();
        const LoadedOrder loaded = co_await std::move(fetching);
        if (flag.isDisposed())
            co_return;
        const auto login = LocalStorage::getDataLogin();
        // Copied after the wait, so changes made to the state during the fetch survive in the
        // fields not overwritten below.
        auto next = state();
        showLoadedOrder(next, loaded);
        // The order as loaded now tells more recently than the last read-back before a post.
        next.readBackDiffers = false;
        next.numberOfAdults = loaded.numberOfAdults;
        next.beforeNumberOfAdults = loaded.numberOfAdults;
        next.customerRatings = login ? login->questionRatings : QList<CustomerRating>();
        next.customerPortraits = login ? login->customerPortraits : QList<CustomerPortrait>();
        const QList<ImageNoteLocal> stored = LocalStorage::getImageByOrder(next.order.id);
        next.imageBills = ownPhotos(stored);
        // With 3 photos stored and 2 kept this is 1. The shortened list is then stored, so the
        // next load does not count the same photo again.
        next.droppedImageBills = stored.size() - next.imageBills.size();
        if (next.droppedImageBills > 0)
            LocalStorage::updateImageByOrder(next.order.id, next.imageBills);
        next.promotionItems = loaded.promotionItems;
        // A payment the payment server reported before the page or the app closed is still the guest's, and the bill
        // is shown as it was charged; one whose record does not read freezes the bill too. One an earlier version
        // kept without its server and account waits for the cashier's answer.
        std::optional<paid_order::Freeze> freeze = paid_order::freezeOf(next.order.id);
        // The report this checkout saw itself stands for a record that is not kept or does not read.
        if ((!freeze || !freeze->payment) && m_reported && !isPaid())
            freeze = paid_order::Freeze{.payment = m_reported};
        // A freeze without a payment means a record that does not read. The fallback to m_reported
        // has to come first, or a payment this checkout knows would be shown as unreadable.
        next.paymentUnreadable = freeze && !freeze->payment;
        if (freeze && freeze->payment) {
            m_reported = freeze->payment;
            next.statusPaymentGateway = true;
            next.totalPaymentGateway = m_reported->amount;
            next.paymentMethodSelected = m_reported->method;
            // Must follow showLoadedOrder, which would otherwise overwrite the charged customer,
            // policies and coupons.
            showChargedInputs(next, *m_reported);
        } else if (!freeze && !next.statusPaymentGateway && !m_unscopedLeft) {
            // Looked for only when no other payment is known. m_unscopedLeft, set when the cashier
            // answers that it is not this order's, keeps a reload from asking again.
            next.unscopedPayment = kept_payment::findUnscoped(next.order.id);
        }
        next.unreleasedCoupons = CouponRelease::unreleasedOf(next.order.id);
        // A bill found posted while no page was open, or on another account, is not posted again.
        next.billPosted = BillPost::isPosted(next.order.id);
        // Worked out before next is moved away. The selected policies were cleared above, so they
        // count here only when a reported payment brought them back.
        applyPolicies = !next.products.isEmpty() &&
                        (next.customer || !next.coupons.isEmpty() || !next.customerPolicySelects.isEmpty());
        setState(std::move(next));
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        update([&](CheckoutState& failed) {
            failed.pageState = CheckoutPageState::loadingError;
            failed.messageError = exceptionText(std::current_exception());
        });
        co_return;
    }
    if (applyPolicies) {
        auto applying = runApply(false, true);
        co_await std::move(applying);
    } else {
        // With nothing to apply, the current inputs are recorded as the applied ones; otherwise
        // billIsCurrent would compare against older inputs and refuse the bill.
        m_appliedInputs = DiscountInputs::of(state());
        auto billing = loadPriceDataBill();
        co_await std::move(billing);
    }
}

void CheckoutNotifier::showChargedInputs(CheckoutState& next, const ReportedPaymentModel& payment) {
    if (!payment.keepsInputs())
        return;
    next.customer = payment.customer;
    next.customerPolicySelects = payment.policies.value_or(QList<CustomerPolicyModel>());
    if (next.customerPolicies.isEmpty())
        next.customerPolicies = next.customerPolicySelects;
    next.coupons = payment.coupons.value_or(QList<CustomerPolicyModel>());
    // The dereference relies on keepsInputs() having been true above.
    next.numberOfAdults = *payment.adults;
    next.beforeNumberOfAdults = *payment.adults;
    next.numberOfChildren = payment.children.value_or(0);
}

// The latest call wins: if a second load starts before the first replies, the first one's reply or
// failure is dropped. A failed request ends in the error state instead of reaching the caller.
QCoro::Task<> CheckoutNotifier::loadPriceDataBill() {
    const auto flag = disposalFlag();
    const Generation::Token load = m_billLoads.next();
    // Noted before the request goes out. If m_applies moves from 3 to 4 during the wait, the price
    // is stored as belonging to 3 and billIsCurrent stays false.
    const quint64 afterApply = m_applies;
    update([&](CheckoutState& loadingState) { loadingState.priceDataBillState = PageStateInitializeCommon::loading; });
    try {
        auto loading = m_orderRepository->getDataBill(state().order.id);
        const DataBillResponse reply = co_await std::move(loading);
        if (flag.isDisposed() || !m_billLoads.isCurrent(load))
            co_return;
        m_billAfterApply = afterApply;
        m_bill = reply.data;
        update([&](CheckoutState& next) {
            next.priceDataBill = reply.data.price;
            next.priceDataBillState = PageStateInitializeCommon::success;
        });
    } catch (...) {
        if (flag.isDisposed() || !m_billLoads.isCurrent(load))
            co_return;
        update([&](CheckoutState& failed) {
            failed.priceDataBillState = PageStateInitializeCommon::error;
            failed.priceDataBillMessageError = exceptionText(std::current_exception());
        });
    }
}

QCoro::Task<> CheckoutNotifier::refreshBill() {
    // A failed apply is repeated even when the inputs are unchanged, since the price alone would
    // not bring its discounts.
    if (m_lastApplyFailed || DiscountInputs::of(state()) != m_appliedInputs) {
        auto applying = runApply(false, false);
        co_await std::move(applying);
        co_return;
    }
    auto loading = loadPriceDataBill();
    co_await std::move(loading);
}

// For an order without a reported payment, postBill relies on this through refuseStaleBill, which
// starts a reload and turns the post down when it is false.
bool CheckoutNotifier::billIsCurrent() const {
    return state().priceDataBillState == PageStateInitializeCommon::success && m_billAfterApply == m_applies &&
           !m_lastApplyFailed && DiscountInputs::of(state()) == m_appliedInputs;
}

// Gathers what the discounts depend on, so that two snapshots can be compared.
DiscountInputs DiscountInputs::of(const CheckoutState& state) {
    DiscountInputs inputs{.coupons = state.coupons, .policies = state.customerPolicySelects};
    if (state.customer)
        inputs.customerId = state.customer->id;
    const auto perGuest = [](const CustomerPolicyModel& coupon) {
        return coupon.isType == kPerGuestCouponType;
    };
    // Adults count only with a per-guest coupon. Going from 2 to 4 adults without one leaves the
    // snapshots equal and the bill current; with one they differ, and refreshBill applies again.
    if (std::any_of(state.coupons.begin(), state.coupons.end(), perGuest) ||
        std::any_of(state.customerPolicySelects.begin(), state.customerPolicySelects.end(), perGuest))
        inputs.adults = state.numberOfAdults;
    return inputs;
}
