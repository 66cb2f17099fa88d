#pragma once

#include "ui/pages/payment_gateway/payment_result_message.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

class RedisSubscriber;

// The subscription of one wait page to its order's payment-result channel on the restaurant's payment
// server: a connection of its own, AUTH when the server has a password, then SUBSCRIBE. Reports every
// payment message; a connection that drops shows as failed again.
class PaymentResultListener : public QObject {
    Q_OBJECT
public:
    // stepTimeout bounds each step: the connect, the password and the subscription's confirmation. Once subscribed,
    // a PING goes out after each quiet pingInterval, as on the home link: a server that stops answering drops the
    // subscription (wasInterrupted) instead of keeping it listening.
    explicit PaymentResultListener(qint64 orderId, QObject* parent = nullptr,
                                   std::chrono::milliseconds stepTimeout = std::chrono::seconds(60),
                                   std::chrono::milliseconds pingInterval = std::chrono::seconds(15));
    ~PaymentResultListener() override;

    // Starts one attempt; it has succeeded once the server confirms the subscription. A running attempt or a
    // standing subscription makes it do nothing.
    QCoro::Task<> connectToServer();
    // Drops the connection; nothing is reported afterwards.
    void close();

    bool isConnecting() const { return m_connecting; }
    bool isConnected() const { return m_connected; }
    QString errorMessage() const { return m_errorMessage; }
    QString channel() const { return m_channel; }
    // A subscription stood and dropped: a result sent while there was none is lost, and the back end offers no
    // read of an order's payment state, so only the cashier can tell.
    bool wasInterrupted() const { return m_interrupted; }

Q_SIGNALS:
    void stateChanged();
    void connected();
    void paymentReceived(const PaymentReceived& received);

private:
    void fail(const QString& reason);
    void onItem(const QVariantList& item);

    qint64 m_orderId;
    std::chrono::milliseconds m_stepTimeout;
    std::chrono::milliseconds m_pingInterval;
    QString m_channel;
    QPointer<RedisSubscriber> m_subscriber;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_closed = false;
    bool m_interrupted = false;
    QString m_errorMessage;
};
