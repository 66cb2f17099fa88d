/*
 * Hands each request that the server has no rule of its own for to a handler and writes the
 * handler's reply back. The router installs itself as the server's missing handler, copies the
 * request into a plain Request and passes it to dispatch, where an exact path wins over a prefix.
 * The installed lambda holds the router's address, so the router must stay in place while the
 * server runs.
 */
#include "demo_http.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

namespace demo {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    // The enum key "Get" becomes "GET", so routes must be registered with upper-case method names.
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

} // namespace

Json Request::json() const {
    // With exceptions off, a malformed body gives a discarded value, which is not an object and so
    // ends as {} like an array would.
    Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

QStringList Request::piecesAfter(const QString& prefix) const {
    return path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

Reply Reply::json(const Json& value, int status) {
    return Reply{.status = status, .body = QByteArray::fromStdString(value.dump())};
}

Reply Reply::message(const QString& text, int status) {
    return json(Json{{"status", status}, {"message", text.toStdString()}}, status);
}

Reply Reply::text(const QByteArray& text) {
    return Reply{.body = text, .contentType = "text/plain; charset=utf-8"};
}

Reply Reply::of(const restaurant::Answer& answer) {
    return Reply{.status = answer.status,
                 .body = answer.bytes(),
                 .contentType = answer.plainText ? "text/plain; charset=utf-8" : "application/json; charset=utf-8"};
}

Router::Router(QHttpServer& server) {
    server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const QUrl url = request.url();
        const Request seen{.method = methodName(request.method()),
                           .path = url.path(),
                           .query = QUrlQuery(url),
                           .body = request.body()};
        const Reply reply = dispatch(seen);
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder.writeHeader("Content-Type", reply.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        responder.writeBody(reply.body);
    });
}

void Router::route(const QByteArray& method, const QString& path, Handler handler) {
    // Registering the same method and path again replaces the earlier handler.
    exact_.insert({method, path}, std::move(handler));
}

void Router::routePrefix(const QByteArray& method, const QString& prefix, Handler handler) {
    prefixes_.append({{method, prefix}, std::move(handler)});
}

Reply Router::dispatch(const Request& request) const {
    if (const auto found = exact_.constFind({request.method, request.path}); found != exact_.cend())
        return (*found)(request);
    for (const auto& [key, handler] : prefixes_) {
        // The added slash keeps "/chat" from catching "/chatter"; bare "/chat" needs an exact
        // route. The first registered match wins.
        if (key.first == request.method && request.path.startsWith(key.second + QLatin1Char('/')))
            return handler(request);
    }
    return Reply::message(QStringLiteral("Không tìm thấy %1").arg(request.path), 404);
}

} // namespace demo
