#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "models/order_model.h"
#include "models/reservation_model.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class OnlineRequests;
class OrderChanges;
class OrderSelection;
class ProviderContainer;
class QComboBox;
class QVBoxLayout;

// The waiter's orders: which one is current, a new one, and the actions on the current one (tables,
// transfer, reservation, cancel, put aside).
class OrderOptionDialog : public AppDialog {
    Q_OBJECT
public:
    OrderOptionDialog(ProviderContainer& container, const QString& sellMode, QWidget* parent = nullptr);

    // Whether the reservation change may close its list; asks about the reservation's customer.
    QCoro::Task<std::optional<bool>> confirmReservationChange(OrderModel order, std::optional<ReservationModel> item,
                                                              std::optional<ReservationModel> itemInit,
                                                              QWidget* context);

private:
    void showOrders(const AsyncValue<QList<OrderModel>>& orders);
    void showCurrentOrder();
    QCoro::Task<> createOrder();
    QCoro::Task<> updateTables();
    QCoro::Task<> transfer();
    QCoro::Task<> cancelOrder();
    QCoro::Task<> changeReservation();
    QCoro::Task<> attachReservationCustomer(qint64 orderId, QString phone, QWidget* context);
    // Tells "Please select order first!" when there is no current order.
    bool hasCurrentOrder();

    ProviderContainer& m_container;
    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<OrderChanges> m_changes;
    std::shared_ptr<OnlineRequests> m_requests;
    bool m_useReservation = false;
    bool m_busy = false;
    std::vector<Subscription> m_subscriptions;
    QVBoxLayout* m_body = nullptr;
    QComboBox* m_orders = nullptr;
    QWidget* m_current = nullptr;
    QList<OrderModel> m_orderList;
};

// Shows the dialog and returns at once.
void showOrderOptionDialog(QWidget* context);
