#include "core/services/coupon_release.h"

#include "base/async/clock_provider.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/app_exception.h"
#include "core/network/settle_reads.h"
#include "core/services/once_per_intention.h"
#include "core/storages/pending_changes.h"
#include "models/pending_coupon_release.h"

#include <algorithm>

namespace {

const PendingChanges<PendingCouponRelease>& pendingReleases() {
    static const PendingChanges<PendingCouponRelease> releases(QStringLiteral("coupon release"));
    return releases;
}

QString releaseSubject(qint64 orderId, const QString& couponId) {
    return QString::number(orderId) + QLatin1Char('.') + couponId;
}

// Arrived once the order's coupons no longer hold it.
QCoro::Task<Reconciled> findRelease(std::shared_ptr<OrderRepository> orders, OrderModel order, QString couponId) {
    auto reading = orders->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    const bool held = std::any_of(reply.coupons.begin(), reply.coupons.end(),
                                  [&couponId](const CustomerPolicyModel& coupon) { return coupon.id == couponId; });
    co_return held ? Reconciled::notArrived : Reconciled::arrived;
}

} // namespace

CouponRelease::CouponRelease(std::shared_ptr<CouponRepository> coupons, std::shared_ptr<OrderRepository> orders,
                             std::shared_ptr<Clock> clock, SettleWindow window)
    : m_coupons(std::move(coupons)), m_orders(std::move(orders)), m_clock(std::move(clock)), m_window(window) {}

bool CouponRelease::hasPending(qint64 orderId, const QString& couponId) {
    return pendingReleases().isPending(releaseSubject(orderId, couponId));
}

QCoro::Task<void> CouponRelease::release(OrderModel order, QString couponId, std::function<void()> onChecking) {
    auto sending = sendOncePerIntention(
        pendingReleases(), releaseSubject(order.id, couponId),
        PendingCouponRelease{.orderId = order.id, .couponId = couponId, .sentAt = m_clock->now()},
        [this, order, couponId] { return m_coupons->unblockCouponCode(couponId, order); },
        [this, order, onChecking](PendingCouponRelease pending, std::exception_ptr failure) {
            return settlePending(order, pending.couponId, pending.sentAt, onChecking, failure);
        });
    co_await std::move(sending);
}

QCoro::Task<void> CouponRelease::settlePending(OrderModel order, QString couponId, DateTime sentAt,
                                               std::function<void()> onChecking, std::exception_ptr failure) {
    if (onChecking)
        onChecking();
    const std::shared_ptr<OrderRepository> orders = m_orders;
    auto settling = readBackWithin([orders, order, couponId] { return findRelease(orders, order, couponId); }, m_window,
                                   m_clock, sentAt, failure);
    const Reconciled reconciled = co_await std::move(settling);
    const QString subject = releaseSubject(order.id, couponId);
    if (reconciled == Reconciled::arrived) {
        pendingReleases().forgetSettled(subject);
        co_return;
    }
    if (reconciled == Reconciled::notArrived)
        pendingReleases().forget(subject);
    throwUntold(reconciled, withBackEndMessage(settledText(reconciled), failure));
}

const Provider<std::shared_ptr<CouponRelease>> couponReleaseProvider{
    QStringLiteral("couponReleaseProvider"), [](Ref& ref) {
        return std::make_shared<CouponRelease>(ref.read(couponRepositoryProvider), ref.read(orderRepositoryProvider),
                                               ref.read(clockProvider));
    }};
