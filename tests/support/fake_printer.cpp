#include "support/fake_printer.h"

#include <memory>

namespace zanthor::test {

FakePrinter::FakePrinter() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, received] { received->append(socket->readAll()); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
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
    m_server.setListenBacklogSize(0);
    m_server.listen(QHostAddress::LocalHost, 0);
    m_server.pauseAccepting();
    m_filler.connectToHost(QHostAddress::LocalHost, port());
    m_filler.waitForConnected(5000);
}

quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace zanthor::test
