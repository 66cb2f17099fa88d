#include "ui/pages/order_offline/order_offline_notifier.h"

void OrderOfflineNotifier::onChangeOrderSelect(const OrderOffline& snapshot) {
    auto next = state();
    next.orderOfflineSelected = snapshot;
    next.viewProductSelected = ViewProductSelected::normal;
    setState(std::move(next));
}

void OrderOfflineNotifier::changeSearch(const QString& text) {
    auto next = state();
    next.search = text;
    setState(std::move(next));
}

void OrderOfflineNotifier::changeViewProduct() {
    auto next = state();
    next.viewProductSelected = next.viewProductSelected == ViewProductSelected::normal
                                   ? ViewProductSelected::orderHistory
                                   : ViewProductSelected::normal;
    setState(std::move(next));
}

const Provider<std::shared_ptr<OrderOfflineNotifier>> orderOfflinePageProvider{
    QStringLiteral("orderOfflinePageProvider"), [](Ref&) { return std::make_shared<OrderOfflineNotifier>(); },
    ProviderLifetime::autoDispose};
