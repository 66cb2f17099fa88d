#pragma once

#include "base/state/subscription.h"
#include "models/notification_model.h"
#include "ui/pages/app_check/app_check.h"
#include "ui/session/home_event.h"
#include "ui/shared/dialogs/processing_dialog/progress_cover_dialog.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class ChatBubble;
class ChatPopup;
class OnlineRequests;
class OrderSelection;
class SessionEvents;
class WaiterSession;
class MenuIdNotifier;

// The waiter's working screen: the menu with the chat bubble of the selected order floating above it. It
// turns the events of the session into progress dialogs, errors, messages and the move to the login page,
// shows desktop notices of new online requests, checks the menu every 300 s, reloads it on the return to the
// foreground after a menu change, and holds the menu state for as long as it lives. When the language of the
// texts changes, the menu is built anew in it.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(ProviderContainer& container, QWidget* parent = nullptr);
    // Closes the chat pop-up and lets the next home page offer the order-type dialog again.
    ~HomePage() override;

    // The application became active again (or went to the background, which does nothing).
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    // The desktop notice of an event of the request-order stream.
    void showRequestOrderNotice(const LocalNotificationModel& event);

    // The menu check's period.
    static constexpr std::chrono::seconds kReloadMenuPeriod{300};

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void afterFirstFrame();
    void listenEvent(HomeEvent event);
    // Shows the progress of the latest cover still held, else of the event; closes it when neither asks.
    void refreshProgress();
    // Whether the selected order's chat bubble belongs on the page, dialogs aside.
    bool chatBubbleWanted() const;
    void updateChatBubble();
    void placeChatBubble();
    void rebuildSurface();
    bool dialogOpen() const;
    void openChat();
    void showChatPopup();
    void closeChatPopup();

    ScreenRef m_ref;
    std::shared_ptr<SessionEvents> m_events;
    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<OnlineRequests> m_requests;
    std::shared_ptr<WaiterSession> m_session;
    std::shared_ptr<MenuIdNotifier> m_menu;
    QWidget* m_surface;
    ChatBubble* m_bubble;
    // The category column's room for the bubble, where it waits until the user moves it; its moves move it.
    QPointer<QWidget> m_dock;
    QPointer<ChatPopup> m_chatPopup;
    ProgressCoverDialog m_progress;
    // Keeps the menu state alive while the page lives.
    Subscription m_menuHold;
    Subscription m_eventListener;
    Subscription m_coverListener;
    Subscription m_orderListener;
    Subscription m_menuListener;
    Subscription m_requestOrders;
    bool m_timerStarted = false;
};
