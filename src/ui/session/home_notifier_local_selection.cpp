#include "ui/session/home_notifier.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/storages/local_storage.h"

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

std::optional<QString> HomeNotifier::addProductToOrder(const ProductModel& product) {
    const auto& order = state().orderSelect;
    if (!order)
        return S::current().noOrderSelect();
    changeSelection([&] { LocalStorage::addProductsSelecting(order->id, product); });
    return std::nullopt;
}

std::optional<QString> HomeNotifier::removeProductInOrder(const ProductModel& product) {
    const auto& order = state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    changeSelection([&] { LocalStorage::removeProductsSelecting(order->id, product); });
    return std::nullopt;
}

std::optional<QString> HomeNotifier::deleteProductInOrder(const ProductModel& product) {
    const auto& order = state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    changeSelection([&] { LocalStorage::deleteProductsSelecting(order->id, product); });
    return std::nullopt;
}

std::optional<QString> HomeNotifier::updateProductInOrder(const ProductModel& product, std::optional<QString> note,
                                                          std::optional<qint64> quantity) {
    const auto& order = state().orderSelect;
    if (!order)
        return S::current().an_error_occurred();
    changeSelection([&] { LocalStorage::updateProductsSelecting(order->id, product, note, quantity); });
    return std::nullopt;
}
