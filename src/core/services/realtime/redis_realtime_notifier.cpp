/*
 * Runs the realtime link as a loop of attempts: connectToServer() awaits subscribe(), and a failed
 * attempt or a later drop goes through reconnect(), whose timer leads back to connectToServer().
 * Messages travel from the subscriber through onEvent() to eventReceived. The flags m_connecting
 * and m_reconnecting keep a second attempt or a second timer from starting beside the first, and
 * m_closed ends the loop. Each wait may outlive the notifier or its connection, so the coroutines
 * test both after resuming.
 */
#include "core/services/realtime/redis_realtime_notifier.h"

#include "base/async/start_detached.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/checked_number.h"
#include "core/services/realtime/redis_subscriber.h"
#include "core/storages/ip_config_helper.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"

const QStringList RedisRealtimeNotifier::kChannels{QStringLiteral("misc-update-item-channel"),
                                                   QStringLiteral("user-create-order"),
                                                   QStringLiteral("user-update-order"),
                                                   QStringLiteral("payment-request-channel"),
                                                   QStringLiteral("call-staff-channel"),
                                                   QStringLiteral("order-change-status"),
                                                   QStringLiteral("block-order")};

RedisRealtimeNotifier::RedisRealtimeNotifier(EndpointSource endpoint, std::chrono::milliseconds reconnectDelay,
                                             std::chrono::milliseconds connectTimeout,
                                             std::chrono::milliseconds stallTimeout)
    : m_endpoint(std::move(endpoint)), m_reconnectDelay(reconnectDelay), m_connectTimeout(connectTimeout),
      m_stallTimeout(stallTimeout) {
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_closed)
            return;
        // Cleared before the attempt; otherwise its failure would find the flag set, and
        // reconnect() would return without starting the timer again.
        m_reconnecting = false;
        startDetached(connectToServer());
    });
}

RedisRealtimeNotifier::~RedisRealtimeNotifier() {
    m_closed = true;
}

void RedisRealtimeNotifier::setBackoff(std::chrono::milliseconds maxDelay, std::chrono::milliseconds lasting) {
    m_maxDelay = maxDelay;
    m_lasting = lasting;
}

void RedisRealtimeNotifier::build() {
    startDetached(connectToServer());
}

QCoro::Task<> RedisRealtimeNotifier::connectToServer() {
    if (m_connecting || m_closed)
        co_return;
    m_connecting = true;
    QPointer<RedisRealtimeNotifier> self(this);
    auto subscribing = subscribe();
    const bool ok = co_await std::move(subscribing);
    if (!self)
        co_return;
    m_connecting = false;
    if (ok) {
        m_subscribedFor.start();
        setState({.connected = true, .reconnecting = false});
        // The exchange yields the old value, false only the first time, so the first subscription
        // emits true and later ones emit false.
        Q_EMIT subscribed(!std::exchange(m_everSubscribed, true));
    } else if (std::exchange(m_repointed, false))
        startDetached(connectToServer());
    else
        reconnect();
}

void RedisRealtimeNotifier::repoint() {
    if (m_closed)
        return;
    std::optional<Endpoint> next;
    // An endpoint that cannot be read leaves next empty. That matches no target, so the old link
    // is dropped and the following attempt reports the trouble through the usual retry path.
    try {
        next = m_endpoint();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The realtime endpoint is not read"), std::current_exception());
    }
    if (next && next == m_target)
        return;
    // A subscription ended on purpose is no young end.
    m_subscribedFor.invalidate();
    m_target.reset();
    disposeConnection();
    // The disposal above makes the running attempt end with false; connectToServer() then finds
    // m_repointed and tries again without the delay.
    if (m_connecting) {
        m_repointed = true;
        return;
    }
    // The timer already running is left as it is, since its attempt reads the endpoint anew.
    if (m_reconnecting)
        return;
    setState({.connected = false, .reconnecting = true});
    startDetached(connectToServer());
}

QCoro::Task<bool> RedisRealtimeNotifier::subscribe() {
    try {
        // Emptied before the endpoint is read: if that throws, no stale target remains for
        // repoint() to take as the one in use.
        m_target.reset();
        const Endpoint endpoint = m_endpoint();
        disposeConnection();
        m_target = endpoint;
        auto* subscriber = new RedisSubscriber(this);
        subscriber->setStallTimeout(m_stallTimeout);
        subscriber->setPingInterval(m_pingInterval);
        m_subscriber = subscriber;
        QPointer<RedisRealtimeNotifier> self(this);
        auto opening = subscriber->open(endpoint.host, endpoint.port, m_connectTimeout);
        const bool open = co_await std::move(opening);
        // A connection disposed of meanwhile counts as a failed attempt.
        if (!open || !self || m_closed || m_subscriber != subscriber)
            co_return false;
        connect(subscriber, &RedisSubscriber::itemReceived, this, &RedisRealtimeNotifier::onEvent);
        // Connected once the server has confirmed every channel.
        auto subscribing = subscriber->subscribeConfirmed(kChannels, m_connectTimeout);
        const std::optional<QString> refused = co_await std::move(subscribing);
        if (!self || m_closed || m_subscriber != subscriber)
            co_return false;
        if (refused) {
            qCWarning(lcCore).noquote() << "The realtime subscription failed:" << *refused;
            co_return false;
        }
        // Connected only after the confirmation. An earlier failure is told by the returned false,
        // so one failure does not reach reconnect() by two ways.
        connect(subscriber, &RedisSubscriber::failed, this, [this] { reconnect(); });
        co_return true;
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The realtime connection failed"), std::current_exception());
        co_return false;
    }
}

void RedisRealtimeNotifier::reconnect() {
    if (m_reconnecting || m_closed)
        return;
    m_reconnecting = true;
    setState({.connected = false, .reconnecting = true});
    disposeConnection();
    const std::chrono::milliseconds delay = nextDelay();
    qCInfo(lcCore).noquote() << QStringLiteral("The realtime link connects again in %1 ms").arg(delay.count());
    m_reconnectTimer.start(delay);
}

// Only a confirmed subscription changes the count; an attempt that never got that far leaves it as
// it was. With 5 s as base and 60 s as cap, young ends in a row give 10, 20 and 40 s, then 80 cut
// to 60. One that lasted sets the count to 0 and the wait to 5 s.
std::chrono::milliseconds RedisRealtimeNotifier::nextDelay() {
    if (m_subscribedFor.isValid()) {
        m_youngEnds = m_subscribedFor.elapsed() < m_lasting.count() ? m_youngEnds + 1 : 0;
        m_subscribedFor.invalidate();
    }
    std::chrono::milliseconds delay = m_reconnectDelay;
    for (int i = 0; i < m_youngEnds && delay < m_maxDelay; ++i)
        delay *= 2;
    // The outer max keeps the base delay even when the cap is set below it.
    return std::max(m_reconnectDelay, std::min(delay, m_maxDelay));
}

// Confirmations of a subscription arrive by the same signal and are passed over here.
void RedisRealtimeNotifier::onEvent(const QVariantList& item) {
    // The subscriber has checked the item's shape.
    if (item[0].toByteArray() != "message")
        return;
    Q_EMIT eventReceived({QString::fromUtf8(item[1].toByteArray()), QString::fromUtf8(item[2].toByteArray())});
}

void RedisRealtimeNotifier::disposeConnection() {
    if (!m_subscriber)
        return;
    RedisSubscriber* subscriber = m_subscriber;
    // The member is cleared first, so an attempt still waiting on this subscriber sees that it was
    // replaced. Deletion is deferred because this can run inside one of the subscriber's own
    // signals.
    m_subscriber = nullptr;
    subscriber->disconnect(this);
    subscriber->close();
    subscriber->deleteLater();
}

void RedisRealtimeNotifier::dispose() {
    m_closed = true;
    m_reconnectTimer.stop();
    disposeConnection();
    Notifier::dispose();
}

RedisRealtimeNotifier::Endpoint storedRealtimeEndpoint() {
    const qint64 port = LocalStorage::getPortRedis();
    const std::optional<quint16> checked = tcpPort(port);
    // The exception is caught by both readers of the endpoint, subscribe() and repoint(), so a bad
    // port costs an attempt and not the loop.
    if (!checked)
        throw std::runtime_error("Redis port out of range: " + std::to_string(port));
    return {IPConfigHelper::getIP(LocalStorage::getApiUrl()), *checked};
}

void followServerSettings(const std::shared_ptr<RedisRealtimeNotifier>& notifier) {
    // The notifier itself keeps this subscription; a shared pointer in the callback would form a
    // cycle and keep the notifier alive.
    std::weak_ptr<RedisRealtimeNotifier> weak = notifier;
    notifier->keep(LocalStorage::listenChanges([weak](const std::optional<QString>& key) {
        // A change without a key may concern any setting, so it is followed too.
        if (key && *key != settings::apiUrlConfig.key && *key != settings::dataLogin.key)
            return;
        if (auto followed = weak.lock())
            followed->repoint();
    }));
}

const Provider<std::shared_ptr<RedisRealtimeNotifier>> redisRealtimeProvider{
    QStringLiteral("redisRealtimeProvider"), [](Ref&) {
        auto notifier = std::make_shared<RedisRealtimeNotifier>(storedRealtimeEndpoint);
        followServerSettings(notifier);
        notifier->build();
        return notifier;
    }};
