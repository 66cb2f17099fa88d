/*
 * Takes a coupon off an order through the change engine and keeps the texts of releases that
 * failed. The release hands runChange a rule whose steps record the intention, send it and read
 * the order's checkout back, and the end it returns becomes either a plain return or an exception.
 * The kept texts live in a second store under the order number alone, so they share no key with
 * the pending releases.
 */
#include "core/services/coupon_release.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/change_engine.h"
#include "core/network/app_exception.h"
#include "core/network/settle_reads.h"
#include "core/storages/settings.h"
#include "models/pending_coupon_release.h"
#include "models/unreleased_coupons.h"

#include <algorithm>

namespace {

// The press and hasPending both go through this one store, so they see the same records.
const PendingChanges<PendingCouponRelease>& pendingReleases() {
    static const PendingChanges<PendingCouponRelease> releases(QStringLiteral("coupon release"));
    return releases;
}

// Holds one record per order, with the texts of its coupons together in a list.
const PendingChanges<UnreleasedCoupons>& unreleased() {
    static const PendingChanges<UnreleasedCoupons> kept(settings::unreleasedCouponsKind);
    return kept;
}

// Order 12 with coupon "A7" gives "12.A7". The number has no dot, so the first dot ends it and two
// different pairs cannot share a subject, even when a coupon id holds dots itself.
QString releaseSubject(qint64 orderId, const QString& couponId) {
    return QString::number(orderId) + QLatin1Char('.') + couponId;
}

// Arrived once the order's coupons no longer hold it.
QCoro::Task<Evidence<bool>> findRelease(std::shared_ptr<OrderRepository> orders, OrderModel order, QString couponId) {
    // A read that throws leaves through the co_await, so it yields no verdict at all.
    auto reading = orders->getProductCheckout(order);
    const ProductCheckoutResponse reply = co_await std::move(reading);
    // A checkout without coupons counts as released, since any_of over an empty list is false.
    const bool held = std::any_of(reply.coupons.begin(), reply.coupons.end(),
                                  [&couponId](const CustomerPolicyModel& coupon) { return coupon.id == couponId; });
    co_return Evidence<bool>{.verdict = held ? Reconciled::notArrived : Reconciled::arrived};
}

} // namespace

CouponRelease::CouponRelease(std::shared_ptr<CouponRepository> coupons, std::shared_ptr<OrderRepository> orders,
                             std::shared_ptr<Clock> clock, SettleWindow window)
    : m_coupons(std::move(coupons)), m_orders(std::move(orders)), m_clock(std::move(clock)), m_window(window) {}

bool CouponRelease::hasPending(qint64 orderId, const QString& couponId) {
    return pendingReleases().isPending(releaseSubject(orderId, couponId));
}

void CouponRelease::keepUnreleased(qint64 orderId, const QStringList& failures) const {
    // Without this an empty call would still write a record for the order.
    if (failures.isEmpty())
        return;
    try {
        // The earlier texts go in front: with "a" kept and "b" failing now, the record holds "a",
        // "b". When the earlier ones cannot be read, unreleasedOf gives an empty list and only the
        // new ones are recorded.
        const QStringList earlier = unreleasedOf(orderId);
        unreleased().record(
            QString::number(orderId),
            UnreleasedCoupons{.orderId = orderId, .failures = earlier + failures, .sentAt = m_clock->now()});
    } catch (...) {
        logFailure(lcCore,
                   QStringLiteral("Coupons of the order were not released and that was not kept: ") +
                       failures.join(QStringLiteral("; ")),
                   std::current_exception());
    }
}

QStringList CouponRelease::unreleasedOf(qint64 orderId) {
    try {
        const std::optional<UnreleasedCoupons> kept = unreleased().find(QString::number(orderId));
        return kept ? QStringList(kept->failures) : QStringList();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The unreleased coupons of the order were not read"),
                   std::current_exception());
        return {};
    }
}

QStringList CouponRelease::takeUnreleased(qint64 orderId) {
    const QStringList failures = unreleasedOf(orderId);
    // An unreadable record also comes back as an empty list, so it is not forgotten here and a
    // later call can still find it.
    if (!failures.isEmpty())
        unreleased().forgetSettled(QString::number(orderId));
    return failures;
}

QCoro::Task<void> CouponRelease::release(OrderModel order, QString couponId, std::function<void()> onChecking) {
    // The steps capture these copies instead of this, and no member is read after the co_await, so
    // the steps do not depend on the service staying alive.
    const std::shared_ptr<CouponRepository> coupons = m_coupons;
    const std::shared_ptr<OrderRepository> orders = m_orders;
    const std::shared_ptr<Clock> clock = m_clock;
    ChangeRule<PendingCouponRelease, bool> rule{
        .store = pendingReleases(),
        .subject = releaseSubject(order.id, couponId),
        .intend = [order, couponId, clock]() -> QCoro::Task<PendingCouponRelease> {
            // The clock is read when this step runs, not when the rule is built.
            co_return PendingCouponRelease{.orderId = order.id, .couponId = couponId, .sentAt = clock->now()};
        },
        .send = [coupons, order,
                 couponId](PendingCouponRelease) { return coupons->unblockCouponCode(couponId, order); },
        .readBack = [orders, order, couponId](PendingCouponRelease) { return findRelease(orders, order, couponId); },
        .lateReply = {},
        .arrived = {},
        .onChecking = std::move(onChecking)};
    auto running = runChange(std::move(rule), m_window, m_clock);
    const ChangeResult<PendingCouponRelease, bool> result = co_await std::move(running);
    // Each end other than arrived leaves as an exception; returning normally is what tells the
    // caller that the coupon is off the order.
    if (result.end != ChangeEnd::arrived)
        throwChangeEnd(result.end, result.failure, S::current().request_unknown_press_again());
}

const Provider<std::shared_ptr<CouponRelease>> couponReleaseProvider{
    QStringLiteral("couponReleaseProvider"), [](Ref& ref) {
        // No window is passed, so the constructor's default SettleWindow applies.
        return std::make_shared<CouponRelease>(ref.read(couponRepositoryProvider), ref.read(orderRepositoryProvider),
                                               ref.read(clockProvider));
    }};
