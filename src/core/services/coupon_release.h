#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/coupon_repository.h"
#include "core/network/repositories/order_repository.h"
#include "models/order_model.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The release of a coupon from an order, carried out once per intention by the change engine. Before it goes it is
// recorded in the settings store under the order and the coupon; it is settled only by evidence: its reply, or a read
// of the order whose coupons no longer hold it, or reads that still find it there once the window's bound has passed
// since it was first sent (it is then forgotten, and the next press sends it again). While a release of the coupon is
// pending, nothing is sent: the press reads the order back.
class CouponRelease {
public:
    CouponRelease(std::shared_ptr<CouponRepository> coupons, std::shared_ptr<OrderRepository> orders,
                  std::shared_ptr<Clock> clock, SettleWindow window = {});

    // Releases the coupon, or settles its pending release. Ends when it is known released; otherwise fails with
    // the text to show (refused, not found or still unknown, beside the back end's message). `onChecking` is told
    // when the read-back starts.
    QCoro::Task<void> release(OrderModel order, QString couponId, std::function<void()> onChecking);
    // Whether a release of the order's coupon is pending (also when its record cannot be read).
    static bool hasPending(qint64 orderId, const QString& couponId);
    // Keeps the texts of releases that failed after their page had closed, for the order's next checkout; a failure
    // to keep them is logged with them.
    void keepUnreleased(qint64 orderId, const QStringList& failures) const;
    // The texts kept for the order, forgotten once read; none when there are none or they cannot be read.
    static QStringList takeUnreleased(qint64 orderId);
    // The texts kept for the order, left kept.
    static QStringList unreleasedOf(qint64 orderId);

private:
    std::shared_ptr<CouponRepository> m_coupons;
    std::shared_ptr<OrderRepository> m_orders;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
};

// The coupon release over the coupon and order repositories and the app's clock.
extern const Provider<std::shared_ptr<CouponRelease>> couponReleaseProvider;
