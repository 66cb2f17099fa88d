#pragma once

#include "base/state/subscription.h"
#include "ui/pages/order_to_online/order_to_online_state.h"

#include <QWidget>

#include <memory>

class OrderToOnlinePageNotifier;
class QLabel;
class QPushButton;
class QToolButton;

// The strip over the requests: "waiting for payment" while the order is being paid, else "temporarily
// locked" with its re-check button while it is locked, else nothing.
class OrderToOnlineStatusBanner : public QWidget {
    Q_OBJECT
public:
    explicit OrderToOnlineStatusBanner(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

private:
    void follow();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    QLabel* m_text;
    QWidget* m_recheck;
    Subscription m_follow;
};

// The header row: the request filter chips, the sort toggle, the notices button and the chat toggle.
class OrderToOnlineHeaderRow : public QWidget {
    Q_OBJECT
public:
    explicit OrderToOnlineHeaderRow(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

private:
    void follow();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    QList<std::pair<RequestProcessingStatus, QPushButton*>> m_chips;
    QPushButton* m_sort;
    QToolButton* m_chat;
    Subscription m_follow;
};

// The red strip shown while the last reload of the order list failed, with its retry button.
class RefreshErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit RefreshErrorBanner(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

private:
    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    Subscription m_follow;
};
