/*
 * Talks to Firestore over REST with JSON bodies. Each database call builds its address with
 * documentsUrl, wraps it with request and awaits send, which gives parsed JSON, none for a
 * tolerated 404, or a FirestoreException. The constructor checks the options first, so the
 * addresses built later rest on a checked project id and base address. Fields read back pass
 * through jsonFromFirestoreFields, while fields to add go out as the caller encoded them. The
 * network manager is made by the first send and shared by later ones.
 */
#include "core/services/firestore_client.h"

#include "base/async/exception_text.h"
#include "core/network/owned_reply.h"
#include "core/services/firestore_value.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

namespace {

// A project id is one path segment of every address; anything else could point the calls elsewhere.
bool isProjectId(const QString& id) {
    // isLetterOrNumber accepts other scripts too; the bound of 128 keeps ASCII only, so "é" (233)
    // fails.
    auto isLetterOrDigit = [](QChar c) {
        return c.unicode() < 128 && c.isLetterOrNumber();
    };
    // The empty test must come first, since front() needs a character. Demanding a letter or digit
    // there also rejects "..".
    if (id.isEmpty() || !isLetterOrDigit(id.front()))
        return false;
    return std::all_of(id.begin(), id.end(),
                       [&](QChar c) { return isLetterOrDigit(c) || c == u'.' || c == u':' || c == u'_' || c == u'-'; });
}

// The failure that an error reply describes: {"error": {"code": 403, "status": "PERMISSION_DENIED", ...}}.
FirestoreException errorOfReply(int status, const QByteArray& body) {
    try {
        // at() and get() throw when a key is missing or has another type, which leads to the
        // fallback below.
        const Json error = parseJson(body).at("error");
        // "PERMISSION_DENIED" becomes "permission-denied", the same form as the codes thrown
        // directly in this class.
        const QString code =
            toQString(error.at("status").get<std::string>()).toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        return {code, toQString(error.value("message", std::string()))};
    } catch (const std::exception&) {
        // Not an error document: the status tells.
        return {QStringLiteral("unknown"), QStringLiteral("HTTP status %1").arg(status)};
    }
}

} // namespace

// Both places are filled in one arg call, so a "%1" inside the server's message stays as it is.
FirestoreException::FirestoreException(const QString& code, const QString& message)
    : std::runtime_error(QStringLiteral("[cloud_firestore/%1] %2").arg(code, message).toStdString()) {}

void FirestoreClient::checkOptions(const DeploymentSettings::FirebaseOptions& options,
                                   const FirestoreSettings& settings) {
    if (!isProjectId(options.projectId))
        throw FirestoreException(QStringLiteral("invalid-argument"),
                                 QStringLiteral("The Firebase options name no valid project id."));
    // An address without a scheme, such as "localhost", still parses as a valid relative URL, so
    // the scheme is tested as well.
    const QUrl base(settings.baseUrl);
    if (!base.isValid() || (base.scheme() != QLatin1String("https") && base.scheme() != QLatin1String("http")))
        throw FirestoreException(QStringLiteral("invalid-argument"), QStringLiteral("Invalid Firestore address."));
}

FirestoreClient::FirestoreClient(DeploymentSettings::FirebaseOptions options, FirestoreSettings settings)
    : m_options(std::move(options)), m_settings(std::move(settings)) {
    // Reads the members, because the parameters have already been moved from.
    checkOptions(m_options, m_settings);
}

// Defined where QNetworkAccessManager is a complete type, which the unique_ptr member needs to
// delete it.
FirestoreClient::~FirestoreClient() = default;

QUrl FirestoreClient::documentsUrl(const QString& suffix) const {
    QUrl url(m_settings.baseUrl);
    QString path = url.path();
    // Base paths "/" and "" both end up as "", so the result never starts with "//v1".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The suffix brings its own separator: "/configs" for a path, ":runQuery" for a method on the
    // documents root.
    url.setPath(path + QStringLiteral("/v1/projects/") + m_options.projectId +
                QStringLiteral("/databases/(default)/documents") + suffix);
    return url;
}

QNetworkRequest FirestoreClient::request(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    // In a header rather than the address, so the key stays out of logged addresses.
    if (!m_options.apiKey.isEmpty())
        request.setRawHeader("X-Goog-Api-Key", m_options.apiKey.toUtf8());
    // Qt takes milliseconds as an int: the default of 30 seconds gives 30000, and zero would
    // switch the timeout off.
    request.setTransferTimeout(int(m_settings.requestTimeout.count()));
    // A redirect would carry the key to whatever host it names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<std::optional<Json>> FirestoreClient::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                                       bool missingIsNone) {
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    OwnedReply reply(m_network->sendCustomRequest(request, verb, body));
    QNetworkReply* const answering = reply.get();
    co_await answering;
    // The attribute is missing when no HTTP answer came, as after a failed connection, so only
    // Qt's error text can tell why.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw FirestoreException(QStringLiteral("unavailable"), reply->errorString());
    const QByteArray bytes = reply->readAll();
    if (status.toInt() == 404 && missingIsNone)
        co_return std::nullopt;
    // Redirects end here too, since they are not followed: a 302 without a JSON error body becomes
    // "unknown" with "HTTP status 302".
    if (status.toInt() != 200)
        throw errorOfReply(status.toInt(), bytes);
    // A body cut short is no answer.
    if (reply->error() != QNetworkReply::NoError)
        throw FirestoreException(QStringLiteral("unavailable"), reply->errorString());
    try {
        co_return parseJson(bytes);
    } catch (...) {
        throw FirestoreException(QStringLiteral("internal"), exceptionText(std::current_exception()));
    }
}

QCoro::Task<std::optional<Json>> FirestoreClient::getDocument(QString path) {
    auto sending = send(request(documentsUrl(QLatin1Char('/') + path)), "GET", {}, true);
    const std::optional<Json> document = co_await std::move(sending);
    if (!document)
        co_return std::nullopt;
    try {
        // A document without "fields" gives an empty object, which callers can tell from none, the
        // result for a missing document.
        co_return jsonFromFirestoreFields(document->value("fields", Json::object()));
    } catch (...) {
        throw FirestoreException(QStringLiteral("internal"), exceptionText(std::current_exception()));
    }
}

QCoro::Task<QList<FirestoreDocument>> FirestoreClient::queryEqual(QString collection, QString field, Json value) {
    // Braced key and value pairs become objects, so Json::array is needed to make "from" a list:
    // [{"collectionId": "configs"}].
    const Json query{{"structuredQuery",
                      {{"from", Json::array({{{"collectionId", collection.toStdString()}}})},
                       {"where",
                        {{"fieldFilter",
                          {{"field", {{"fieldPath", field.toStdString()}}},
                           {"op", "EQUAL"},
                           {"value", firestoreValueFromJson(value)}}}}}}}};
    auto sending = send(request(documentsUrl(QStringLiteral(":runQuery"))), "POST", dumpJson(query).toUtf8(), false);
    const std::optional<Json> results = co_await std::move(sending);
    QList<FirestoreDocument> documents;
    try {
        // Each element holds one document, or only the read time when nothing matched.
        for (const Json& result : results.value_or(Json::array())) {
            const auto document = result.find("document");
            if (document == result.end())
                continue;
            // An element whose document lacks a name throws, failing the whole query as "internal"
            // instead of shortening the list.
            documents.append({toQString(document->at("name").get<std::string>()),
                              jsonFromFirestoreFields(document->value("fields", Json::object()))});
        }
    } catch (...) {
        throw FirestoreException(QStringLiteral("internal"), exceptionText(std::current_exception()));
    }
    co_return documents;
}

QCoro::Task<QString> FirestoreClient::addDocument(QString collection, Json fields) {
    const Json body{{"fields", std::move(fields)}};
    auto sending = send(request(documentsUrl(QLatin1Char('/') + collection)), "POST", dumpJson(body).toUtf8(), false);
    const std::optional<Json> document = co_await std::move(sending);
    // With missingIsNone false, send returns JSON or throws, so the optional holds a value here. A
    // reply without "name" gives an empty string.
    co_return toQString(document->value("name", std::string()));
}
