#pragma once

#include "core/services/realtime/resp_reader.h"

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

class QTcpSocket;

// One Redis publish/subscribe connection on the Qt event loop, read by a bounded reader of the wire protocol.
// Every reply is checked for its shape before anything acts on it; a reply that breaks the protocol or has a shape
// a subscription never gets ends the connection with a logged reason, as does a reply that stops half-read for
// longer than the stall timeout. A message longer than the reader's limit is read past, counted and logged; the
// connection stays. A dead peer is noticed through TCP keep-alive, a hung server through PING when enabled. A
// server's texts reach the log and the reasons as one cut line.
class RedisSubscriber : public QObject {
    Q_OBJECT
public:
    explicit RedisSubscriber(QObject* parent = nullptr, RespReader::Limits limits = {});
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
    // How long a reply may stay half-read, or a PING unanswered, before the connection counts as dead.
    void setStallTimeout(std::chrono::milliseconds timeout);
    // Once a subscription is confirmed, a PING goes out after each quiet spell this long (none when zero).
    void setPingInterval(std::chrono::milliseconds interval) { m_pingTimer.setInterval(interval); }
    // Messages read past for their length on this subscriber.
    int discardedMessages() const { return m_discarded; }
    // Why the last open() gave false, or why the connection ended: a failed name lookup, a time-out, the
    // system's reason for a failed connect, the server's error reply or the reply that could not be read.
    QString lastError() const { return m_lastError; }
    // Closes the connection, or makes a pending open() give false; no failed signal follows.
    void close();
    bool isOpen() const { return m_socket != nullptr && m_connected; }

Q_SIGNALS:
    // Every push item of the subscription, checked: ["subscribe" or "unsubscribe", channel, count] or
    // ["message", channel, payload], texts as QByteArray and the count as qint64.
    void itemReceived(const QVariantList& item);
    // The connection failed or ended.
    void failed(const QString& reason);

private:
    class Step;

    QCoro::Task<QList<QHostAddress>> resolve(QString host, QDeadlineTimer deadline);
    QCoro::Task<bool> connectTo(QHostAddress address, quint16 port, QDeadlineTimer deadline);
    void onReadyRead();
    // Acts on one reply; throws RespError for one that a subscription never gets.
    void onReply(const RespValue& reply);
    void onPush(const RespValue& reply);
    void onDiscarded(const RespValue& mark);
    void sendPing();
    bool send(const QList<QByteArray>& words);
    void abortLookup();
    // Ends the step that open() waits for, if there is one.
    void finishStep(bool ok);
    // Ends the connection for the reason and reports it once, from the event loop.
    void drop(const QString& reason);
    void release();

    RespReader::Limits m_limits;
    QTcpSocket* m_socket = nullptr;
    std::optional<RespReader> m_reader;
    bool m_connected = false;
    bool m_opening = false;
    int m_lookupId = -1;
    QList<QHostAddress> m_resolved;
    Step* m_step = nullptr;
    // An AUTH has been sent and its reply has not come.
    bool m_authPending = false;
    // The error reply of the last AUTH, none when it was accepted.
    std::optional<QString> m_authError;
    // The channels whose subscription the server has not confirmed yet.
    QSet<QByteArray> m_unconfirmed;
    bool m_confirming = false;
    QString m_lastError;
    int m_discarded = 0;
    QTimer m_stepTimer;
    QTimer m_stallTimer;
    // Runs while subscribed and no PING is out.
    QTimer m_pingTimer;
    // Runs while a PING is out.
    QTimer m_pongTimer;
};
