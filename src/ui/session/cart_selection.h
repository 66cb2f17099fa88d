#pragma once

#include "base/state/provider.h"
#include "core/services/kitchen_send.h"
#include "models/product_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class OrderSelection;
class SessionEvents;

// The local selection of the selected order (the dishes not yet sent) and its send to the kitchen. The only
// writer of the stored selection besides the menu's re-basing.
class CartSelection {
public:
    CartSelection(std::shared_ptr<OrderSelection> selection, std::shared_ptr<SessionEvents> events,
                  std::shared_ptr<KitchenSend> kitchen);

    // Each answers none on success, else the text to show; the stored selection already shows the change when
    // it returns. A change the store refuses (a line that is gone, one more on a full line) leaves it as it was.
    std::optional<QString> addProductToOrder(const ProductModel& product);
    std::optional<QString> removeProductInOrder(const ProductModel& product);
    std::optional<QString> deleteProductInOrder(const ProductModel& product);
    std::optional<QString> updateProductInOrder(const ProductModel& product, std::optional<QString> note = std::nullopt,
                                                std::optional<qint64> quantity = std::nullopt);

    // Sends the products to the kitchen for the selected order under the send's progress cover; asks askRetry
    // before each new attempt at a ticket. A second call while one runs is refused and sends nothing.
    QCoro::Task<KitchenSendOutcome> sendToKitchen(PrintRetryAsk askRetry, QString note, QList<ProductModel> products);
    bool isSendingToKitchen() const { return m_kitchen->isSending(); }
    // The waiter's answer for the order's send whose outcome is not known (see KitchenSend::answer). Fails when the
    // store refuses it.
    QCoro::Task<AnswerOutcome> answerPendingSend(OrderModel order, bool reached, ConfirmAnswer confirm);

private:
    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<SessionEvents> m_events;
    std::shared_ptr<KitchenSend> m_kitchen;
};

extern const Provider<std::shared_ptr<CartSelection>> cartSelectionProvider;
