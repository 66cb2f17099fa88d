#pragma once

#include <QList>
#include <QObject>

class QTcpServer;

namespace demo {

// Receipt printers on loopback: each accepts connections on a free port and takes whatever is sent.
class PrinterFarm : public QObject {
    Q_OBJECT
public:
    explicit PrinterFarm(int count, QObject* parent = nullptr);

    QList<quint16> ports() const;
    // Bytes received by every printer together.
    qint64 bytesReceived() const { return bytes_; }

private:
    QList<QTcpServer*> servers_;
    qint64 bytes_ = 0;
};

} // namespace demo
