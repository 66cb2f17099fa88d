#pragma once

#include "base/config/enums.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "models/order_offline.h"

#include <QString>

#include <memory>
#include <optional>

struct OrderOfflinePageState {
    std::optional<OrderOffline> orderOfflineSelected;
    ViewProductSelected viewProductSelected = ViewProductSelected::normal;
    QString search;

    bool operator==(const OrderOfflinePageState&) const = default;
};

// The snapshot shown, the view of its lines and the search of the offline-order history.
class OrderOfflineNotifier : public Notifier<OrderOfflinePageState> {
public:
    // Shows the snapshot's lines first.
    void onChangeOrderSelect(const OrderOffline& snapshot);
    // The text as given; the page trims it.
    void changeSearch(const QString& text);
    // Between the lines and the history of sends and cancellations.
    void changeViewProduct();
};

// Lives as long as the page.
extern const Provider<std::shared_ptr<OrderOfflineNotifier>> orderOfflinePageProvider;
