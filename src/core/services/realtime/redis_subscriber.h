#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

struct redisAsyncContext;
class RedisEventAdapter;

// One Redis publish/subscribe connection on the Qt event loop (hiredis's asynchronous API).
// A dead peer is noticed through TCP keep-alive and reported like any other failure.
class RedisSubscriber : public QObject {
    Q_OBJECT
public:
    explicit RedisSubscriber(QObject* parent = nullptr);
    ~RedisSubscriber() override;

    // Once per subscriber: resolves a host name off the UI thread, then connects to its addresses in turn.
    // True once a connection stands; false on failure, after the timeout, or when close() comes first.
    QCoro::Task<bool> open(QString host, quint16 port, std::chrono::milliseconds timeout);
    // Sends AUTH with the password alone and waits for its reply. None when accepted; else the server's error
    // reply, or a text for no connection, a lost one or no reply before the timeout. The password is not kept.
    QCoro::Task<std::optional<QString>> auth(QString password, std::chrono::milliseconds timeout);
    // Sends one SUBSCRIBE with every channel; false when there is no connection.
    bool subscribe(const QStringList& channels);
    // Subscribes and waits until the server has confirmed every channel. None when it has; else the server's
    // error reply, the reason the connection ended, or a text for no confirmation before the timeout.
    QCoro::Task<std::optional<QString>> subscribeConfirmed(QStringList channels, std::chrono::milliseconds timeout);
    // Why the last open() gave false, or why the connection ended: a failed name lookup, a time-out, the
    // system's reason for a failed connect, or the server's error reply.
    QString lastError() const { return m_lastError; }
    // Closes the connection, or makes a pending open() give false; no failed signal follows.
    void close();
    bool isOpen() const { return m_context != nullptr && m_connected; }

Q_SIGNALS:
    // Every item of the subscription: ["subscribe", channel, count], ["message", channel, payload], ...
    void itemReceived(const QVariantList& item);
    // The connection failed or ended.
    void failed(const QString& reason);

private:
    class Step;

    QCoro::Task<QList<QHostAddress>> resolve(QString host, QDeadlineTimer deadline);
    QCoro::Task<bool> connectTo(QHostAddress address, quint16 port, QDeadlineTimer deadline);
    static void onConnect(const redisAsyncContext* context, int status);
    static void onDisconnect(const redisAsyncContext* context, int status);
    static void onReply(redisAsyncContext* context, void* reply, void* privdata);
    static void onAuthReply(redisAsyncContext* context, void* reply, void* privdata);
    void abortLookup();
    // Ends the step that open() waits for, if there is one.
    void finishStep(bool ok);
    void release(const QString& reason, bool notify);

    redisAsyncContext* m_context = nullptr;
    bool m_connected = false;
    bool m_opening = false;
    int m_lookupId = -1;
    QList<QHostAddress> m_resolved;
    Step* m_step = nullptr;
    // The error reply of the last AUTH, none when it was accepted.
    std::optional<QString> m_authError;
    // The channels whose subscription the server has not confirmed yet.
    QSet<QByteArray> m_unconfirmed;
    bool m_confirming = false;
    // The error reply that ends the connection, until the end is reported.
    std::optional<QString> m_replyError;
    QString m_lastError;
    QTimer m_stepTimer;
};
