#pragma once

#include "base/state/subscription.h"
#include "ui/shared/widgets/cart_info_widget.h"

#include <QWidget>

class ProviderContainer;
class QLabel;

// The bar under the split view's product list: who works, in which sell mode, whether the realtime link is
// up (long press: account switch); the selected order (long press: its options); the cart summary.
class MenuFooterWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuFooterWidget(ProviderContainer& container, QWidget* parent = nullptr);
    static constexpr int kHeight = 68;

    QString waiterText() const;
    QString orderText() const;
    bool realtimeConnected() const { return m_connected; }
    CartInfoWidget* cartInfo() const { return m_cart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ProviderContainer& m_container;
    QLabel* m_waiter;
    QLabel* m_mode;
    QLabel* m_dot;
    QLabel* m_order;
    CartInfoWidget* m_cart;
    bool m_connected = false;
    Subscription m_login;
    Subscription m_typeOrder;
    Subscription m_realtime;
    Subscription m_selectedOrder;
};

// The floating cart button of the full-screen menu: the same summary on the main colour.
class FScreenCartInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit FScreenCartInfoWidget(ProviderContainer& container, QWidget* parent = nullptr);
    CartInfoWidget* cartInfo() const { return m_cart; }

private:
    CartInfoWidget* m_cart;
};
