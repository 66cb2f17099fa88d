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
// bill of the order is pending, nothing is posted: the press checks it again. A bill found posted, whoever found
// it and whatever page is open, is kept as paid until the paid clean-up has run, which the service runs itself, and
// known posted (posted_bills) until a read of the open orders shows the order gone: it is never posted again.
class BillPost {
public:
    BillPost(std::shared_ptr<OrderRepository> repository, std::shared_ptr<Clock> clock, SettleWindow window = {});

    // Posts the bill, recorded as pending first; settles a pending bill of the order instead, posting nothing, and
    // ends at once, posting nothing, for a bill known posted. Ends when the bill is known posted; otherwise fails with
    // the text to show, beside the back end's message.
    // `onChecking` is told when the read-back starts.
    QCoro::Task<void> post(PaymentParam param, std::function<void()> onChecking);
    // The cashier's answer for the order's pending bill, taken once the engine's own evidence cannot tell (see
    // answerChange): paid (the printed bill says so; the paid clean-up runs) or not paid (the next press
    // posts again; not taken once the order left the open orders). Fails when the store refuses.
    QCoro::Task<AnswerOutcome> answer(qint64 orderId, bool paid, ConfirmAnswer confirm);
    // The paid clean-up of the order: its checkout aids and bill photos, each on its own, then in one transaction
    // its kept payment, its payment request without a reply and its bill record, the bill kept as posted instead.
    // Until that is written the bill stays recorded as paid, and the next press runs the clean-up again instead of
    // posting.
    static void cleanUpPaid(qint64 orderId);
    // A read of the open orders found the order gone: the clean-up still due of its posted bill runs, and the bill is
    // no longer kept as posted. A bill whose outcome is not known stays. Fails when the store refuses.
    static void orderLeft(qint64 orderId);
    // Whether a bill of the order is pending (also when its record cannot be read): the press checks it again.
    static bool hasPending(qint64 orderId);
    // The order's pending bill, for the screen to name; none when there is none. Fails when it cannot be read.
    static std::optional<PendingBillPost> pendingOf(qint64 orderId);
    // Whether the order's bill is known posted on this server (also when that cannot be read): a press posts nothing.
    static bool isPosted(qint64 orderId);
    // The order's bill on record: the pending one, else the one known posted; none when there is none or what it was
    // is not known. Fails when it cannot be read.
    static std::optional<PendingBillPost> billOnRecord(qint64 orderId);
    // What the last read-back of the order's pending bill found.
    static ChangeFinding findingOf(qint64 orderId);
    // The bill's timing, also of the reads before it goes.
    const SettleWindow& window() const { return m_window; }

private:
    // Known posted with nothing of it on record any more: a press posts nothing. A store that cannot be read is left
    // to the engine, which tells it.
    static bool postedBefore(qint64 orderId);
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
