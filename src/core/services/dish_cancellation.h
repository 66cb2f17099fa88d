#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/order_repository.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "models/order_model.h"
#include "models/product_checkout_model.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The cancellation of ordered dishes: the lines and their cancellation ticket (with a kitchen display, only the
// lines that do not wait for it), the request made once per intention with its read-back, and the ticket with
// its retries. Ends as a kitchen send does, in a typed outcome; never fails.
//
// Before its request goes, a cancellation is recorded in the settings store as pending, with the order's last
// round and its waiting cancel requests read just before. It is settled only by evidence: its reply; or a
// read-back in which the rounds after that one and the new cancel requests that carry its reason cancel exactly
// its units (more mean another cancellation could be ours, and nothing is told); or read-backs that find none
// once the window's bound has passed since it was sent (it is then forgotten, and the next press sends again).
// While it is pending, every cancellation of the order reads it back and sends nothing new.
class DishCancellation {
public:
    DishCancellation(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine,
                     std::shared_ptr<Clock> clock, SettleWindow window = {});

    // Cancels the lines' quantityCancel units of the order for the reason, asking `askRetry` before each new
    // attempt at the ticket and telling `onStep` when it reads the server back. When a cancellation of the order
    // is pending, that one is read back (and its ticket printed once found) instead.
    QCoro::Task<KitchenSendOutcome> cancel(OrderModel order, QString reason, QList<ProductCheckoutModel> lines,
                                           bool kitchenDisplay, PrintRetryAsk askRetry,
                                           std::function<void(KitchenSendStep)> onStep = {});

    // Whether the line's cancellation waits for the kitchen display's confirmation.
    static bool waitsForKitchenDisplay(const ProductCheckoutModel& line) { return line.cancelType != 0; }
    // Whether a cancellation of the order is pending (also when its record cannot be read).
    static bool hasPending(qint64 orderId);

private:
    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
    // The orders whose cancellation was answered here while its record stayed: its ticket was already handled.
    std::shared_ptr<QSet<qint64>> m_answered = std::make_shared<QSet<qint64>>();
};

extern const Provider<std::shared_ptr<DishCancellation>> dishCancellationProvider;
