#pragma once

#include "base/config/enums.h"
#include "base/state/future_provider.h"
#include "base/state/subscription.h"
#include "models/order_history.h"
#include "models/responses/product_checkout_response.h"

#include <QWidget>

#include <functional>

class ProviderContainer;
class QVBoxLayout;
class SwitchButton;

// The kitchen status label of a line: "Cancel" for a cancelled line, else its status name.
QString kitchenStatusText(const ProductHistory& line);

// The turns in which an order's dishes were sent to the kitchen or cancelled, newest turn first, each with its
// lines and, when the restaurant uses the kitchen display, each line's kitchen status. "No data" without turns.
class ViewOrderHistoryWidget : public QWidget {
    Q_OBJECT
public:
    ViewOrderHistoryWidget(QList<OrderHistory> turns, ProviderContainer& container, QWidget* parent = nullptr);

    // The turns as shown, in order.
    const QList<OrderHistory>& turns() const { return m_turns; }

private:
    QList<OrderHistory> m_turns;
};

// "View order - cancellation history" and a switch, on while the history is shown; flipping it calls the
// callback with the new position.
class ButtonSwitchViewProductSelectedWidget : public QWidget {
    Q_OBJECT
public:
    ButtonSwitchViewProductSelectedWidget(ViewProductSelected view, std::function<void(bool)> onChanged,
                                          QWidget* parent = nullptr);

    void setView(ViewProductSelected view);
    SwitchButton* switchButton() const { return m_switch; }

private:
    SwitchButton* m_switch;
};

// The lines of one dish over an order's turns, newest turn first, each carrying the time of its turn; a
// cancellation line carries its turn's notes. It stands in for the product helper's history until the menu
// subsystem provides it.
QList<ProductHistory> productHistoryOfItem(const QList<OrderHistory>& turns, qint64 itemId);

// Every order and cancellation of one dish in the selected order, from the ordered lines of that order
// (the provider the table-orders screens supply). Nothing while they load, an error line with a retry when
// they fail; during a reload the last result stays.
class ProductHistoryWidget : public QWidget {
    Q_OBJECT
public:
    ProductHistoryWidget(qint64 itemId, const FutureProvider<ProductCheckoutResponse>& checkout,
                         ProviderContainer& container, QWidget* parent = nullptr);

    enum class Shown { nothing, error, empty, lines };
    Shown shown() const { return m_shown; }

private:
    void showValue();
    void clear();

    qint64 m_itemId;
    const FutureProvider<ProductCheckoutResponse>& m_checkout;
    ProviderContainer& m_container;
    Subscription m_subscription;
    QVBoxLayout* m_column;
    Shown m_shown = Shown::nothing;
};
