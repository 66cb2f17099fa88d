/*
 * Gives the menu screen its links to the rest of the application and the order figures it shows.
 * Dish changes go through changeStoredSelection into the local storage of the selected order; the
 * other links show one common notice. The remaining providers hand out fixed values.
 */
#include "features/pages/menu/menu_home_links.h"

#include "core/logging/log_categories.h"
#include "core/logging/log_failure.h"
#include "core/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "features/widgets/show_snackbar.h"
#include "generated/l10n.h"

namespace {

// An empty result means success; otherwise it holds the text to show. There is no co_await in it,
// so the change is already made when the caller receives the task.
QCoro::Task<std::optional<QString>> changeStoredSelection(ProviderContainer* container, SelectionChange change,
                                                          ProductModel dish, qint64 quantity) {
    // Read at each call, so a change goes to the order selected at that moment.
    const auto order = container->read(selectedOrderProvider);
    if (!order)
        co_return S::current().noOrderSelect();
    try {
        // Only set passes the quantity on. The other changes ignore it, so add with a quantity of
        // 5 is still a single addProductsSelecting call.
        switch (change) {
        case SelectionChange::add:
            LocalStorage::addProductsSelecting(order->id, dish);
            break;
        case SelectionChange::remove:
            LocalStorage::removeProductsSelecting(order->id, dish);
            break;
        case SelectionChange::removeLine:
            LocalStorage::deleteProductsSelecting(order->id, dish);
            break;
        case SelectionChange::set:
            LocalStorage::updateProductsSelecting(order->id, dish, std::nullopt, quantity);
            break;
        }
    } catch (...) {
        // The exception ends here: its details go to the log, and the caller gets only a general
        // message.
        logFailure(lcUi, "The selection of the order did not change", std::current_exception());
        co_return S::current().an_error_occurred();
    }
    co_return std::nullopt;
}

void showNotAvailableYet(QWidget* context) {
    showDoneSnackBar(context, notAvailableYetText());
}

} // namespace

QString notAvailableYetText() {
    return QStringLiteral("Chức năng này chưa có trong phiên bản này");
}

const Provider<std::shared_ptr<const MenuHomeLinks>> menuHomeLinksProvider{
    QStringLiteral("menuHomeLinksProvider"), [](Ref& ref) {
        auto links = std::make_shared<MenuHomeLinks>();
        // The link below keeps this pointer, so the container must outlive every copy of the link.
        ProviderContainer* container = &ref.container();
        links->changeSelection = [container](SelectionChange change, ProductModel dish, qint64 quantity) {
            return changeStoredSelection(container, change, std::move(dish), quantity);
        };
        links->openCheckout = showNotAvailableYet;
        links->openCart = showNotAvailableYet;
        links->openAccountSwitch = showNotAvailableYet;
        links->openOrderOptions = showNotAvailableYet;
        links->openRestaurantInfo = showNotAvailableYet;
        // This link takes a second argument, so a lambda drops it to fit the one-argument notice.
        links->openOnlineOrders = [](QWidget* context, std::optional<qint64>) {
            showNotAvailableYet(context);
        };
        // Published as a pointer to const, so the screens sharing the links cannot replace one for
        // the others.
        return std::shared_ptr<const MenuHomeLinks>(std::move(links));
    }};

// The task finishes at once with a default-constructed response, so readers get a value without
// any request being made.
const FutureProvider<ProductCheckoutResponse> menuOrderedLinesProvider{
    QStringLiteral("menuOrderedLinesProvider"), [](Ref&) -> QCoro::Task<ProductCheckoutResponse> {
        co_return ProductCheckoutResponse();
    }};

const FutureProvider<double> menuOrderedAmountProvider{QStringLiteral("menuOrderedAmountProvider"),
                                                       [](Ref&) -> QCoro::Task<double> {
                                                           co_return 0.0;
                                                       }};

const Provider<int> menuOnlineRequestCountProvider{QStringLiteral("menuOnlineRequestCountProvider"), [](Ref&) {
                                                       return 0;
                                                   }};

const Provider<bool> menuSmallDeviceProvider{QStringLiteral("menuSmallDeviceProvider"), [](Ref&) {
                                                 return false;
                                             }};
