#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// A raw TCP connection to a network receipt printer; one per print.
class PrinterConnection {
public:
    PrinterConnection(QString host, qint64 port, std::chrono::milliseconds connectLimit);

    // True once connected; false when refused, unreachable, not within the limit or the port is no TCP port.
    QCoro::Task<bool> connect();
    // Writes the bytes in one write and waits until they have all gone to the network; false when the
    // write fails, the connection drops or they have not gone within the send limit.
    QCoro::Task<bool> send(QByteArray bytes);
    // Flushes and closes the connection, waiting for the close within the send limit; then it is aborted.
    QCoro::Task<void> disconnect();

    static constexpr std::chrono::milliseconds kSendLimit{30'000};

private:
    QString m_host;
    qint64 m_port;
    std::chrono::milliseconds m_connectLimit;
    std::unique_ptr<QTcpSocket> m_socket = std::make_unique<QTcpSocket>();
};
