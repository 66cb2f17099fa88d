#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>

class CartNotifier;
class ProviderContainer;
class QVBoxLayout;

// The totals of the cart's side panel: on the first tab the amount of the dishes being selected, on the second
// the back end's bill preview of the order; nothing without a selected order.
class CartTotalAmountPreviewWidget : public QWidget {
    Q_OBJECT
public:
    CartTotalAmountPreviewWidget(ProviderContainer& container, std::shared_ptr<CartNotifier> cart,
                                 QWidget* parent = nullptr);

private:
    void refresh();

    ProviderContainer& m_container;
    std::shared_ptr<CartNotifier> m_cart;
    QVBoxLayout* m_column;
    Subscription m_tab;
    Subscription m_selection;
    Subscription m_order;
};
