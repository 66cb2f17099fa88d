#include "ui/session/cart_selection.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/local_storage.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

// The store reads, changes and writes the selection in one synchronous step, so the next read sees it.

namespace {

// The caller has its answer either way; a store that fails (a line that is gone) is logged.
template <typename Change>
void changeSelection(Change change) {
    try {
        change();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The local selection was not changed"), std::current_exception());
    }
}

} // namespace

CartSelection::CartSelection(std::shared_ptr<OrderSelection> selection, std::shared_ptr<SessionEvents> events,
                             std::shared_ptr<KitchenSend> kitchen)
    : m_selection(std::move(selection)), m_events(std::move(events)), m_kitchen(std::move(kitchen)) {}

std::optional<QString> CartSelection::addProductToOrder(const ProductModel& product) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().noOrderSelect();
    changeSelection([&] { LocalStorage::addProductsSelecting(order->id, product); });
    return std::nullopt;
}

std::optional<QString> CartSelection::removeProductInOrder(const ProductModel& product) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    changeSelection([&] { LocalStorage::removeProductsSelecting(order->id, product); });
    return std::nullopt;
}

std::optional<QString> CartSelection::deleteProductInOrder(const ProductModel& product) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    changeSelection([&] { LocalStorage::deleteProductsSelecting(order->id, product); });
    return std::nullopt;
}

std::optional<QString> CartSelection::updateProductInOrder(const ProductModel& product, std::optional<QString> note,
                                                           std::optional<qint64> quantity) {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    changeSelection([&] { LocalStorage::updateProductsSelecting(order->id, product, note, quantity); });
    return std::nullopt;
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

const Provider<std::shared_ptr<CartSelection>> cartSelectionProvider{
    QStringLiteral("cartSelectionProvider"), [](Ref& ref) {
        return std::make_shared<CartSelection>(ref.read(orderSelectionProvider), ref.read(sessionEventsProvider),
                                               ref.read(kitchenSendProvider));
    }};
