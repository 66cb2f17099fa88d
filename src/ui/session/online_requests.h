#pragma once

#include "base/async/clock.h"
#include "base/async/coalesced_run.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/order_repository.h"
#include "core/storages/notification_box.h"
#include "models/chat_message_model.h"
#include "models/notification_model.h"
#include "models/o2o_order_model.h"
#include "models/responses/login_response.h"
#include "ui/session/page_common_state.h"
#include "ui/session/request_order_stream.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class OrderSelection;
struct AppRedisEvent;
class RedisRealtimeNotifier;

struct OnlineRequestsState {
    // Waiting online requests of this waiter's orders.
    qint64 o2oRequest = 0;
    // This waiter's orders with online requests.
    QList<O2OOrderModel> o2oDatas;
    // The chat of the selected order.
    QList<ChatMessageModel> chatMessages;
    QString messageErrorChatMessage;
    PageCommonState getChatMessageState = PageCommonState::loading;

    bool operator==(const OnlineRequestsState&) const = default;
};

// What guests ask from the table's QR code for this waiter's orders: the online requests and their count, the
// realtime notices, the notice box and the chat of the selected order.
class OnlineRequests : public Notifier<OnlineRequestsState> {
public:
    // What the requests read of the rest of the run.
    struct Sources {
        // The logged-in user and restaurant.
        std::function<LoginResponse()> userInfo;
        // The notification box of the device.
        std::function<std::shared_ptr<NotificationBox>()> notificationBox;
        // The menu changed on the server: mark it for a reload when the app returns to the foreground.
        std::function<void()> menuChanged;
        // Reloads the menu now.
        std::function<QCoro::Task<>()> reloadMenu;
        // Whether a load of the menu has started, ended or not.
        std::function<bool()> menuLoadStarted;
        // The orders list is read anew by whatever shows it.
        std::function<void()> ordersStale;
    };

    OnlineRequests(std::shared_ptr<OrderRepository> orderRepository, std::shared_ptr<OrderSelection> selection,
                   std::shared_ptr<Clock> clock, Sources sources);

    // Fetches this waiter's online orders and counts their waiting requests, after a wait of 1500 ms; only
    // when the restaurant takes online orders. A failed fetch starts another run without waiting for it, up
    // to four in a row; then the count becomes 0 until a fetch succeeds.
    QCoro::Task<> loadOrderToOnline();
    // Counts a freshly created order among this waiter's online orders until the next fetch.
    void addOrderToO2OData(qint64 orderId);
    // Whether the order is among this waiter's online orders.
    bool checkWaiter(qint64 orderId) const;
    // The request of the order was decided on this device: it no longer counts as waiting.
    void requestDecided(qint64 orderId, const JsonValue& requestId, RequestStatus decision);

    // Loads the chat of the selected order into chatMessages; a failure (also without an order or a
    // restaurant) sets the error state and its text and keeps the last messages.
    QCoro::Task<> loadChatMessages();

    // Hands every message of the realtime client to the handler until dispose, and after every subscription
    // reads anew what the messages missed meanwhile would have told; without a client nothing comes.
    void listenRedisChannel(RedisRealtimeNotifier* realtime);
    // The notices of the online-order channels; none after dispose.
    RequestOrderStream* requestOrderStream() const { return m_requestOrderStream.get(); }
    // Appends the notice to the notification box, dropping the oldest when the box is full.
    void saveNotificationModel(const NotificationModel& notice);
    // Stores the notice as above; a box that cannot be written is logged, so the notice is still shown.
    void storeNotice(const NotificationModel& notice);
    // Closes the request-order stream and ends the realtime subscription.
    void dispose() override;

private:
    // A message of the realtime client; every failure drops it.
    void handleRedisEvent(const AppRedisEvent& event);
    // The online-order channels.
    void handleLogicO2O(const AppRedisEvent& event);
    // One read each of the online orders, the menu and the orders list; at the run's first subscription the menu
    // only when a load of it started before it.
    void rereadAfterGap(bool firstOfRun);
    // Selects the selected order anew from a fresh orders load; nothing without one.
    QCoro::Task<> reselectOrder();

    std::shared_ptr<OrderRepository> m_orderRepository;
    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<Clock> m_clock;
    Sources m_sources;
    // Failed online-order fetches in a row.
    int m_onlineRetries = 0;
    std::unique_ptr<RequestOrderStream> m_requestOrderStream = std::make_unique<RequestOrderStream>();
    QMetaObject::Connection m_redisSubscription;
    QMetaObject::Connection m_resubscription;
    // The fetches that messages start: one running and one queued of each kind, whatever the burst.
    CoalescedRun m_onlineFetch{[this] {
        return loadOrderToOnline();
    }};
    CoalescedRun m_menuReload{[this] {
        return m_sources.reloadMenu();
    }};
    CoalescedRun m_reselect{[this] {
        return reselectOrder();
    }};
};

extern const Provider<std::shared_ptr<OnlineRequests>> onlineRequestsProvider;
