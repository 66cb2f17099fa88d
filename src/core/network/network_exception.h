#pragma once

#include "core/network/call_outcome.h"

#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <stdexcept>

// A request that failed without a reply: the server ping or the connection itself.
class NetworkException : public std::runtime_error {
public:
    explicit NetworkException(const QString& text, CallOutcome outcome = CallOutcome::notSent)
        : std::runtime_error(text.toStdString()), m_outcome(outcome) {}
    QString text() const { return QString::fromUtf8(what()); }
    CallOutcome outcome() const { return m_outcome; }

private:
    CallOutcome m_outcome;
};

// The server host did not answer; text form "SocketException: " and the message.
class SocketException : public NetworkException {
public:
    explicit SocketException(const QString& message);
};

// A request whose connection failed; text form "ClientException with <failure>, uri=<address>". The failure
// is worded with the phrases that AppException recognises ("Connection refused", "Connection timed out", ...).
class ClientException : public NetworkException {
public:
    ClientException(const QString& failure, const QUrl& url, CallOutcome outcome = CallOutcome::notSent);

    // The failure of a finished reply; headerReceived tells a reset from a close before the reply began. Once
    // the request was written, only a failure to reach the host leaves it not sent; any other is unknown.
    static ClientException fromReply(QNetworkReply::NetworkError error, const QString& errorString, bool headerReceived,
                                     const QUrl& url, bool written = true);
};
