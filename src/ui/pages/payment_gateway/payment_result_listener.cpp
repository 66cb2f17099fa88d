#include "ui/pages/payment_gateway/payment_result_listener.h"

#include "core/network/app_exception.h"
#include "core/services/realtime/redis_subscriber.h"
#include "core/storages/local_storage.h"

using namespace std::chrono_literals;

namespace {

const QString kNoPaymentServer = QStringLiteral("Máy chủ nhận dạng thanh toán chưa được thiết lập");
// The system's own connect time-out is far longer; this only bounds a peer that never answers.
constexpr auto kConnectTimeout = 60s;

QString userText(const QString& reason) {
    return AppException(reason).messageError;
}

} // namespace

PaymentResultListener::PaymentResultListener(qint64 orderId, QObject* parent) : QObject(parent), m_orderId(orderId) {}

PaymentResultListener::~PaymentResultListener() {
    close();
}

void PaymentResultListener::close() {
    m_closed = true;
    if (RedisSubscriber* subscriber = m_subscriber.data()) {
        m_subscriber.clear();
        subscriber->disconnect(this);
        subscriber->close();
        subscriber->deleteLater();
    }
}

QCoro::Task<> PaymentResultListener::connectToServer() {
    if (m_connecting || m_connected || m_closed)
        co_return;
    const QPointer<PaymentResultListener> self(this);
    m_connecting = true;
    m_errorMessage.clear();
    Q_EMIT stateChanged();

    const auto login = LocalStorage::getDataLogin();
    if (!login || !login->restaurant) {
        fail(userText(QStringLiteral("No restaurant in the stored login")));
        co_return;
    }
    const RedisGatewayPayment server = login->restaurant->redisGatewayPayment;
    if (server.host.isEmpty()) {
        fail(kNoPaymentServer);
        co_return;
    }
    m_channel = paymentResultChannel(login->restaurant->id, m_orderId);

    auto* subscriber = new RedisSubscriber(this);
    m_subscriber = subscriber;
    auto opening = subscriber->open(server.host, quint16(server.port), kConnectTimeout);
    const bool open = co_await std::move(opening);
    if (!self || m_closed)
        co_return;
    if (!open) {
        fail(userText(QStringLiteral("Connection refused")));
        co_return;
    }
    if (server.password) {
        auto authenticating = subscriber->auth(*server.password, kConnectTimeout);
        const std::optional<QString> refused = co_await std::move(authenticating);
        if (!self || m_closed)
            co_return;
        if (refused) {
            fail(userText(*refused));
            co_return;
        }
    }
    connect(subscriber, &RedisSubscriber::itemReceived, this, &PaymentResultListener::onItem);
    connect(subscriber, &RedisSubscriber::failed, this, [this] {
        // A dropped subscription never looks connected.
        m_connected = false;
        fail(userText(QStringLiteral("Connection closed")));
    });
    // Connected once the server confirms the subscription (onItem).
    if (!subscriber->subscribe({m_channel}))
        fail(userText(QStringLiteral("Connection closed")));
}

void PaymentResultListener::fail(const QString& reason) {
    if (RedisSubscriber* subscriber = m_subscriber.data()) {
        m_subscriber.clear();
        subscriber->disconnect(this);
        subscriber->close();
        subscriber->deleteLater();
    }
    m_connecting = false;
    m_errorMessage = reason;
    Q_EMIT stateChanged();
}

void PaymentResultListener::onItem(const QVariantList& item) {
    if (m_connecting && item.size() >= 2 && item.at(0).toByteArray() == "subscribe" &&
        item.at(1).toByteArray() == m_channel.toUtf8()) {
        m_connecting = false;
        m_connected = true;
        Q_EMIT stateChanged();
        Q_EMIT connected();
        return;
    }
    const auto received = readPaymentResult(item, m_channel);
    if (received)
        Q_EMIT paymentReceived(*received);
}
