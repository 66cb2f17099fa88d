#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>

class MenuIdNotifier;
class MenuToolButton;
class ProviderContainer;
class QLineEdit;
class QToolButton;

// The number on the online-orders badge: nothing below 1, the number up to 99, "99+" from 100.
QString onlineBadgeText(int count);

// The row above the product list: the search box, full screen, the VAT note, a support ticket, refresh,
// online orders (when the restaurant takes them) and the waiter-code lock. The box is the page's one search
// field: the user's typing sets the search text; when the state's search text is emptied (a tag, the
// current-order filter, a reload or the clear button), the box is emptied without typing anything back.
class SearchInputWidget : public QWidget {
    Q_OBJECT
public:
    SearchInputWidget(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                      QWidget* parent = nullptr);

    QLineEdit* ctrlSearch() const { return m_search; }

private:
    void follow();
    // The clear button is made at the first search.
    void showClear(bool shown);
    void openOnlineOrders();
    void toggleLock();

    ProviderContainer& m_container;
    std::shared_ptr<MenuIdNotifier> m_notifier;
    QLineEdit* m_search;
    QToolButton* m_clear = nullptr;
    MenuToolButton* m_lock;
    MenuToolButton* m_online = nullptr;
    Subscription m_following;
    Subscription m_requests;
};
