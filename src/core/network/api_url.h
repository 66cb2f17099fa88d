#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

// Addresses of back-end calls. Values from outside (ids, typed texts, server values) are percent-encoded,
// so none can change the shape of the address; each query value keeps its "=" even when empty.
using QueryItems = QList<QPair<QString, QString>>;

// The address followed by "?" and the items, each key and value percent-encoded.
QUrl urlWithQuery(const QString& address, const QueryItems& items);
// A path of the back end after the server address: the address text followed by the path as it is encoded.
QUrl endpointUrl(const QString& serverAddress, const QUrl& path);
// The address followed by "/" and each segment, percent-encoded ("/", "?" and "#" inside a segment stay text).
QUrl urlWithPath(const QString& address, const QStringList& segments);
