#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/order_repository.h"
#include "models/order_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The bill post of an order, made once per intention. Before the bill goes, its intention is recorded in the
// settings store under the order; it is settled only by evidence: the post's reply, or read-backs that find the
// order still open on this account once the window's bound has passed since the first post (absent: forgotten,
// the next press posts again). No read of the back end says that a bill was posted: an order that is no longer
// among this account's open orders may have been paid, handed to another waiter or changed on another device,
// so it stays unknown. While a bill of the order is pending, nothing is posted: the press reads it back.
class BillPost {
public:
    BillPost(std::shared_ptr<OrderRepository> repository, std::shared_ptr<Clock> clock, SettleWindow window = {});

    // Posts the bill, recorded as pending first; reads a pending bill of the order back instead, posting nothing.
    // Ends when the bill is known posted; otherwise fails with the text to show, beside the back end's message.
    // `onChecking` is told when the read-back starts.
    QCoro::Task<void> post(PaymentParam param, std::function<void()> onChecking);
    // Whether a bill of the order is pending (also when its record cannot be read): the press reads it back.
    static bool hasPending(qint64 orderId);

private:
    QCoro::Task<void> settlePending(OrderModel order, DateTime sentAt, std::function<void()> onChecking,
                                    std::exception_ptr failure);

    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
};

// The bill post over the order repository and the app's clock.
extern const Provider<std::shared_ptr<BillPost>> billPostProvider;
