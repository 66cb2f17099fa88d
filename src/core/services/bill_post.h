#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/changes/change_engine.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/order_repository.h"
#include "models/order_model.h"
#include "models/pending_bill_post.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The bill post of an order, carried out once per intention by the change engine. Before the bill goes, its
// intention is recorded in the settings store under the order. It is settled by the post's reply (also a late
// one, on any later press within its bound), or by the cashier's answer: no read of the back end says whether a
// bill was posted (an order still open may hold it, one that left this account's orders may have been paid,
// handed to another waiter or changed on another device), so reads only choose what the cashier is told. While a
// bill of the order is pending, nothing is posted: the press checks it again.
class BillPost {
public:
    BillPost(std::shared_ptr<OrderRepository> repository, std::shared_ptr<Clock> clock, SettleWindow window = {});

    // Posts the bill, recorded as pending first; settles a pending bill of the order instead, posting nothing.
    // Ends when the bill is known posted; otherwise fails with the text to show, beside the back end's message.
    // `onChecking` is told when the read-back starts.
    QCoro::Task<void> post(PaymentParam param, std::function<void()> onChecking);
    // The cashier's answer for the order's pending bill, taken once the engine's own evidence cannot tell (see
    // answerChange): paid (the printed bill says so; the caller runs the paid clean-up) or not paid (the next press
    // posts again; not taken once the order left the open orders). Fails when the store refuses.
    QCoro::Task<AnswerOutcome> answer(qint64 orderId, bool paid, ConfirmAnswer confirm);
    // Whether a bill of the order is pending (also when its record cannot be read): the press checks it again.
    static bool hasPending(qint64 orderId);
    // The order's pending bill, for the screen to name; none when there is none. Fails when it cannot be read.
    static std::optional<PendingBillPost> pendingOf(qint64 orderId);
    // What the last read-back of the order's pending bill found.
    static ChangeFinding findingOf(qint64 orderId);

private:
    // The change engine's rule for the bill; `orderLeft` is told whether a read found the order gone from the open
    // orders.
    ChangeRule<PendingBillPost, bool> rule(PaymentParam param, std::shared_ptr<bool> orderLeft,
                                           std::function<void()> onChecking) const;

    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
};

// The bill post over the order repository and the app's clock.
extern const Provider<std::shared_ptr<BillPost>> billPostProvider;
