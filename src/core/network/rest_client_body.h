#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of a request that changes data. Qt's HTTP channel sends a request again on a new connection when
// the first one closes before the reply header, after rewinding its body; this body cannot be rewound once
// read, so that resend fails with QNetworkReply::ContentReSendError and the request goes out once.
class RestClientBody : public QIODevice {
public:
    explicit RestClientBody(QByteArray bytes, QObject* parent = nullptr);

    // Whether the transport has taken any of the body, i.e. started to write the request.
    bool taken() const { return m_taken > 0; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool seek(qint64 position) override;
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_taken = 0;
};
