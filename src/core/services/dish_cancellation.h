#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/changes/change_engine.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/order_repository.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "models/order_history.h"
#include "models/order_model.h"
#include "models/pending_dish_cancellation.h"
#include "models/product_checkout_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// How a dish cancellation ended, and the lines it is about: those marked now, or those of the earlier
// cancellation that this press settled instead (`earlier`).
struct DishCancellationOutcome : KitchenSendOutcome {
    QList<ProductCheckoutModel> lines;
};

// The cancellation of ordered dishes: the lines and their cancellation ticket (with a kitchen display, only the
// lines that do not wait for it), the request carried out once per intention by the change engine, and the ticket
// with its retries. Ends as a kitchen send does, in a typed outcome; never fails.
//
// Before its request goes, a cancellation is recorded in the settings store as pending, with the order's last
// round and its waiting cancel requests read just before. It is settled by its reply; or by a read-back in which,
// for each dish it asks for, the rounds after that one and the new cancel requests that carry its reason cancel
// exactly its units (none for every dish: absent once the window's bound has passed; anything else cannot be told
// ours); or by the waiter's answer. Once it arrived, its record stays until its ticket was handled. While it is
// pending, a press settles it and sends nothing new.
class DishCancellation {
public:
    DishCancellation(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine,
                     std::shared_ptr<Clock> clock, SettleWindow window = {});

    // Cancels the lines' quantityCancel units of the order for the reason, asking `askRetry` before each new
    // attempt at the ticket and telling `onStep` when it reads the server back. When a cancellation of the order
    // is pending, that one is settled (and its ticket printed once found, or asked about) instead. While the order's
    // bill is frozen by a reported payment it is declined, unless it takes off exactly the units added since the
    // report to `readBack` and `readBackRounds`, the order's lines and rounds as just read back, that no cancellation
    // let through took off yet; its arrival counts them with the payment kept.
    QCoro::Task<DishCancellationOutcome> cancel(OrderModel order, QString reason, QList<ProductCheckoutModel> lines,
                                                bool kitchenDisplay, PrintRetryAsk askRetry,
                                                std::function<void(KitchenSendStep)> onStep = {},
                                                QList<ProductCheckoutModel> readBack = {},
                                                QList<OrderHistory> readBackRounds = {});
    // The waiter's answer for the order's pending cancellation, taken once the engine's own evidence cannot tell
    // (see answerChange): cancelled leaves its ticket due (asked at the next press), not cancelled forgets it.
    // Fails when the store refuses.
    QCoro::Task<AnswerOutcome> answer(OrderModel order, bool cancelled, ConfirmAnswer confirm);
    // Withdraws the order's cancel request that waits for the kitchen display: its dishes are billed again. Refused,
    // with nothing sent, while the order's bill is frozen; fails as the back end's call does.
    QCoro::Task<void> recall(qint64 orderId, qint64 cancelId);

    // Whether the line's cancellation waits for the kitchen display's confirmation.
    static bool waitsForKitchenDisplay(const ProductCheckoutModel& line) { return line.cancelType != 0; }
    // Whether a cancellation of the order is pending (also when its record cannot be read).
    static bool hasPending(qint64 orderId);
    // Whether a cancellation of the order is pending with its outcome not known (also when its record cannot be read):
    // the order's bill may yet lose its units.
    static bool awaitsOutcome(qint64 orderId);
    // The order's pending cancellation, for the screen to name; none when there is none. Fails when it cannot be
    // read.
    static std::optional<PendingDishCancellation> pendingOf(qint64 orderId);
    // What the last read-back of the order's pending cancellation found.
    static ChangeFinding findingOf(qint64 orderId);

private:
    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
};

extern const Provider<std::shared_ptr<DishCancellation>> dishCancellationProvider;
