/*
 * Plays the three ways a printer's port can behave towards a client: it takes the bytes, leaves
 * the connection hanging, or refuses it. The receiving printer works through socket signals, so a
 * test has to run the event loop before a receipt shows up in its list, and it shows up only once
 * that connection has ended.
 */
#include "support/fake_printer.h"

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace zanthor::test {

FakePrinter::FakePrinter() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, received] { received->append(socket->readAll()); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
                // Picks up bytes still buffered at the disconnect, so the end of a receipt is not
                // lost.
                received->append(socket->readAll());
                m_closed.append(*received);
                socket->deleteLater();
            });
        }
    });
}

IpOrderModel FakePrinter::printer(const QString& name) const {
    IpOrderModel model;
    model.ip = QStringLiteral("127.0.0.1");
    model.port = port();
    model.type = 1;
    model.name = name;
    return model;
}

SilentPrinter::SilentPrinter() {
    // Must precede listen(). Linux still queues one connection at a backlog of 0; m_filler takes
    // that place and, as nothing is accepted, keeps it.
    m_server.setListenBacklogSize(0);
    m_server.listen(QHostAddress::LocalHost, 0);
    m_server.pauseAccepting();
    m_filler.connectToHost(QHostAddress::LocalHost, port());
    m_filler.waitForConnected(5000);
}

quint16 closedPort() {
    // Bound and never listened on, for the life of the process: a connection is refused, and no server that
    // another test starts meanwhile can take the port.
    static const quint16 port = [] {
        const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so bind() picks a free one and getsockname() reads it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (holder < 0 || ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no port could be held closed");
        return quint16(ntohs(address.sin_port));
    }();
    return port;
}

} // namespace zanthor::test
