#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RedisSubscriber;

struct RedisRealtimeState {
    bool connected = false;
    bool reconnecting = false;
};

// One message of the back end's channels: the channel and the payload exactly as published.
struct AppRedisEvent {
    QString channel;
    QString message;
};

Q_DECLARE_METATYPE(AppRedisEvent)

// Keeps one subscriber connection to the back end's Redis for the whole run and turns every published
// message into an AppRedisEvent. Any failure or end of the connection leads to a new attempt after the
// reconnect delay, without limit; while subscriptions end young, the delay doubles each time up to its cap. A
// subscribed link sends PING after each quiet spell and drops when no answer comes within the stall timeout. No
// failure is ever shown; only the connected flag tells.
class RedisRealtimeNotifier : public QObject, public Notifier<RedisRealtimeState> {
    Q_OBJECT
public:
    struct Endpoint {
        QString host;
        quint16 port = 6379;
        bool operator==(const Endpoint&) const = default;
    };
    // Worked out anew at each connect, so a changed address or login applies at the next reconnect.
    using EndpointSource = std::function<Endpoint()>;

    static const QStringList kChannels;

    explicit RedisRealtimeNotifier(EndpointSource endpoint,
                                   std::chrono::milliseconds reconnectDelay = std::chrono::seconds(5),
                                   std::chrono::milliseconds connectTimeout = std::chrono::seconds(10),
                                   std::chrono::milliseconds stallTimeout = std::chrono::seconds(10));
    ~RedisRealtimeNotifier() override;

    // A subscription that ends within `lasting` of its confirmation doubles the next reconnect delay, up to
    // `maxDelay`; one that lasted brings it back. Set before build().
    void setBackoff(std::chrono::milliseconds maxDelay, std::chrono::milliseconds lasting);
    // The quiet spell after which a subscribed link sends PING (none when zero). Set before build().
    void setPingInterval(std::chrono::milliseconds interval) { m_pingInterval = interval; }
    // Starts the first connect without waiting for it.
    void build();
    // Moves the link to the endpoint now in force when it differs from the one in use (a server change, a
    // login with another Redis port): the connection drops and a new one starts at once.
    void repoint();
    // Keeps a subscription for as long as the notifier lives (what calls repoint()).
    void keep(Subscription subscription) { m_kept.push_back(std::move(subscription)); }
    void disposeConnection();
    // Closes the connection for good.
    void dispose() override;

Q_SIGNALS:
    // The broadcast stream: every event published after a listener connected.
    void eventReceived(const AppRedisEvent& event);
    // The server has confirmed a new subscription: events published while there was none are lost, so what
    // they would have told is read anew. The first of the run follows no gap of this link.
    void subscribed(bool firstOfRun);

private:
    QCoro::Task<> connectToServer();
    // Opens a new connection and subscribes to every channel; false when any step fails.
    QCoro::Task<bool> subscribe();
    // Drops the connection and starts the next attempt after the delay; nothing waits past the notifier.
    void reconnect();
    // The wait before the next attempt, grown by the subscriptions that ended young in a row.
    std::chrono::milliseconds nextDelay();
    void onEvent(const QVariantList& item);

    EndpointSource m_endpoint;
    std::chrono::milliseconds m_reconnectDelay;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_stallTimeout;
    std::chrono::milliseconds m_maxDelay = std::chrono::seconds(60);
    std::chrono::milliseconds m_lasting = std::chrono::seconds(60);
    std::chrono::milliseconds m_pingInterval = std::chrono::seconds(15);
    // Since the confirmation of the subscription in use; invalid without one.
    QElapsedTimer m_subscribedFor;
    // Subscriptions in a row that ended within m_lasting.
    int m_youngEnds = 0;
    bool m_everSubscribed = false;
    RedisSubscriber* m_subscriber = nullptr;
    QTimer m_reconnectTimer;
    // The endpoint of the connection in use or being opened.
    std::optional<Endpoint> m_target;
    std::vector<Subscription> m_kept;
    bool m_connecting = false;
    // A repoint came while an attempt was running: the attempt's end starts the next one at once.
    bool m_repointed = false;
    bool m_reconnecting = false;
    bool m_closed = false;
};

// The host of the stored server address and the login's Redis port; a port out of range fails.
RedisRealtimeNotifier::Endpoint storedRealtimeEndpoint();
// Re-points the notifier whenever the stored server address or login changes.
void followServerSettings(const std::shared_ptr<RedisRealtimeNotifier>& notifier);

// The realtime client of the whole run, on the stored server host and the login's Redis port; it follows
// a change of either.
extern const Provider<std::shared_ptr<RedisRealtimeNotifier>> redisRealtimeProvider;
