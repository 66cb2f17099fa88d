#include "printer_farm.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace demo {

PrinterFarm::PrinterFarm(int count, QObject* parent) : QObject(parent) {
    for (int i = 0; i < count; ++i) {
        auto* server = new QTcpServer(this);
        if (!server->listen(QHostAddress::LocalHost, 0))
            qFatal("demo: a printer cannot listen on 127.0.0.1");
        connect(server, &QTcpServer::newConnection, this, [this, server] {
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { bytes_ += socket->readAll().size(); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        servers_ << server;
    }
}

QList<quint16> PrinterFarm::ports() const {
    QList<quint16> ports;
    for (const QTcpServer* server : servers_)
        ports << server->serverPort();
    return ports;
}

} // namespace demo
