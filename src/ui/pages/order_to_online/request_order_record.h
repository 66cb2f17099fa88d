#pragma once

#include "ui/pages/order_to_online/order_to_online_state.h"
#include "ui/pages/order_to_online/request_status_widgets.h"

#include <QWidget>

#include <memory>

class OrderToOnlinePageNotifier;

// One requested dish: its tick box while the request waits, picture, name, quantity, the guest's note and
// the cashier's note. A tap on a waiting request's row ticks or unticks the dish.
class RequestOrderItem : public TapArea {
    Q_OBJECT
public:
    RequestOrderItem(const RequestOrderModel& request, const RequestOrderItemModel& item, bool selected,
                     std::function<void()> onTap, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }

private:
    bool m_selected;
};

// The card of one request: its turn, status, age, time and sender, the notes of a processed request, the
// "Select all" row of a waiting request with several dishes, and its dishes.
class RequestOrderRecord : public QWidget {
    Q_OBJECT
public:
    RequestOrderRecord(RequestOrderModel request, std::shared_ptr<OrderToOnlinePageNotifier> notifier,
                       QWidget* parent = nullptr);

    const RequestOrderModel& request() const { return m_request; }

private:
    QWidget* header();
    QWidget* selectAllRow(bool checked);

    RequestOrderModel m_request;
    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
};

// Whether the ticked dishes name exactly the product codes of the request's dishes.
bool selectsAllOf(const QList<RequestOrderItemModel>& ticked, const RequestOrderModel& request);
// The request's dishes that are not among the ticked ones (by id and product code), in the request's order.
QList<RequestOrderItemModel> untickedOf(const QList<RequestOrderItemModel>& ticked, const RequestOrderModel& request);
