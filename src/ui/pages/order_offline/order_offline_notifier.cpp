/*
 * Changes the state of the offline-order history through update, which the list and the detail
 * listen to.
 */
#include "ui/pages/order_offline/order_offline_notifier.h"

void OrderOfflineNotifier::onChangeOrderSelect(const OrderOffline& snapshot) {
    update([&](OrderOfflinePageState& next) {
        next.orderOfflineSelected = snapshot;
        // Without this reset a newly picked order would open in the history view left by the
        // previous one.
        next.viewProductSelected = ViewProductSelected::normal;
    });
}

void OrderOfflineNotifier::changeSearch(const QString& text) {
    update([&](OrderOfflinePageState& next) { next.search = text; });
}

void OrderOfflineNotifier::changeViewProduct() {
    update([&](OrderOfflinePageState& next) {
        next.viewProductSelected = next.viewProductSelected == ViewProductSelected::normal
                                       ? ViewProductSelected::orderHistory
                                       : ViewProductSelected::normal;
    });
}

// With autoDispose the notifier lasts only while listened to, so OrderOfflinePage keeps a
// listener.
const Provider<std::shared_ptr<OrderOfflineNotifier>> orderOfflinePageProvider{
    QStringLiteral("orderOfflinePageProvider"), [](Ref&) { return std::make_shared<OrderOfflineNotifier>(); },
    ProviderLifetime::autoDispose};
