#pragma once

#include "base/state/provider.h"
#include "core/network/repositories/order_repository.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "models/order_model.h"
#include "models/product_checkout_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The cancellation of ordered dishes: the lines and their cancellation ticket (with a kitchen display, only the
// lines that do not wait for it), the request made once per intention with its read-back, and the ticket with
// its retries. Ends as a kitchen send does, in a typed outcome; never fails.
class DishCancellation {
public:
    DishCancellation(std::shared_ptr<OrderRepository> repository, std::shared_ptr<PrintRetryEngine> engine);

    // Cancels the lines' quantityCancel units of the order for the reason, asking `askRetry` before each new
    // attempt at the ticket and telling `onStep` when it reads the server back.
    QCoro::Task<KitchenSendOutcome> cancel(OrderModel order, QString reason, QList<ProductCheckoutModel> lines,
                                           bool kitchenDisplay, PrintRetryAsk askRetry,
                                           std::function<void(KitchenSendStep)> onStep = {});

    // Whether the line's cancellation waits for the kitchen display's confirmation.
    static bool waitsForKitchenDisplay(const ProductCheckoutModel& line) { return line.cancelType != 0; }

private:
    std::shared_ptr<OrderRepository> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
};

extern const Provider<std::shared_ptr<DishCancellation>> dishCancellationProvider;
