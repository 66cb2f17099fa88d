#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>

class CartNotifier;
class ProductCheckoutLineWidget;
class ProviderContainer;
class QScrollArea;
class QVBoxLayout;

// The cart's second tab: what the selected order has already ordered, the dishes granted by promotions
// first, lines fully granted left out; or, by the switch, the history of calls and cancellations. Pulling it
// down reloads the ordered data.
class ProductSelectedWidget : public QWidget {
    Q_OBJECT
public:
    ProductSelectedWidget(ProviderContainer& container, std::shared_ptr<CartNotifier> cart, QWidget* parent = nullptr);

    enum class Shown { loading, error, empty, lines, history };
    Shown shown() const { return m_shown; }
    QList<ProductCheckoutLineWidget*> lines() const;

private:
    void refresh();

    ProviderContainer& m_container;
    std::shared_ptr<CartNotifier> m_cart;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    Shown m_shown = Shown::loading;
    Subscription m_ordered;
    Subscription m_view;
};
