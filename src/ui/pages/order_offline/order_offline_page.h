#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "models/order_offline.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class OrderOfflineNotifier;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TabCustomWidget;
class TitleLineWidget;

// One row of the snapshot list: its name and the time it was taken.
class OrderOfflineRow : public QFrame {
    Q_OBJECT
public:
    OrderOfflineRow(const OrderOffline& snapshot, bool selected, std::function<void()> onTap,
                    QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// The stored snapshots with their search; a tap shows one in the detail pane.
class OrderOfflineListOrderWidget : public QWidget {
    Q_OBJECT
public:
    OrderOfflineListOrderWidget(QList<OrderOffline> snapshots, std::shared_ptr<OrderOfflineNotifier> notifier,
                                QWidget* parent = nullptr);

    // Shows the snapshots as stored now; the search and the selection stay.
    void setSnapshots(QList<OrderOffline> snapshots);

private:
    void showRows();

    QList<OrderOffline> m_snapshots;
    std::shared_ptr<OrderOfflineNotifier> m_notifier;
    Subscription m_subscription;
    TitleLineWidget* m_title;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QVBoxLayout* m_rows;
};

// The selected snapshot in two tabs: its lines, and its customer with the coupons.
class OrderOfflineDetailOrderWidget : public QWidget {
    Q_OBJECT
public:
    OrderOfflineDetailOrderWidget(ProviderContainer& container, std::shared_ptr<OrderOfflineNotifier> notifier,
                                  QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSnapshot();
    void showTab(int index);

    ProviderContainer& m_container;
    std::shared_ptr<OrderOfflineNotifier> m_notifier;
    Subscription m_subscription;
    int m_tab = 0;
    QVBoxLayout* m_column;
    TabCustomWidget* m_lineTab = nullptr;
    TabCustomWidget* m_customerTab = nullptr;
    QStackedWidget* m_pages = nullptr;
};

// The orders whose lines this device loaded lately, as they were then; it only reads them.
class OrderOfflinePage : public QWidget {
    Q_OBJECT
public:
    explicit OrderOfflinePage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showSnapshots(const AsyncValue<QList<OrderOffline>>& snapshots);

    ProviderContainer& m_container;
    Subscription m_notifierHold;
    std::shared_ptr<OrderOfflineNotifier> m_notifier;
    Subscription m_snapshots;
    QVBoxLayout* m_body;
    // The list while snapshots are shown; a newly stored snapshot updates it in place.
    QPointer<OrderOfflineListOrderWidget> m_list;
};

// Pushes the page.
void showOrderOfflinePage(QWidget* context);
