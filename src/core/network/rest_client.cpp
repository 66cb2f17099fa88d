#include "core/network/rest_client.h"

#include "configs/app_config.h"
#include "core/network/network_exception.h"
#include "core/services/local_network_service.h"
#include "core/storages/app_helper.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");
const QByteArray kJsonUtf8 = QByteArrayLiteral("application/json; charset=utf-8");

struct DeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, DeleteLater>;

RestReply readReply(QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Errors below ContentAccessDenied are those of the connection; the others come with an HTTP status.
    const bool connectionFailed =
        error != QNetworkReply::NoError && (error < QNetworkReply::ContentAccessDenied || !status.isValid());
    if (connectionFailed)
        throw ClientException::fromReply(error, reply.errorString(), status.isValid(), reply.request().url());
    return RestReply{status.toInt(), reply.rawHeaderPairs(), reply.readAll()};
}

} // namespace

RestClient::RestClient(std::unique_ptr<QNetworkAccessManager> inner) : m_inner(std::move(inner)) {}

RestClient::~RestClient() = default;

QCoro::Task<RestReply> RestClient::get(QUrl url) {
    co_await prepare();
    QNetworkRequest request(url);
    setStandardHeaders(request, kJson);
    co_return co_await finish(m_inner->get(request), m_timeout);
}

QCoro::Task<RestReply> RestClient::post(QUrl url, QString body) {
    co_await prepare();
    QNetworkRequest request(url);
    setStandardHeaders(request, kJsonUtf8);
    co_return co_await finish(m_inner->post(request, body.toUtf8()), m_timeout);
}

QCoro::Task<RestReply> RestClient::put(QUrl url, QString body) {
    co_return co_await send(QNetworkRequest(url), QByteArrayLiteral("PUT"), body.toUtf8());
}

QCoro::Task<RestReply> RestClient::send(QNetworkRequest request, QByteArray verb, QByteArray body) {
    co_await prepare();
    setStandardHeaders(request, kJson);
    co_return co_await finish(m_inner->sendCustomRequest(request, verb, body), std::nullopt);
}

QCoro::Task<void> RestClient::prepare() {
    try {
        co_await AppHelper::initTokenAndTypeOrder();
    } catch (...) {
        // The previous cached values stay.
    }
    co_await checkLocalServer();
}

QCoro::Task<void> RestClient::checkLocalServer() {
    if (!co_await LocalNetworkService::checkPingLocalServer())
        throw SocketException(QStringLiteral("UNABLE_TO_PING_THE_SERVER"));
}

void RestClient::setStandardHeaders(QNetworkRequest& request, const QByteArray& contentType) {
    request.setRawHeader("Content-Type", contentType);
    request.setRawHeader("Accept", kJson);
    request.setRawHeader("Authorization", "Bearer " + kAppToken.toUtf8());
    request.setRawHeader("x-status-order", QByteArray::number(kAppTypeOrder));
    request.setRawHeader("x-location", kAppLanguageLocal.toUtf8());
    request.setRawHeader("x-device-id", kAppMakeDeviceId.toUtf8());
}

QCoro::Task<RestReply> RestClient::finish(QNetworkReply* sent, std::optional<std::chrono::milliseconds> limit) {
    ReplyHandle reply(sent);
    if (limit) {
        if (!co_await qCoro(reply.get()).waitForFinished(*limit)) {
            // The request is not cancelled; its reply is dropped when it comes.
            QObject::connect(sent, &QNetworkReply::finished, sent, &QObject::deleteLater);
            reply.release();
            co_return RestReply{408, {}, QByteArrayLiteral("Request Timeout")};
        }
    } else {
        co_await reply.get();
    }
    co_return readReply(*reply);
}

RestClient& restClient() {
    static RestClient* const client = new RestClient(std::make_unique<QNetworkAccessManager>());
    return *client;
}
