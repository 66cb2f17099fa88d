/*
 * Runs an HTTP server on the loopback address that records each request and answers it from a
 * table of handlers keyed by method and path. A request is recorded and announced first, then its
 * handler makes the reply, or a 404 is made when no route fits. Plain replies go out at once;
 * delayed and held ones wait in pending_ until their timer or releaseHeldReplies sends them. Tests
 * look up the recorded requests afterwards, with helpers that decode form bodies.
 */
#include "support/fake_backend.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace zanthor::test {

namespace {

// The enum keys are in mixed case, such as "Post"; upper case makes them match the keys that
// route() stores.
QByteArray methodName(QHttpServerRequest::Method method) {
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

// Tells a file name from a literal body: "orders/list.json" is a path, while a text ending in
// .json that holds a brace, bracket, quote or space is taken as the body itself.
bool looksLikeFixturePath(const QByteArray& text) {
    if (!text.endsWith(".json"))
        return false;
    for (const char c : text) {
        // The cast keeps bytes above 127 from turning negative before they become a character
        // code.
        if (c == '{' || c == '[' || c == '"' || QChar::isSpace(uchar(c)))
            return false;
    }
    return true;
}

// Names the method and path in the body, so a forgotten route can be read from the reply.
FakeReply notFound(const RecordedRequest& request) {
    // No "message" member: a client that shows a server message falls back to its own 404 text.
    const QJsonObject body{{QStringLiteral("error"), QStringLiteral("no route")},
                           {QStringLiteral("method"), QString::fromLatin1(request.method)},
                           {QStringLiteral("path"), request.path}};
    return FakeReply{.status = 404, .body = QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

} // namespace

// Header names are compared without case and the first match wins. A missing header gives an empty
// value just like an empty one; hasHeader tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const auto& pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

FakeReply FakeReply::json(const QByteArray& fileOrBytes, int status) {
    const QByteArray body = looksLikeFixturePath(fileOrBytes) ? fixture(QString::fromUtf8(fileOrBytes)) : fileOrBytes;
    return FakeReply{.status = status, .body = body};
}

// Keeps the order and the duplicates of the fields: "a=1+2&b&a=%2B" gives a "1 2", b "" and a "+".
FormFields formFields(const QByteArray& body) {
    FormFields fields;
    for (const QByteArray& pair : body.split('&')) {
        // An empty body or a doubled "&" yields empty pieces, which are not fields.
        if (pair.isEmpty())
            continue;
        // Splits at the first "=" alone, so "k=a=b" gives k the value "a=b".
        const qsizetype equals = pair.indexOf('=');
        auto decode = [](QByteArray text) {
            // Plus signs become spaces before the percent decoding; the other way round, an
            // encoded "%2B" would end up as a space.
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
        };
        fields.append({decode(pair.left(equals < 0 ? pair.size() : equals)),
                       equals < 0 ? QString() : decode(pair.mid(equals + 1))});
    }
    return fields;
}

// Returns the first field of that name; an absent field and one without a value both give an empty
// string.
QString formValue(const FormFields& fields, const QString& name) {
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

QString testDataDir() {
    return QStringLiteral(ZANTHOR_TEST_DATA);
}

QByteArray fixture(const QString& relativePath) {
    QFile file(testDataDir() + QLatin1Char('/') + relativePath);
    // qFatal ends the test program, so callers never get an empty body for an unreadable file.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read test fixture %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

FakeBackend::FakeBackend(QObject* parent) : QObject(parent) {
    // The server has no routes of its own here, so each request falls through to handle(), which
    // does the matching and recording.
    server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, std::move(responder));
    });
    // Port 0 lets the system pick a free port, so several back ends can run side by side; listen
    // returns 0 on failure.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
    if (port_ == 0)
        qFatal("The fake back end cannot listen on 127.0.0.1");
}

FakeBackend::~FakeBackend() = default;

QString FakeBackend::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

// The method is stored in upper case to match methodName, so "post" and "POST" name the same
// route.
void FakeBackend::route(const QByteArray& method, const QString& path, Handler handler) {
    routes_.insert({method.toUpper(), path}, std::move(handler));
}

void FakeBackend::route(const QByteArray& method, const QString& path, const FakeReply& reply) {
    route(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeBackend::routeJson(const QByteArray& method, const QString& path, const QByteArray& fileOrBytes, int status) {
    // The reply is built now, not per request, so a missing fixture shows at registration.
    route(method, path, FakeReply::json(fileOrBytes, status));
}

QString FakeBackend::telegramSendPath(const QString& botToken) {
    return QStringLiteral("/bot") + botToken + QStringLiteral("/sendMessage");
}

void FakeBackend::routeTelegram(const QString& botToken) {
    routeJson("POST", telegramSendPath(botToken), R"({"ok":true})");
}

QList<FormFields> FakeBackend::telegramMessages(const QString& botToken) const {
    QList<FormFields> messages;
    // Reads the recorded requests by the same path that routeTelegram serves, in order of arrival.
    for (const RecordedRequest& request : requestsTo(telegramSendPath(botToken)))
        messages.append(formFields(request.body));
    return messages;
}

// Matches the decoded path exactly, whatever the method or query, and returns copies, including
// requests that were answered with 404.
QList<RecordedRequest> FakeBackend::requestsTo(const QString& path) const {
    QList<RecordedRequest> found;
    std::copy_if(requests_.cbegin(), requests_.cend(), std::back_inserter(found),
                 [&](const RecordedRequest& request) { return request.path == path; });
    return found;
}

std::optional<RecordedRequest> FakeBackend::lastRequest(const QString& path) const {
    // Searches from the end, so the newest request to the path is found first.
    const auto it = std::find_if(requests_.crbegin(), requests_.crend(),
                                 [&](const RecordedRequest& request) { return request.path == path; });
    if (it == requests_.crend())
        return std::nullopt;
    return *it;
}

void FakeBackend::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const QUrl url = request.url();
    RecordedRequest recorded{.method = methodName(request.method()),
                             .path = url.path(),
                             .query = QUrlQuery(url),
                             .rawQuery = url.query(QUrl::FullyEncoded),
                             .headers = request.headers(),
                             .body = request.body(),
                             .rawPath = url.path(QUrl::FullyEncoded)};
    // Recorded before the handler runs, so a handler or a slot that asks for the requests already
    // sees this one.
    requests_.append(recorded);
    Q_EMIT requestReceived(recorded.method, recorded.path);

    const auto handler = routes_.constFind({recorded.method, recorded.path});
    const FakeReply reply = handler == routes_.cend() ? notFound(recorded) : (*handler)(recorded);
    if (reply.delayMs <= 0 && !reply.held) {
        send(responder, reply);
        return;
    }
    const quint64 id = nextPendingId_++;
    // The socket is taken before the next line moves the responder away. QPointer turns null if
    // the socket is deleted while the reply waits.
    QPointer<QTcpSocket> socket = responder.socket();
    pending_.emplace(id, PendingReply{std::make_unique<QHttpServerResponder>(std::move(responder)), socket, reply});
    // A held reply gets no timer even with a delay set. With this as context, the timer does not
    // fire once the back end is gone.
    if (!reply.held)
        QTimer::singleShot(reply.delayMs, this, [this, id] { sendPending(id); });
}

void FakeBackend::releaseHeldReplies() {
    // The ids are gathered first because sendPending removes entries from pending_, which would
    // break the loop over it.
    QList<quint64> held;
    for (const auto& [id, pending] : pending_) {
        if (pending.reply.held)
            held << id;
    }
    for (quint64 id : held)
        sendPending(id);
}

// Leaves out replies that are merely delayed; a held one counts until it is released, even if its
// client has gone.
qsizetype FakeBackend::heldCount() const {
    return std::count_if(pending_.cbegin(), pending_.cend(), [](const auto& entry) { return entry.second.reply.held; });
}

void FakeBackend::send(QHttpServerResponder& responder, const FakeReply& reply) {
    // Status line, headers and body must be written in this order, as they go straight onto the
    // connection.
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

void FakeBackend::sendPending(quint64 id) {
    // Taking the entry out first means a reply is sent at most once and is dropped even when the
    // client has left; an unknown id does nothing.
    auto node = pending_.extract(id);
    if (node.empty())
        return;
    PendingReply& pending = node.mapped();
    // The client may have given up and closed the connection meanwhile.
    if (pending.socket && pending.socket->state() == QAbstractSocket::ConnectedState)
        send(*pending.responder, pending.reply);
}

} // namespace zanthor::test
