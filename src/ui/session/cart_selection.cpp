#include "ui/session/cart_selection.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/rules/line_quantity.h"
#include "core/storages/local_storage.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

// The store reads, changes and writes the selection in one synchronous step, so the next read sees it.

namespace {

// None when the store took the change; a refusal (a line that is gone, a full line) is logged and its text given.
template <typename Change>
std::optional<QString> changeSelection(Change change) {
    try {
        change();
        return std::nullopt;
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The local selection was not changed"), std::current_exception());
        return S::current().an_error_occurred();
    }
}

// Whether the order's line of the product already holds the most a line may.
bool lineIsFull(qint64 orderId, const ProductModel& product) {
    const std::optional<ProductSelectingModel> entry = LocalStorage::getProductsSelectingOf(orderId);
    if (!entry)
        return false;
    for (const ProductModel& line : entry->products) {
        if (line.id == product.id)
            return line.numberSelecting >= kMaxLineQuantity;
    }
    return false;
}

} // namespace

CartSelection::CartSelection(std::shared_ptr<OrderSelection> selection, std::shared_ptr<SessionEvents> events,
                             std::shared_ptr<KitchenSend> kitchen)
    : m_selection(std::move(selection)), m_events(std::move(events)), m_kitchen(std::move(kitchen)) {}

std::optional<QString> CartSelection::addProductToOrder(const ProductModel& product) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().noOrderSelect();
    bool full = false;
    const std::optional<QString> refusal = changeSelection([&] {
        full = lineIsFull(order->id, product);
        if (!full)
            LocalStorage::addProductsSelecting(order->id, product);
    });
    if (full)
        return S::current().quantity_too_large(QString::number(kMaxLineQuantity));
    return refusal;
}

std::optional<QString> CartSelection::removeProductInOrder(const ProductModel& product) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    return changeSelection([&] { LocalStorage::removeProductsSelecting(order->id, product); });
}

std::optional<QString> CartSelection::deleteProductInOrder(const ProductModel& product) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    return changeSelection([&] { LocalStorage::deleteProductsSelecting(order->id, product); });
}

std::optional<QString> CartSelection::updateProductInOrder(const ProductModel& product, std::optional<QString> note,
                                                           std::optional<qint64> quantity) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    return changeSelection([&] { LocalStorage::updateProductsSelecting(order->id, product, note, quantity); });
}

QCoro::Task<KitchenSendOutcome> CartSelection::sendToKitchen(PrintRetryAsk askRetry, QString note,
                                                             QList<ProductModel> products) {
    using Kind = KitchenSendOutcome::Kind;
    const std::optional<OrderModel> order = m_selection->getOrderSelect();
    if (!order)
        co_return KitchenSendOutcome{.kind = Kind::refused, .text = S::current().noOrderSelect()};
    // Refused before it takes a cover: its end would close the progress of the send that runs.
    if (m_kitchen->isSending())
        co_return KitchenSendOutcome{.kind = Kind::refused, .text = S::current().sendingDishesToKitchen()};
    // The send outlives the screen that started it; the events stay while it runs.
    const std::shared_ptr<SessionEvents> events = m_events;
    const std::shared_ptr<KitchenSend> kitchen = m_kitchen;
    const ProgressCovers::Hold cover = events->coverWith(HomeEvent::processOrder);
    const auto onStep = [events](KitchenSendStep step) {
        events->updateEvent(step == KitchenSendStep::checkingWithServer ? HomeEvent::checkingWithServer
                                                                        : HomeEvent::processOrder);
    };
    auto sending = kitchen->send(*order, std::move(note), std::move(products), std::move(askRetry), onStep);
    const KitchenSendOutcome outcome = co_await std::move(sending);
    // Another operation that took over the event closes its own progress.
    if (!events->isDisposed() && events->state().event == HomeEvent::processOrder)
        events->updateEvent();
    co_return outcome;
}

QCoro::Task<AnswerOutcome> CartSelection::answerPendingSend(OrderModel order, bool reached, ConfirmAnswer confirm) {
    const std::shared_ptr<KitchenSend> kitchen = m_kitchen;
    auto answering = kitchen->answer(std::move(order), reached, std::move(confirm));
    co_return co_await std::move(answering);
}

const Provider<std::shared_ptr<CartSelection>> cartSelectionProvider{
    QStringLiteral("cartSelectionProvider"), [](Ref& ref) {
        return std::make_shared<CartSelection>(ref.read(orderSelectionProvider), ref.read(sessionEventsProvider),
                                               ref.read(kitchenSendProvider));
    }};
