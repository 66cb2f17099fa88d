/*
 * Listens on a Redis channel for the payment result of one order. connectToServer() goes through
 * its steps in order: read the stored login, open the connection, authenticate if there is a
 * password, subscribe, then announce the connection. A failed step ends in fail(), after which
 * connecting may be tried again, while close() is final. Received items pass through onItem() and
 * leave as paymentReceived.
 */
#include "ui/pages/payment_gateway/payment_result_listener.h"

#include "base/l10n/l10n.h"
#include "base/records/checked_number.h"
#include "core/network/app_exception.h"
#include "core/services/realtime/redis_subscriber.h"
#include "core/storages/local_storage.h"

using namespace std::chrono_literals;

namespace {

const QString kNoPaymentServer = QStringLiteral("Máy chủ nhận dạng thanh toán chưa được thiết lập");

// The text of a failed step: the server's refusals and a failed name lookup by their own texts.
QString userText(const QString& reason) {
    // Redis puts an error code at the start of a refusal. The other password wording is searched
    // for anywhere, since it can follow a general code such as ERR.
    if (reason.startsWith(QLatin1String("NOAUTH")))
        return S::current().payment_server_wants_password();
    if (reason.startsWith(QLatin1String("WRONGPASS")) || reason.contains(QLatin1String("invalid password")))
        return S::current().payment_server_password_refused();
    if (reason.startsWith(QLatin1String("Failed host lookup")))
        return S::current().payment_server_not_found();
    return AppException(reason).messageError;
}

} // namespace

PaymentResultListener::PaymentResultListener(qint64 orderId, QObject* parent, std::chrono::milliseconds stepTimeout,
                                             std::chrono::milliseconds pingInterval)
    : QObject(parent), m_orderId(orderId), m_stepTimeout(stepTimeout), m_pingInterval(pingInterval) {}

PaymentResultListener::~PaymentResultListener() {
    close();
}

void PaymentResultListener::close() {
    // Set first, so that a connection attempt still waiting stops when it resumes.
    m_closed = true;
    if (RedisSubscriber* subscriber = m_subscriber.data()) {
        // The pointer is cleared and the signals are cut before closing, so closing cannot come
        // back here as a failure. The deferred delete allows for a call made from one of the
        // subscriber's own signals.
        m_subscriber.clear();
        subscriber->disconnect(this);
        subscriber->close();
        subscriber->deleteLater();
    }
}

QCoro::Task<> PaymentResultListener::connectToServer() {
    if (m_connecting || m_connected || m_closed)
        co_return;
    // This object may be deleted during any wait below. After each one, self must be tested before
    // a member is read, and the order of the conditions ensures that.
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
    const std::optional<quint16> port = tcpPort(server.port);
    if (!port) {
        fail(userText(QStringLiteral("Invalid port: ") + QString::number(server.port)));
        co_return;
    }
    // Kept as a member because onItem() needs the same channel to read the items.
    m_channel = paymentResultChannel(login->restaurant->id, m_orderId);

    auto* subscriber = new RedisSubscriber(this);
    // The stall limit follows the step timeout up to 10 seconds: 4 seconds stays 4, and 30 becomes
    // 10.
    subscriber->setStallTimeout(std::min<std::chrono::milliseconds>(m_stepTimeout, 10s));
    subscriber->setPingInterval(m_pingInterval);
    m_subscriber = subscriber;
    auto opening = subscriber->open(server.host, *port, m_stepTimeout);
    const bool open = co_await std::move(opening);
    if (!self || m_closed)
        co_return;
    if (!open) {
        fail(userText(subscriber->lastError()));
        co_return;
    }
    // An empty stored password is no password.
    if (server.password && !server.password->isEmpty()) {
        auto authenticating = subscriber->auth(*server.password, m_stepTimeout);
        const std::optional<QString> refused = co_await std::move(authenticating);
        if (!self || m_closed)
            co_return;
        if (refused) {
            fail(userText(*refused));
            co_return;
        }
    }
    // Connected before subscribing, so an item that comes right behind the confirmation is not
    // lost.
    connect(subscriber, &RedisSubscriber::itemReceived, this, &PaymentResultListener::onItem);
    auto subscribing = subscriber->subscribeConfirmed({m_channel}, m_stepTimeout);
    const std::optional<QString> refused = co_await std::move(subscribing);
    // The last test ends this attempt if its subscriber was dropped or replaced during the wait.
    if (!self || m_closed || m_subscriber != subscriber)
        co_return;
    if (refused) {
        fail(userText(*refused));
        co_return;
    }
    // Connected only now, because the steps above report their own failures through their results;
    // earlier it could report one failure twice.
    connect(subscriber, &RedisSubscriber::failed, this, [this](const QString& reason) {
        // A dropped subscription never looks connected.
        m_connected = false;
        m_interrupted = true;
        fail(userText(reason));
    });
    // The flags change before the signals, so handlers see the final state.
    m_connecting = false;
    m_connected = true;
    Q_EMIT stateChanged();
    Q_EMIT connected();
}

// Takes a text ready for the user. It leaves m_closed alone, which is what allows another attempt.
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
    // An item that gives no result is dropped without a signal.
    const auto received = readPaymentResult(item, m_channel);
    if (received)
        Q_EMIT paymentReceived(*received);
}
