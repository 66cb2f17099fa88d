#include "core/network/rest_client.h"

#include "base/async/signal_within.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/api_url.h"
#include "core/network/late_reply.h"
#include "core/network/network_exception.h"
#include "core/network/owned_reply.h"
#include "core/network/rest_client_body.h"
#include "core/storages/ip_config_helper.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");
const QByteArray kJsonUtf8 = QByteArrayLiteral("application/json; charset=utf-8");

// The errors that only stand for the HTTP status of a reply received whole.
bool isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

RestReply readReply(QNetworkReply& reply, bool written) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Any other error means the reply did not arrive whole (the connection, or a body that could not be
    // decoded), even when its status came first.
    const bool connectionFailed = error != QNetworkReply::NoError && (!isStatusError(error) || !status.isValid());
    if (connectionFailed)
        throw ClientException::fromReply(error, reply.errorString(), status.isValid(), reply.request().url(), written);
    // Only unencoded bodies are asked for; an encoded one cannot be read whole.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        throw ClientException::fromReply(QNetworkReply::ProtocolFailure,
                                         QStringLiteral("Unaccepted content encoding ") + QString::fromLatin1(encoding),
                                         true, reply.request().url(), written);
    return RestReply{status.toInt(), reply.rawHeaderPairs(), reply.readAll()};
}

// Listens on for the reply of a change that passed the time limit: it goes to the handle when it comes within
// `remaining`; after that the request is aborted and the handle ends without an answer, as it does when the reply
// goes with its client.
std::shared_ptr<LateReply> listenLate(QNetworkReply* reply, RestClientBody* body, std::chrono::milliseconds remaining) {
    auto late = std::make_shared<LateReply>();
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, late] {
        try {
            late->arrive(readReply(*reply, body == nullptr || body->taken()));
        } catch (...) {
            logFailure(lcCore, QStringLiteral("The late reply of a change did not come"), std::current_exception());
            late->end();
        }
        reply->deleteLater();
    });
    QObject::connect(reply, &QObject::destroyed, [late] { late->end(); });
    auto* bound = new QTimer(reply);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, reply, &QNetworkReply::abort);
    bound->start(std::max(remaining, std::chrono::milliseconds(0)));
    return late;
}

QUrl resolved(const QUrl& url, const LoginContext& context) {
    return url.isRelative() ? endpointUrl(context.serverAddress.value_or(QString()), url) : url;
}

} // namespace

RestClient::RestClient(std::unique_ptr<QNetworkAccessManager> inner, LoginContextSource loginContext,
                       HostPing reachable, FailureReport report)
    : m_inner(std::move(inner)), m_loginContext(std::move(loginContext)), m_reachable(std::move(reachable)),
      m_report(std::move(report)) {}

RestClient::~RestClient() = default;

QUrl RestClient::resolve(const QUrl& url) const {
    return resolved(url, m_loginContext());
}

QCoro::Task<RestReply> RestClient::get(QUrl url) {
    auto preparing = prepare(QNetworkRequest(url), kJson);
    const QNetworkRequest request = co_await std::move(preparing);
    auto finishing = finish(m_inner->get(request), m_timeout, nullptr);
    co_return co_await std::move(finishing);
}

QCoro::Task<RestReply> RestClient::post(QUrl url, QString body) {
    auto preparing = prepare(QNetworkRequest(url), kJsonUtf8);
    const QNetworkRequest request = co_await std::move(preparing);
    auto* sent = new RestClientBody(body.toUtf8());
    auto finishing = finish(m_inner->post(request, sent), m_timeout, sent, m_lateReplyBound);
    co_return co_await std::move(finishing);
}

QCoro::Task<RestReply> RestClient::put(QUrl url, QString body) {
    auto sending = send(QNetworkRequest(url), QByteArrayLiteral("PUT"), body.toUtf8());
    co_return co_await std::move(sending);
}

QCoro::Task<RestReply> RestClient::send(QNetworkRequest request, QByteArray verb, QByteArray body) {
    auto preparing = prepare(std::move(request), kJson);
    const QNetworkRequest prepared = co_await std::move(preparing);
    if (verb == "GET") {
        auto finishing = finish(m_inner->sendCustomRequest(prepared, verb, body), std::nullopt, nullptr);
        co_return co_await std::move(finishing);
    }
    auto* sent = new RestClientBody(std::move(body));
    auto finishing = finish(m_inner->sendCustomRequest(prepared, verb, sent), std::nullopt, sent);
    co_return co_await std::move(finishing);
}

QCoro::Task<QNetworkRequest> RestClient::prepare(QNetworkRequest request, QByteArray contentType) {
    const LoginContext context = m_loginContext();
    request.setUrl(resolved(request.url(), context));
    // A named task: a temporary one in the co_await would never be freed when the check throws.
    auto checking = checkLocalServer(context);
    co_await std::move(checking);
    co_return withStandardHeaders(std::move(request), context, contentType);
}

QNetworkRequest RestClient::withStandardHeaders(QNetworkRequest request, const LoginContext& context,
                                                const QByteArray& contentType) {
    request.setRawHeader("Content-Type", contentType);
    request.setRawHeader("Accept", kJson);
    request.setRawHeader("Authorization", "Bearer " + context.token.toUtf8());
    request.setRawHeader("x-status-order", QByteArray::number(context.typeOrder));
    request.setRawHeader("x-location", context.language.toUtf8());
    request.setRawHeader("x-device-id", context.deviceId.toUtf8());
    // Qt would hand on a compressed body that fails to decompress as an empty or cut body.
    request.setRawHeader("Accept-Encoding", "identity");
    // A redirect could carry the token to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<void> RestClient::checkLocalServer(const LoginContext& context) {
    if (!context.serverAddress)
        co_return;
    auto answering = m_reachable(IPConfigHelper::getIP(*context.serverAddress));
    if (!co_await std::move(answering))
        throw SocketException(QStringLiteral("UNABLE_TO_PING_THE_SERVER"));
}

QCoro::Task<RestReply> RestClient::finish(QNetworkReply* sent, std::optional<std::chrono::milliseconds> limit,
                                          RestClientBody* body, std::optional<std::chrono::milliseconds> lateBound) {
    OwnedReply reply(sent);
    // The body lives as long as the reply that reads it, late replies included.
    if (body)
        body->setParent(sent);
    if (limit) {
        SignalWithin finishing(reply.get(), &QNetworkReply::finished, *limit);
        if (!reply->isFinished() && !co_await finishing) {
            reply.release();
            if (lateBound)
                co_return RestReply{
                    408, {}, QByteArrayLiteral("Request Timeout"), true, listenLate(sent, body, *lateBound - *limit)};
            // The request is not cancelled; its reply is dropped when it comes.
            QObject::connect(sent, &QNetworkReply::finished, sent, &QObject::deleteLater);
            co_return RestReply{408, {}, QByteArrayLiteral("Request Timeout"), true};
        }
    } else {
        QNetworkReply* const answering = reply.get();
        co_await answering;
    }
    // Without a body of its own, a request counts as written once its connection was made.
    co_return readReply(*reply, body == nullptr || body->taken());
}
