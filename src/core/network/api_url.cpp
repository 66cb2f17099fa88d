/*
 * Builds request addresses as encoded text, so that reserved characters in a value cannot act as
 * separators.
 */
#include "core/network/api_url.h"

QUrl urlWithQuery(const QString& address, const QueryItems& items) {
    QUrl url(address);
    QStringList pairs;
    if (url.hasQuery())
        pairs << url.query(QUrl::FullyEncoded);
    // Encoding both sides keeps separators inside values: key "q" with value "x&y" gives
    // "q=x%26y".
    for (const auto& [key, value] : items)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QUrl urlWithPath(const QString& address, const QStringList& segments) {
    QString text = address;
    for (const QString& segment : segments)
        text += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return QUrl(text);
}

QUrl endpointUrl(const QString& serverAddress, const QUrl& path) {
    // Plain joining, not URL resolution, keeps a path that the server address already has.
    return QUrl(serverAddress + path.toString(QUrl::FullyEncoded));
}
