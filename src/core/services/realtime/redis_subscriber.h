#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <chrono>

struct redisAsyncContext;
class RedisEventAdapter;

// One Redis publish/subscribe connection on the Qt event loop (hiredis's asynchronous API).
// A dead peer is noticed through TCP keep-alive and reported like any other failure.
class RedisSubscriber : public QObject {
    Q_OBJECT
public:
    explicit RedisSubscriber(QObject* parent = nullptr);
    ~RedisSubscriber() override;

    // Connects; true once the connection stands, false on failure or after the timeout.
    QCoro::Task<bool> open(QString host, quint16 port, std::chrono::milliseconds timeout);
    // Sends one SUBSCRIBE with every channel; false when there is no connection.
    bool subscribe(const QStringList& channels);
    // Closes the connection; no signal follows.
    void close();
    bool isOpen() const { return m_context != nullptr && m_connected; }

Q_SIGNALS:
    // Every item of the subscription: ["subscribe", channel, count], ["message", channel, payload], ...
    void itemReceived(const QVariantList& item);
    // The connection failed or ended.
    void failed(const QString& reason);
    void connectFinished(bool ok);

private:
    static void onConnect(const redisAsyncContext* context, int status);
    static void onDisconnect(const redisAsyncContext* context, int status);
    static void onReply(redisAsyncContext* context, void* reply, void* privdata);
    void release(const QString& reason, bool notify);

    redisAsyncContext* m_context = nullptr;
    bool m_connected = false;
};
