#pragma once

#include "core/network/rest_reply.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The one client of the back-end calls. Before each request it re-reads the cached login values, pings
// the server host and puts the six standard headers on; GET and POST end after the time limit with a 408
// reply while the request runs on and its late reply is dropped. It judges no status and parses no body.
// A failed ping throws SocketException; a connection that fails throws ClientException.
class RestClient {
public:
    static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(100);

    explicit RestClient(std::unique_ptr<QNetworkAccessManager> inner);
    ~RestClient();

    QCoro::Task<RestReply> get(QUrl url);
    // The body is sent UTF-8 encoded as "application/json; charset=utf-8".
    QCoro::Task<RestReply> post(QUrl url, QString body);
    // Through send: the standard headers and the ping, no time limit.
    QCoro::Task<RestReply> put(QUrl url, QString body);
    // The low-level send: the standard headers replace the request's own of the same name; no time limit.
    QCoro::Task<RestReply> send(QNetworkRequest request, QByteArray verb, QByteArray body);

    // Changes the time limit of GET and POST (tests).
    void setTimeout(std::chrono::milliseconds limit) { m_timeout = limit; }

private:
    // Steps before every request: refresh the cached values, then ping the server.
    static QCoro::Task<void> prepare();
    static QCoro::Task<void> checkLocalServer();
    static void setStandardHeaders(QNetworkRequest& request, const QByteArray& contentType);
    static QCoro::Task<RestReply> finish(QNetworkReply* reply, std::optional<std::chrono::milliseconds> limit);

    std::unique_ptr<QNetworkAccessManager> m_inner;
    std::chrono::milliseconds m_timeout = kTimeout;
};

// The client of the whole run, made with its own HTTP client at the first call and never closed.
RestClient& restClient();
