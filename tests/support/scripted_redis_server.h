#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace zanthor::test {

// A Redis peer on 127.0.0.1 whose answers a test writes byte for byte: a broken server, or anyone on the
// unencrypted path. It reads the client's commands, records them, and answers AUTH with +OK, SUBSCRIBE with one
// confirmation per channel and PING as Redis does unless a test replaces the answer of a command.
class ScriptedRedisServer : public QObject {
    Q_OBJECT
public:
    // The bytes sent back for one command (its words, the name first); empty sends nothing.
    using Answer = std::function<QByteArray(const QList<QByteArray>& command)>;

    ScriptedRedisServer();
    ~ScriptedRedisServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // The answer to every later command of that name (upper case).
    void answer(const QByteArray& name, Answer answer) { m_answers.insert(name, std::move(answer)); }
    // Sends the bytes to every connection that has subscribed; how many got them.
    int sendToSubscribers(const QByteArray& bytes);
    // Closes every connection.
    void closeAll();

    // Connections accepted so far, and those still open.
    int connections() const { return m_accepted; }
    int openConnections() const;
    // The connections that have sent SUBSCRIBE and are still open.
    int subscribers() const;
    // Every command received, in order, of every connection.
    QList<QList<QByteArray>> commands() const { return m_commands; }
    // How many commands of that name came.
    qsizetype countOf(const QByteArray& name) const;

    // The default answer to SUBSCRIBE: one confirmation per channel.
    static QByteArray confirmations(const QList<QByteArray>& command);

Q_SIGNALS:
    // A connection's SUBSCRIBE has been answered.
    void subscribed();

private:
    struct Peer;
    void onCommand(Peer& peer, const QList<QByteArray>& command);

    QTcpServer m_server;
    std::vector<std::unique_ptr<Peer>> m_peers;
    QHash<QByteArray, Answer> m_answers;
    QList<QList<QByteArray>> m_commands;
    int m_accepted = 0;
};

// A push item ["message", channel, payload] in the wire form.
QByteArray respMessage(const QByteArray& channel, const QByteArray& payload);

} // namespace zanthor::test
