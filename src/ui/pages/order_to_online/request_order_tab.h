#pragma once

#include "base/state/subscription.h"
#include "ui/pages/order_to_online/order_to_online_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class ChatContent;
class OrderToOnlinePageNotifier;
class QScrollArea;
class QStackedWidget;
class QLabel;

// The requests of the selected order under the page's header: the list filtered and sorted as the state
// says, Confirm and Cancel for the ticked dishes, pull-to-refresh, and the chat column while it is shown.
class RequestOrderTab : public QWidget {
    Q_OBJECT
public:
    explicit RequestOrderTab(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

private:
    // The requests the list shows now.
    QList<RequestOrderModel> requests() const;
    // What the list is drawn from.
    struct ListInputs {
        QList<O2OOrderModel> datas;
        std::optional<OrderModel> selectedOrder;
        RequestProcessingStatus filterStatus;
        bool sortByOrderTime;
        QList<RequestOrderItemModel> orderItems;
        std::optional<JsonValue> requestOrderId;
        bool operator==(const ListInputs&) const = default;
    };
    static ListInputs listInputs(const OrderToOnlineState& state);

    void showRequests();
    void showChat();
    // The names of the ticked request's dishes that are not ticked, joined; empty when all are.
    QString untickedNames() const;
    QCoro::Task<> confirm();
    void cancel();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    QStackedWidget* m_pages;
    QWidget* m_emptyPage;
    QLabel* m_emptyText;
    QWidget* m_actions;
    QScrollArea* m_list;
    QWidget* m_chatColumn;
    ChatContent* m_chat;
    Subscription m_listFollow;
    Subscription m_chatFollow;
    Subscription m_chatShownFollow;
};
