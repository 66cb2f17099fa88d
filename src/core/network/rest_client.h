#pragma once

#include "core/network/login_context.h"
#include "core/network/rest_reply.h"
#include "core/services/host_ping.h"
#include "models/error_log_model.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class RestClientBody;

// Where the failures of calls made through a client are reported: takes the record and returns at once.
using FailureReport = std::function<void(ErrorLogModel record)>;

// The one client of the back-end calls. Before each request it asks for the login context, puts a relative
// address (an endpoint's path) after the context's server address, checks that the server host answers and
// puts the six standard headers on; GET and POST end after the time limit with a 408
// reply while the request runs on, and a GET's late reply is dropped. It judges no status and parses no body and
// follows no redirect: a redirect is returned as the reply it is. A failed check throws SocketException; a
// connection that fails, or a body that cannot be received or decoded whole, throws ClientException, which
// tells whether the request had been written. A request other than GET is written at most once: the
// transport never sends it again by itself. The repositories report the failures of their calls through the
// client's report(). A POST's late reply is still listened for until the late bound after it was sent (the request
// is then aborted); it goes to the LateReply that its 408 carries.
class RestClient {
public:
    static constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(100);
    // How long after it was sent a POST that passed the time limit is still listened for.
    static constexpr std::chrono::milliseconds kLateReplyBound = 2 * kTimeout;

    // `reachable` is asked whether the host of the server address answers.
    RestClient(std::unique_ptr<QNetworkAccessManager> inner, LoginContextSource loginContext, HostPing reachable,
               FailureReport report);
    ~RestClient();

    QCoro::Task<RestReply> get(QUrl url);
    // The body is sent UTF-8 encoded as "application/json; charset=utf-8".
    QCoro::Task<RestReply> post(QUrl url, QString body);
    // Through send: the standard headers and the ping, no time limit.
    QCoro::Task<RestReply> put(QUrl url, QString body);
    // The low-level send: the standard headers replace the request's own of the same name; no time limit.
    QCoro::Task<RestReply> send(QNetworkRequest request, QByteArray verb, QByteArray body);

    // The address a request to url goes to now: a relative one after the server address of the login context
    // (a bare path when the address cannot be read), any other unchanged.
    QUrl resolve(const QUrl& url) const;

    // The request with the standard headers of the login context, which replace its own of the same name, and
    // no redirect followed.
    static QNetworkRequest withStandardHeaders(QNetworkRequest request, const LoginContext& context,
                                               const QByteArray& contentType);

    // Hands the record of a failed call over to be reported; returns at once.
    void report(ErrorLogModel record) const { m_report(std::move(record)); }

    // Changes the time limit of GET and POST (tests).
    void setTimeout(std::chrono::milliseconds limit) { m_timeout = limit; }
    // Changes how long a POST that passed the time limit is still listened for (tests).
    void setLateReplyBound(std::chrono::milliseconds bound) { m_lateReplyBound = bound; }

private:
    // Steps before every request: take the login context, then check the server; the request that is built
    // carries the standard headers of that context.
    QCoro::Task<QNetworkRequest> prepare(QNetworkRequest request, QByteArray contentType);
    QCoro::Task<void> checkLocalServer(const LoginContext& context);
    // Reads the reply, or answers 408 once the time limit passes. The late reply of a request given a late bound
    // is listened for until that bound after it was sent; any other is dropped.
    static QCoro::Task<RestReply> finish(QNetworkReply* reply, std::optional<std::chrono::milliseconds> limit,
                                         RestClientBody* body,
                                         std::optional<std::chrono::milliseconds> lateBound = std::nullopt);

    std::unique_ptr<QNetworkAccessManager> m_inner;
    LoginContextSource m_loginContext;
    HostPing m_reachable;
    FailureReport m_report;
    std::chrono::milliseconds m_timeout = kTimeout;
    std::chrono::milliseconds m_lateReplyBound = kLateReplyBound;
};
