/*
 * Words connection failures and judges whether the request may have reached the server. Qt's error
 * code becomes a fixed English phrase, which the exception text wraps with a prefix and the
 * address; AppException later matches that phrase and strips the wrapping. The outcome is worked
 * out separately, from the error code and whether the request was written.
 */
#include "core/network/network_exception.h"

namespace {

QString failurePhrase(QNetworkReply::NetworkError error, const QString& errorString, bool headerReceived) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        // The same closed connection reads as a reset once a header came, and otherwise as a close
        // before the header.
        return headerReceived ? QStringLiteral("Connection reset by peer")
                              : QStringLiteral("Connection closed before full header was received");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("Connection timed out");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Connection aborted");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Network is unreachable");
    case QNetworkReply::UnknownNetworkError:
        // This code covers several causes, so Qt's error text is searched for a more exact one.
        if (errorString.contains(QStringLiteral("route"), Qt::CaseInsensitive))
            return QStringLiteral("No route to host");
        if (errorString.contains(QStringLiteral("unreachable"), Qt::CaseInsensitive))
            return QStringLiteral("Network is unreachable");
        return QStringLiteral("Connection failed");
    default:
        return QStringLiteral("Connection failed");
    }
}

// Failures that leave before any byte reaches the server.
bool neverReachedServer(QNetworkReply::NetworkError error) {
    // A timeout or a closed connection is left out on purpose: either can happen after the server
    // has taken the request.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}

} // namespace

SocketException::SocketException(const QString& message)
    : NetworkException(QStringLiteral("SocketException: ") + message) {}

// The address is fully encoded and so holds no spaces, which lets AppException::sanitize() remove
// it whole by matching up to the next white space.
ClientException::ClientException(const QString& failure, const QUrl& url, CallOutcome outcome)
    : NetworkException(QStringLiteral("ClientException with ") + failure + QStringLiteral(", uri=") +
                           url.toString(QUrl::FullyEncoded),
                       outcome) {}

ClientException ClientException::fromReply(QNetworkReply::NetworkError error, const QString& errorString,
                                           bool headerReceived, const QUrl& url, bool written) {
    // The phrase stays in front and Qt's wording follows in brackets, as in "Connection failed
    // (Host not found)". An error text equal to the phrase, ignoring case, is not repeated.
    QString failure = failurePhrase(error, errorString, headerReceived);
    // Qt's own wording goes along unless it says nothing more than the phrase.
    if (!errorString.isEmpty() && errorString.compare(failure, Qt::CaseInsensitive) != 0)
        failure += QStringLiteral(" (") + errorString + QLatin1Char(')');
    // Both conditions are needed: a refused connection is notSent even with written true, while a
    // timeout is unknown if written and notSent if not.
    const bool sent = written && !neverReachedServer(error);
    return ClientException(failure, url, sent ? CallOutcome::unknown : CallOutcome::notSent);
}
