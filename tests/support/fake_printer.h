#pragma once

#include "models/ip_order_model.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace zanthor::test {

// A network receipt printer on 127.0.0.1 and a free port: it accepts connections and keeps, per
// connection, every byte received until the client closed it.
class FakePrinter : public QObject {
public:
    FakePrinter();

    quint16 port() const { return m_server.serverPort(); }
    // This printer as the back end lists it.
    IpOrderModel printer(const QString& name = QStringLiteral("Quầy bar")) const;

    // The bytes of each connection that the client has closed, in the order they closed.
    const QList<QByteArray>& closedReceipts() const { return m_closed; }

private:
    QTcpServer m_server;
    QList<QByteArray> m_closed;
};

// A printer on 127.0.0.1 that never completes a new connection: its listening queue is held full and it
// accepts nothing, so the system drops further connection requests unanswered.
class SilentPrinter {
public:
    SilentPrinter();
    quint16 port() const { return m_server.serverPort(); }
    // False when the queue could not be filled.
    bool isSilent() const { return m_filler.state() == QAbstractSocket::ConnectedState; }

private:
    QTcpServer m_server;
    QTcpSocket m_filler;
};

// A port on 127.0.0.1 on which nothing listens: connections are refused.
quint16 closedPort();

} // namespace zanthor::test
