#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace zanthor::test {

// A server on 127.0.0.1 that answers every request with the same raw bytes and then closes the connection:
// for replies no well-behaved server sends, such as a body shorter than its Content-Length.
class RawHttpServer {
public:
    explicit RawHttpServer(QByteArray answer) : m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // A 200 reply announcing `announced` bytes of JSON and sending `body` only.
    static QByteArray cutShort(const QByteArray& body, int announced) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(announced) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QByteArray m_answer;
    QTcpServer m_server;
};

} // namespace zanthor::test
