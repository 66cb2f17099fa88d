/*
 * Drives one socket through connect, send and disconnect, in that order. Each step starts the
 * operation, then suspends in SocketSettled until the socket reaches the expected condition or the
 * limit passes.
 */
#include "core/printing/printer_connection.h"

#include "core/printing/socket_settled.h"

PrinterConnection::PrinterConnection(QString host, qint64 port, std::chrono::milliseconds connectLimit)
    : m_host(std::move(host)), m_port(port), m_connectLimit(connectLimit) {}

QCoro::Task<bool> PrinterConnection::connect() {
    // Checked before the cast, which would turn 65537 into port 1.
    if (m_port < 1 || m_port > 65535)
        co_return false;
    QTcpSocket* socket = m_socket.get();
    socket->connectToHost(m_host, quint16(m_port));
    // UnconnectedState ends the wait too, so a refused connection is reported without sitting out
    // the limit.
    SocketSettled settled(
        *socket,
        [socket] {
            return socket->state() == QAbstractSocket::ConnectedState ||
                   socket->state() == QAbstractSocket::UnconnectedState;
        },
        m_connectLimit);
    co_await settled;
    if (socket->state() == QAbstractSocket::ConnectedState)
        co_return true;
    // Gives up an attempt still under way at the limit, so that it cannot connect later.
    socket->abort();
    co_return false;
}

QCoro::Task<bool> PrinterConnection::send(QByteArray bytes) {
    QTcpSocket* socket = m_socket.get();
    if (socket->write(bytes) != bytes.size())
        co_return false;
    SocketSettled written(
        *socket, [socket] { return socket->bytesToWrite() == 0 || socket->state() != QAbstractSocket::ConnectedState; },
        kSendLimit);
    co_await written;
    // The wait also ends on a drop or at the limit, so success is checked again here.
    co_return socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<void> PrinterConnection::disconnect() {
    QTcpSocket* socket = m_socket.get();
    socket->flush();
    socket->disconnectFromHost();
    SocketSettled closed(
        *socket, [socket] { return socket->state() == QAbstractSocket::UnconnectedState; }, kSendLimit);
    if (!co_await closed)
        socket->abort();
}
