/*
 * Speaks the Redis wire protocol over TCP with replies a test can replace per command. Each
 * accepted socket gets a Peer, whose reader turns the incoming bytes into commands; onCommand()
 * records each one, chooses a reply and writes it. Peers stay in m_peers after their connection
 * ends, so code that counts or sends checks the socket's state first.
 */
#include "support/scripted_redis_server.h"

#include "core/services/realtime/resp_reader.h"

namespace zanthor::test {

struct ScriptedRedisServer::Peer {
    QPointer<QTcpSocket> socket;
    RespReader reader{RespReader::Limits{.maxBulk = 1024 * 1024, .maxItems = 64}};
    bool subscribed = false;
};

ScriptedRedisServer::ScriptedRedisServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_accepted;
            auto peer = std::make_unique<Peer>();
            peer->socket = socket;
            // The pointer stays valid in the lambda below because the Peer lives on the heap and
            // is not removed from m_peers; growing the vector moves only the unique_ptrs.
            Peer* raw = peer.get();
            m_peers.push_back(std::move(peer));
            connect(socket, &QTcpSocket::readyRead, this, [this, raw] {
                if (!raw->socket)
                    return;
                raw->reader.feed(raw->socket->readAll());
                try {
                    // One read can carry several commands, so the reader is drained until it has
                    // no complete one left.
                    while (const std::optional<RespValue> command = raw->reader.next()) {
                        QList<QByteArray> words;
                        for (const RespValue& word : command->items)
                            words << word.text;
                        onCommand(*raw, words);
                        // onCommand() runs test code, in scripted answers and in slots of
                        // subscribed(), so the socket is checked again before the next command.
                        if (!raw->socket)
                            return;
                    }
                } catch (const RespError&) {
                    raw->socket->abort();
                }
            });
        }
    });
}

ScriptedRedisServer::~ScriptedRedisServer() {
    closeAll();
}

void ScriptedRedisServer::onCommand(Peer& peer, const QList<QByteArray>& command) {
    // Recorded before the answer is chosen, so a scripted answer already sees its own command in
    // the list.
    m_commands << command;
    const QByteArray name = command.value(0).toUpper();
    QByteArray reply;
    if (const auto scripted = m_answers.constFind(name); scripted != m_answers.constEnd())
        reply = (*scripted)(command);
    else if (name == "AUTH")
        reply = QByteArrayLiteral("+OK\r\n");
    else if (name == "SUBSCRIBE")
        reply = confirmations(command);
    else if (name == "PING")
        reply = peer.subscribed ? QByteArrayLiteral("*2\r\n$4\r\npong\r\n$0\r\n\r\n") : QByteArrayLiteral("+PONG\r\n");
    else
        reply = QByteArrayLiteral("-ERR unknown command\r\n");
    // Set before the signal below, so a slot that calls sendToSubscribers() reaches this peer too.
    // The reply is written first, which puts the confirmation ahead of such a message on the wire.
    if (name == "SUBSCRIBE")
        peer.subscribed = true;
    if (!reply.isEmpty())
        peer.socket->write(reply);
    if (name == "SUBSCRIBE")
        Q_EMIT subscribed();
}

int ScriptedRedisServer::sendToSubscribers(const QByteArray& bytes) {
    int sent = 0;
    for (const auto& peer : m_peers) {
        if (peer->socket && peer->subscribed && peer->socket->state() == QAbstractSocket::ConnectedState) {
            peer->socket->write(bytes);
            ++sent;
        }
    }
    return sent;
}

void ScriptedRedisServer::closeAll() {
    for (const auto& peer : m_peers) {
        if (peer->socket)
            peer->socket->abort();
    }
}

int ScriptedRedisServer::openConnections() const {
    int open = 0;
    for (const auto& peer : m_peers)
        open += peer->socket && peer->socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

int ScriptedRedisServer::subscribers() const {
    int count = 0;
    for (const auto& peer : m_peers)
        count += peer->socket && peer->subscribed && peer->socket->state() == QAbstractSocket::ConnectedState;
    return count;
}

// Only the recorded names are upper-cased, so the argument must be upper case: countOf("ping")
// gives 0.
qsizetype ScriptedRedisServer::countOf(const QByteArray& name) const {
    return std::count_if(m_commands.begin(), m_commands.end(),
                         [&name](const QList<QByteArray>& command) { return command.value(0).toUpper() == name; });
}

QByteArray ScriptedRedisServer::confirmations(const QList<QByteArray>& command) {
    QByteArray out;
    // Starts at 1 to skip the command name, and the index doubles as the subscription count:
    // SUBSCRIBE a b confirms a with :1 and b with :2.
    for (qsizetype i = 1; i < command.size(); ++i) {
        out += "*3\r\n$9\r\nsubscribe\r\n$" + QByteArray::number(command[i].size()) + "\r\n" + command[i] +
               "\r\n:" + QByteArray::number(i) + "\r\n";
    }
    return out;
}

// The lengths are byte counts, as the protocol requires: channel "orders" and payload "hi" give $6
// and $2.
QByteArray respMessage(const QByteArray& channel, const QByteArray& payload) {
    return "*3\r\n$7\r\nmessage\r\n$" + QByteArray::number(channel.size()) + "\r\n" + channel + "\r\n$" +
           QByteArray::number(payload.size()) + "\r\n" + payload + "\r\n";
}

} // namespace zanthor::test
