/*
 * Fetches static JSON files from one configured host with HTTP GET and turns them into records.
 * The three record reads share getJsonFile, which does the transfer and the status checks, and
 * pass its result through asAppFailure, so a body that does not fit its record also fails as an
 * AppException. ensureTelegramTopic stands apart: it sends its own request with a time limit,
 * writes its result to LocalStorage and logs failures instead of throwing. The requests share one
 * network manager, created at the first of them.
 */
#include "core/services/zanthor_web_service.h"

#include "base/async/exception_text.h"
#include "base/async/signal_within.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "core/network/app_exception.h"
#include "core/network/network_exception.h"
#include "core/network/owned_reply.h"
#include "core/network/rest_reply.h"
#include "core/storages/local_storage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

namespace {

// The topic of a restaurant in the topic file: -1 when the file has none; nothing when the file is malformed.
std::optional<qint64> topicOf(const Json& file, const QString& restaurantId) {
    if (!file.is_object())
        return std::nullopt;
    // With {"12": {"thread_id": 34}}, restaurant "12" gives 34 and restaurant "13" gives -1. The
    // caller stores both, whereas an empty result leaves the stored topic alone.
    const auto member = file.find(restaurantId.toStdString());
    if (member == file.end() || member->is_null())
        return -1;
    if (!member->is_object())
        return std::nullopt;
    const auto thread = member->find("thread_id");
    if (thread == member->end() || thread->is_null())
        return -1;
    // A thread id that is text or a fraction makes the file malformed; it does not count as "no
    // topic".
    if (!isWholeNumber(*thread))
        return std::nullopt;
    return thread->get<qint64>();
}

// The result of `read`; a failure other than AppException becomes one of its text.
template <typename Read>
auto asAppFailure(Read read) {
    try {
        return read();
    } catch (const AppException&) {
        // Rethrown as it is, so the exception keeps its own type and text instead of being wrapped
        // a second time.
        throw;
    } catch (...) {
        throw AppException(exceptionText(std::current_exception()));
    }
}

} // namespace

ZanthorWebService::ZanthorWebService(QString staticJsonHost) : m_staticJsonHost(std::move(staticJsonHost)) {}

// Defined here, where QNetworkAccessManager is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
ZanthorWebService::~ZanthorWebService() = default;

QNetworkAccessManager& ZanthorWebService::network() {
    // Created at the first request, so a service that never reads a file has no manager.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

QCoro::Task<Json> ZanthorWebService::getJsonFile(QString path) {
    try {
        QNetworkRequest request(QUrl(m_staticJsonHost + path));
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        request.setRawHeader("Accept", "application/json");
        // Redirects are not followed: a 302 reaches the status check below and fails there like
        // any other status that is not 200.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        OwnedReply reply(network().get(request));
        QNetworkReply* const answering = reply.get();
        co_await answering;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer arrived, for example because the connection failed,
        // so the error is built from the network error and not from a code.
        if (!status.isValid())
            throw ClientException::fromReply(reply->error(), reply->errorString(), false, reply->request().url());
        if (status.toInt() != 200)
            throw AppException::fromStatusCode(status.toInt());
        // A body cut short is no file.
        if (reply->error() != QNetworkReply::NoError)
            throw ClientException::fromReply(reply->error(), reply->errorString(), false, reply->request().url());
        // Bytes that are not UTF-8 fail here rather than reading as replacement characters.
        co_return parseJson(reply->readAll());
    } catch (const AppException&) {
        throw;
    } catch (...) {
        throw AppException(exceptionText(std::current_exception()));
    }
}

QCoro::Task<AppUpdateModel> ZanthorWebService::getLatesetVersion() {
    auto reading = getJsonFile(QStringLiteral("/api/lateset_version.json"));
    const Json file = co_await std::move(reading);
    // Transfer failures have already left the await above as AppException; this wrapper covers the
    // conversion of the parsed file into the record.
    co_return asAppFailure([&] { return recordFromJson<AppUpdateModel>(file); });
}

QCoro::Task<QList<BrandConfig>> ZanthorWebService::getRestaurantTags() {
    auto reading = getJsonFile(QStringLiteral("/api/restaurant_custom_tags.json"));
    const Json file = co_await std::move(reading);
    co_return asAppFailure([&] { return recordListFromJson<BrandConfig>(file); });
}

QCoro::Task<QList<RestaurantConfigModel>> ZanthorWebService::getRestaurantConfig() {
    auto reading = getJsonFile(QStringLiteral("/api/restaurant_config.json"));
    const Json file = co_await std::move(reading);
    co_return asAppFailure([&] { return recordListFromJson<RestaurantConfigModel>(file); });
}

QCoro::Task<void> ZanthorWebService::ensureTelegramTopic() {
    try {
        const QStringList stored = LocalStorage::getTelegramTopic().split(QLatin1Char(','));
        const qint64 keptId = LocalStorage::getKeepRestaurantId();
        const QString kept = QString::number(keptId);
        // The stored text is "restaurant,topic". With "12,34" or "12,-1" and kept restaurant 12
        // nothing is fetched; a stored restaurant of -1 never counts as up to date.
        if (stored.size() >= 2 && stored[0] != QLatin1String("-1") && stored[0] == kept)
            co_return;

        QNetworkRequest request(QUrl(m_staticJsonHost + QStringLiteral("/api/zpos_topic_telegram.json")));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        OwnedReply reply(network().get(request));
        SignalWithin finishing(reply.get(), &QNetworkReply::finished, kTopicTimeout);
        // A reply that has already finished will not emit the signal again, so it is checked
        // first; otherwise the wait would run to its time limit and drop a good answer.
        if (!reply->isFinished() && !co_await finishing) {
            reply->abort();
            co_return;
        }
        // A missing status reads as 0 and so also ends here, with nothing stored.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 ||
            reply->error() != QNetworkReply::NoError)
            co_return;
        const QString text = decodeReplyText(reply->rawHeader("Content-Type"), reply->readAll());
        // The topic is stored under the id read at the start, so id and topic belong together even
        // if the kept restaurant changed during the request.
        if (const std::optional<qint64> topic = topicOf(parseJson(text), kept))
            LocalStorage::setTelegramTopic(keptId, *topic);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The report topic is not updated"), std::current_exception());
    }
}
