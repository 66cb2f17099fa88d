#pragma once

#include "restaurant/restaurant.h"

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>

namespace demo {

using restaurant::integer;
using restaurant::Json;
using restaurant::json;
using restaurant::text;

// One request as the routes see it.
struct Request {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray body;

    QString queryValue(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    // The body as a JSON object; an empty object when it is none.
    Json json() const;
    // The path pieces after a prefix: "/chat/12/15/x" after "/chat" gives 12, 15, x.
    QStringList piecesAfter(const QString& prefix) const;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";

    static Reply json(const Json& value, int status = 200);
    // A reply with only a "message", as the back end words its refusals.
    static Reply message(const QString& text, int status);
    static Reply text(const QByteArray& text);
    // The back end's answer as the rules of orders give it.
    static Reply of(const restaurant::Answer& answer);
};

// Routes by method and exact path, or by method and path prefix for paths that carry ids.
class Router {
public:
    using Handler = std::function<Reply(const Request&)>;

    explicit Router(QHttpServer& server);

    void route(const QByteArray& method, const QString& path, Handler handler);
    void routePrefix(const QByteArray& method, const QString& prefix, Handler handler);

private:
    Reply dispatch(const Request& request) const;

    QHash<QPair<QByteArray, QString>, Handler> exact_;
    QList<QPair<QPair<QByteArray, QString>, Handler>> prefixes_;
};

} // namespace demo
