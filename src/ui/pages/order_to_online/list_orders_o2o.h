#pragma once

#include "base/state/subscription.h"
#include "ui/kit/app_dialog.h"

#include <QToolButton>
#include <QWidget>

#include <memory>

class OrderToOnlinePageNotifier;
class QScrollArea;

// The waiter's online orders, one row each with its count of pending requests; a tap selects the order.
// Once, after its first showing, it scrolls to the selected order.
class ListOrdersO2O : public QWidget {
    Q_OBJECT
public:
    explicit ListOrdersO2O(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_area; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void scrollToSelected();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    QScrollArea* m_area;
    QList<QWidget*> m_rows;
    bool m_scrolled = false;
    Subscription m_follow;
};

// The badge text of a count of pending requests: none for 0, "99+" above 99.
QString pendingBadgeText(qint64 count);

// The stored notices of the selected order (payment requests and staff calls), newest first; it follows them
// while it is open.
class O2ONotificationByOrderIdDialog : public AppDialog {
    Q_OBJECT
public:
    explicit O2ONotificationByOrderIdDialog(std::shared_ptr<OrderToOnlinePageNotifier> notifier,
                                            QWidget* parent = nullptr);

private:
    void rebuild();

    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    QWidget* m_content;
    Subscription m_follow;
};

// The history button of the page's header row; it opens the notices of the selected order.
class BtnNotificationByOrderId : public QToolButton {
    Q_OBJECT
public:
    explicit BtnNotificationByOrderId(std::shared_ptr<OrderToOnlinePageNotifier> notifier, QWidget* parent = nullptr);
};
